// Small libxml2 helpers shared by the readers of the engine's XML formats.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>

namespace engine::xml {

struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// Parses from memory with network access, entity expansion and DTD loading
// off. Null on failure, with the parser's message in `error`.
Doc parse(const std::string& text, const char* name, std::string* error);

// Element name, attribute text (or `fallback`), text content.
inline bool is(const xmlNode* n, const char* name) {
  return n && n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}
bool hasAttr(const xmlNode* n, const char* name);
std::string attr(const xmlNode* n, const char* name, const std::string& fallback = "");
std::string text(const xmlNode* n);
// The first element child (with that name, when given), or the next
// element sibling.
xmlNode* firstChild(const xmlNode* n, const char* name = nullptr);
xmlNode* nextSibling(const xmlNode* n, const char* name = nullptr);

}  // namespace engine::xml
