#include "engine/platform/settings_store.h"

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "engine/base/log.h"
#include "engine/platform/durable_file.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/save_writer.h"

namespace engine {
namespace {

SettingsStore::WriteObserver g_observer = nullptr;
void* g_observerData = nullptr;

std::unique_ptr<SettingsStore>& slot() {
  static std::unique_ptr<SettingsStore> p;
  return p;
}

void quietXml(void*, const char*, ...) {}

void initXml() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
  // A damaged file is told by our own log line, with the parser's reason;
  // libxml2 would also print some errors (bad encodings) to stderr. Its
  // handler is per thread, so it is set on the reading one.
  xmlSetGenericErrorFunc(nullptr, quietXml);
}

// The parser's reason for the last document it refused.
std::string xmlReason() {
  const xmlError* e = xmlGetLastError();
  std::string msg = e && e->message ? e->message : "";
  while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
  if (msg.empty()) return "not well-formed XML";
  return "not well-formed XML: line " + std::to_string(e->line) + ": " + msg;
}

std::string format(const char* fmt, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      // As references, so that the reader's line-end and attribute
      // normalisation leaves them as they were.
      case '\t':
        out += "&#9;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// xmlGetProp returns an allocated copy, freed here. A missing attribute and an empty one both give
// "", so callers that must tell them apart use hasAttr.
std::string attr(xmlNode* node, const char* name) {
  xmlChar* v = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!v) return "";
  std::string s(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return s;
}

bool hasAttr(xmlNode* node, const char* name) {
  return xmlHasProp(node, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

// Only the literal text of the element: nothing is expanded.
std::string literalText(xmlNode* node) {
  std::string s;
  for (xmlNode* c = node->children; c; c = c->next) {
    // Pieces split between plain text and CDATA are joined in order; child elements and entity
    // reference nodes add nothing.
    if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
      s += reinterpret_cast<const char*>(c->content);
  }
  return s;
}

// The number a stored text starts with; the default when the key is absent
// or the text starts with none.
template <class T, class Parse>
T leadingNumber(const std::string* text, T def, Parse parse, bool& parsed) {
  parsed = true;
  if (!text) return def;
  const char* s = text->c_str();
  char* end = nullptr;
  const auto v = parse(s, &end);
  parsed = end != s;
  return parsed ? static_cast<T>(v) : def;
}

bool hasChildElement(xmlNode* node) {
  for (xmlNode* c = node->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) return true;
  return false;
}

// The whole file; false with `error` empty when there is none, or with the
// reason when it exists but cannot be read.
bool readWhole(const std::string& path, std::string& data, std::string& error) {
  error.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) error = std::strerror(errno);
    return false;
  }
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      ::close(fd);
      return false;
    }
    data.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

}  // namespace

SettingsStore& SettingsStore::instance() {
  auto& p = slot();
  // The folder and the file name are joined as they are, with no separator added.
  if (!p) p = std::make_unique<SettingsStore>(FileUtils::instance().getWritablePath() + kFileName);
  return *p;
}

// References obtained from instance() are dead after this; the next instance() call builds a new
// store from the file.
void SettingsStore::reset() { slot().reset(); }

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) { load(); }

SettingsStore::~SettingsStore() { SaveWriter::instance().discard(path_); }

void SettingsStore::moveAside(const char* why) {
  values_.clear();
  std::string aside;
  if (keepAside(path_, why, "SettingsStore", &aside)) {
    log("SettingsStore: starting from defaults");
    return;
  }
  // What is there may still hold the player's progress: nothing is written
  // over it while it cannot be kept.
  writeBlocked_ = true;
  log("SettingsStore: starting from defaults; \"%s\" is not written over", path_.c_str());
}

