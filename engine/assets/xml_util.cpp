/*
 * Turns XML text into an owned libxml2 tree and gives readers null-tolerant lookups over it.
 * parse() returns a Doc that frees the tree, so nodes reached through firstChild() and
 * nextSibling() are valid only while that Doc lives. attr() and text() return copies, which
 * outlive it.
 */
#include "engine/assets/xml_util.h"

#include <libxml/xmlerror.h>

#include <mutex>

namespace engine::xml {

namespace {
void quiet(void*, const char*, ...) {}
}  // namespace

Doc parse(const std::string& text, const char* name, std::string* error) {
  static std::once_flag once;
  // Concurrent first calls wait here until the library is initialised.
  std::call_once(once, [] {
    xmlInitParser();
    // Errors are reported through our own log lines, not libxml2's stderr.
    xmlSetGenericErrorFunc(nullptr, quiet);
  });
  // xmlCtxtReadMemory takes an int length, so the cast below would mangle a larger size.
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) {
    if (error) *error = "file too large";
    return nullptr;
  }
  xmlParserCtxtPtr ctx = xmlNewParserCtxt();
  if (!ctx) {
    if (error) *error = "out of memory";
    return nullptr;
  }
  xmlDoc* doc = xmlCtxtReadMemory(ctx, text.data(), static_cast<int>(text.size()), name, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc && error) {
    // The error belongs to the context, so its message is copied out before the context is freed.
    const xmlError* e = xmlCtxtGetLastError(ctx);
    std::string msg = e && e->message ? e->message : "not well-formed XML";
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    if (e) msg = "line " + std::to_string(e->line) + ": " + msg;
    *error = msg;
  }
  xmlFreeParserCtxt(ctx);
  // Well-formed text can still be refused here. No Doc owns the tree yet, so it is freed by hand.
  if (doc && doc->intSubset && (doc->intSubset->entities || doc->intSubset->pentities)) {
    // Our formats never declare entities; refusing them keeps expansion
    // tricks out.
    xmlFreeDoc(doc);
    if (error) *error = "entity declarations are not allowed";
    return nullptr;
  }
  return Doc(doc);
}

bool hasAttr(const xmlNode* n, const char* name) {
  return n && xmlHasProp(n, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

// An attribute that is present but empty yields an empty string, not the fallback.
std::string attr(const xmlNode* n, const char* name, const std::string& fallback) {
  if (!n) return fallback;
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
  if (!v) return fallback;
  std::string out(reinterpret_cast<const char*>(v));
  // xmlGetProp returns an allocated copy that the caller has to free.
  xmlFree(v);
  return out;
}

// Joins the text of all descendants, so nested elements contribute too.
std::string text(const xmlNode* n) {
  if (!n) return "";
  xmlChar* v = xmlNodeGetContent(n);
  if (!v) return "";
  std::string out(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return out;
}

// Skips the whitespace and comment nodes that libxml2 keeps among the children.
xmlNode* firstChild(const xmlNode* n, const char* name) {
  if (!n) return nullptr;
  for (xmlNode* c = n->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && (!name || is(c, name))) return c;
  return nullptr;
}

xmlNode* nextSibling(const xmlNode* n, const char* name) {
  if (!n) return nullptr;
  for (xmlNode* c = n->next; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && (!name || is(c, name))) return c;
  return nullptr;
}

}  // namespace engine::xml