void SettingsStore::load() {
  values_.clear();
  writeBlocked_ = false;
  std::string data;
  std::string error;
  if (!readWhole(path_, data, error)) {
    if (error.empty()) return;  // first run
    // A file that cannot be read is treated as a corrupt one: its bytes may
    // still be good, so it is kept before anything is written in its place.
    moveAside(("cannot be read: " + error).c_str());
    return;
  }
  if (data.empty()) {
    moveAside("empty file");
    return;
  }
  if (data.size() > static_cast<std::size_t>(INT_MAX)) {
    moveAside("too large");
    return;
  }
  initXml();
  xmlResetLastError();
  xmlDoc* doc = xmlReadMemory(data.data(), static_cast<int>(data.size()), path_.c_str(), nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) {
    moveAside(xmlReason().c_str());
    return;
  }
  xmlNode* root = xmlDocGetRootElement(doc);
  const char* problem = nullptr;
  if (doc->intSubset || doc->extSubset)
    problem = "document type declarations are not allowed";
  else if (!root || std::strcmp(reinterpret_cast<const char*>(root->name), "settings") != 0)
    problem = "no <settings> root";
  if (problem) {
    xmlFreeDoc(doc);
    moveAside(problem);
    return;
  }
  std::set<std::string> duplicates;
  for (xmlNode* n = root->children; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (std::strcmp(reinterpret_cast<const char*>(n->name), "entry") != 0 || !hasAttr(n, "key")) {
      log(LogLevel::kWarning, "SettingsStore: skipped an unknown element <%s> in \"%s\"",
          reinterpret_cast<const char*>(n->name), path_.c_str());
      continue;
    }
    const std::string key = attr(n, "key");
    const std::string value = literalText(n);
    if (hasChildElement(n)) {
      log(LogLevel::kWarning,
          "SettingsStore: \"%s\" in \"%s\" holds child elements (text \"%s\"); it keeps its default", key.c_str(),
          path_.c_str(), value.c_str());
      continue;
    }
    if (duplicates.count(key)) {
      log(LogLevel::kWarning, "SettingsStore: \"%s\" appears again in \"%s\" (value \"%s\"); it keeps its default",
          key.c_str(), path_.c_str(), value.c_str());
      continue;
    }
    auto it = values_.find(key);
    if (it != values_.end()) {
      // Which of the two is meant cannot be told.
      log(LogLevel::kWarning,
          "SettingsStore: \"%s\" appears twice in \"%s\" (values \"%s\" and \"%s\"); it keeps its default", key.c_str(),
          path_.c_str(), it->second.text.c_str(), value.c_str());
      values_.erase(it);
      duplicates.insert(key);
      continue;
    }
    values_[key] = Value{attr(n, "type"), value};
  }
  xmlFreeDoc(doc);
  // A good file exists now, newer than every kept copy: only now may the
  // oldest copies go.
  pruneCorruptCopies(path_);
}

// Null means the key is absent, which differs from an empty text. The pointer refers into the map,
// so it must not be kept across a reload.
const std::string* SettingsStore::text(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second.text;
}

void SettingsStore::notParsed(const std::string& key, const char* type) const {
  if (!notParsedLogged_.insert(key).second) return;
  const std::string* t = text(key);
  log(LogLevel::kWarning, "SettingsStore: \"%s\" = \"%s\" is not a valid %s; its default is used", key.c_str(),
      t ? t->c_str() : "", type);
}

int SettingsStore::getInt(const std::string& key, int def) const {
  bool parsed = true;
  const int v = leadingNumber(
      text(key), def,
      [](const char* s, char** end) { return std::clamp<long>(std::strtol(s, end, 10), INT_MIN, INT_MAX); }, parsed);
  if (!parsed) notParsed(key, "int");
  return v;
}

bool SettingsStore::getBool(const std::string& key, bool def) const {
  const std::string* t = text(key);
  if (!t) return def;
  if (*t == "true" || *t == "1") return true;
  if (*t == "false" || *t == "0") return false;
  notParsed(key, "bool");
  return def;
}

double SettingsStore::getDouble(const std::string& key, double def) const {
  bool parsed = true;
  const double v = leadingNumber(
      text(key), def, [](const char* s, char** end) { return std::strtod(s, end); }, parsed);
  if (!parsed) notParsed(key, "double");
  return v;
}

float SettingsStore::getFloat(const std::string& key, float def) const {
  bool parsed = true;
  const float v = leadingNumber(
      text(key), def, [](const char* s, char** end) { return std::strtof(s, end); }, parsed);
  if (!parsed) notParsed(key, "float");
  return v;
}

std::string SettingsStore::getString(const std::string& key, const std::string& def) const {
  const std::string* t = text(key);
  return t ? *t : def;
}

// Walks the bytes one character at a time, decoding each multi-byte sequence to its code point so
// that its range can be checked. The bytes C3 A9 give 3 from the lead byte, then 3 * 64 + 0x29 =
// 0xE9, which is accepted.
bool SettingsStore::isStorableText(const std::string& v) {
  const auto* p = reinterpret_cast<const unsigned char*>(v.data());
  const auto* end = p + v.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
      ++p;
      continue;
    }
    int n = 0;
    char32_t cp = 0;
    // The lead byte's high bits tell how many continuation bytes follow (n); its low bits begin
    // the code point.
    if ((c & 0xE0) == 0xC0) {
      n = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The lead byte and its n followers need n + 1 bytes, so a sequence cut off at the end of the
    // text is refused before p[i] could read past it.
    if (end - p <= n) return false;
    for (int i = 1; i <= n; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    // The least code point that needs n continuation bytes; index 0 is not used. C0 80 decodes to
    // 0, below 0x80, and is refused.
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10FFFF) return false;  // overlong or out of range
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;     // surrogates
    if (cp == 0xFFFE || cp == 0xFFFF) return false;     // not XML characters
    p += n + 1;
  }
  return true;
}

bool SettingsStore::setString(const std::string& key, const std::string& v) {
  if (!isStorableText(v)) {
    log("SettingsStore: the text for \"%s\" is not UTF-8 the file can hold (%zu bytes); kept the old value",
        key.c_str(), v.size());
    return false;
  }
  values_[key] = Value{"string", v};
  notParsedLogged_.erase(key);
  return true;
}

void SettingsStore::setInt(const std::string& key, int v) {
  values_[key] = Value{"int", std::to_string(v)};
  notParsedLogged_.erase(key);
}
void SettingsStore::setBool(const std::string& key, bool v) {
  values_[key] = Value{"bool", v ? "true" : "false"};
  notParsedLogged_.erase(key);
}
void SettingsStore::setFloat(const std::string& key, float v) {
  values_[key] = Value{"float", format("%.9g", v)};
  notParsedLogged_.erase(key);
}
void SettingsStore::setDouble(const std::string& key, double v) {
  values_[key] = Value{"double", format("%.17g", v)};
  notParsedLogged_.erase(key);
}

void SettingsStore::observeWrites(WriteObserver observer, void* data) {
  g_observer = observer;
  g_observerData = data;
}

bool SettingsStore::flush() {
  if (batchDepth_ > 0) {
    flushHeld_ = true;
    return true;
  }
  return write(false);
}

SettingsStore::Batch::Batch(SettingsStore& store) : store_(store) {
  if (store_.batchDepth_++ == 0) store_.beforeBatch_ = store_.values_;
}

bool SettingsStore::Batch::commit() { return end(false); }
bool SettingsStore::Batch::commitDurably() { return end(true); }

bool SettingsStore::Batch::end(bool wait) {
  if (done_) return true;
  done_ = true;
  if (--store_.batchDepth_ > 0) return true;
  std::map<std::string, Value> before;
  before.swap(store_.beforeBatch_);
  if (!store_.flushHeld_) return true;
  store_.flushHeld_ = false;
  if (store_.write(wait)) return true;
  store_.values_.swap(before);
  log(LogLevel::kError, "SettingsStore: the change was not stored; its values are put back");
  return false;
}

std::string SettingsStore::serialized() const {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings>\n";
  for (const auto& [key, v] : values_) {
    out += "  <entry key=\"" + escape(key) + "\"";
    if (!v.type.empty()) out += " type=\"" + escape(v.type) + "\"";
    out += ">" + escape(v.text) + "</entry>\n";
  }
  out += "</settings>\n";
  return out;
}

bool SettingsStore::write(bool wait) {
  if (writeBlocked_) {
    log(LogLevel::kError, "SettingsStore: \"%s\" could not be kept aside; nothing is written over it", path_.c_str());
    return false;
  }
  SaveWriter& writer = SaveWriter::instance();
  bool stored = false;
  const bool handed = writer.save(
      path_, "SettingsStore", [this] { return serialized(); },
      [path = path_, &stored, wait](bool ok) {
        if (wait) stored = ok;  // otherwise `stored` is gone by now
        if (ok && g_observer) g_observer(path, g_observerData);
      });
  if (!wait || !writer.deferred()) return handed;
  writer.waitAll();
  return stored;
}

}  // namespace engine
