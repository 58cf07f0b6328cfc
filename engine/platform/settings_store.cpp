/*
 * Keeps settings in memory as a map from key to type name and text, and moves that map to and from
 * one XML file. The constructor loads the file; a damaged one is renamed aside and the map starts
 * empty. Setters change only the map, and getters parse its text on demand. flush() rewrites the
 * whole file through a temporary one, unless a live Batch holds the write back until the outermost
 * batch ends.
 */
#include "engine/platform/settings_store.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/durable_file.h"
#include "engine/platform/file_utils.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

std::unique_ptr<SettingsStore>& slot() {
  static std::unique_ptr<SettingsStore> p;
  return p;
}

void initXml() {
  // The parser's global set-up runs once, even if several threads load stores at the same time.
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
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
T leadingNumber(const std::string* text, T def, Parse parse) {
  if (!text) return def;
  const char* s = text->c_str();
  char* end = nullptr;
  const auto v = parse(s, &end);
  // The parser leaves end at the first character it did not use, so end == s means no number was
  // found. "12abc" gives 12, while "abc" gives the default.
  return end == s ? def : static_cast<T>(v);
}

constexpr const char* kCorruptTag = ".corrupt-";
constexpr std::size_t kStampLength = 19;  // YYYYMMDD-HHMMSS-mmm
constexpr std::size_t kCorruptCopiesKept = 3;

// Uses UTC, so a change of time zone or daylight saving cannot reorder the copies. For example,
// 1500 ms becomes 19700101-000001-500.
std::string stampOf(int64_t ms) {
  const std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d-%03d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
  return buf;
}

// The milliseconds of a stamp made by stampOf; -1 for anything else.
int64_t msOfStamp(const std::string& stamp) {
  if (stamp.size() != kStampLength) return -1;
  for (std::size_t i = 0; i < stamp.size(); ++i) {
    // Indexes 8 and 15 hold the dashes. Checking every character first matters because sscanf
    // alone would also accept spaces and signs inside the fields.
    const bool dash = i == 8 || i == 15;
    if (dash ? stamp[i] != '-' : (stamp[i] < '0' || stamp[i] > '9')) return -1;
  }
  std::tm tm{};
  int ms = 0;
  if (std::sscanf(stamp.c_str(), "%4d%2d%2d-%2d%2d%2d-%3d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                  &tm.tm_min, &tm.tm_sec, &ms) != 7)
    return -1;
  // std::tm counts years from 1900 and months from 0. timegm reads the fields as UTC, the inverse
  // of gmtime_r, so 19700101-000001-500 gives back 1500.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  return static_cast<int64_t>(timegm(&tm)) * 1000 + ms;
}

// The copies of a corrupt settings file kept so far, oldest first. Their
// fixed-width stamps sort by time.
std::vector<fs::path> corruptCopies(const std::string& file) {
  std::vector<fs::path> out;
  const fs::path p(file);
  // A bare file name has no parent path, so the current folder is searched.
  const fs::path folder = p.parent_path().empty() ? fs::path(".") : p.parent_path();
  const std::string prefix = p.filename().string() + kCorruptTag;
  std::error_code ec;
  // An error ends the scan without a log line, and the copies found up to then are returned.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The exact length, prefix and stamp must all match, so files that merely have similar names
    // are neither counted nor pruned.
    if (name.size() == prefix.size() + kStampLength && name.compare(0, prefix.size(), prefix) == 0 &&
        msOfStamp(name.substr(prefix.size())) >= 0)
      out.push_back(it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// "<file>.corrupt-<UTC time to the millisecond>", always later than every
// copy already there, so a clock set back or two copies in one millisecond
// cannot put the new copy among the old ones.
std::string nextCorruptCopy(const std::string& file) {
  const auto now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  // A clock set before 1970 would give a negative time and a malformed stamp, so it counts as 0.
  int64_t ms = std::max<int64_t>(now, 0);
  const auto copies = corruptCopies(file);
  if (!copies.empty()) {
    const std::string last = copies.back().filename().string();
    // If the newest copy is at 1500 and the clock says 1200, the new one gets 1501; at 2000 it
    // simply gets 2000.
    ms = std::max(ms, msOfStamp(last.substr(last.size() - kStampLength)) + 1);
  }
  return file + kCorruptTag + stampOf(ms);
}

// Keeps the newest copies only.
void pruneCorruptCopies(const std::string& file) {
  auto copies = corruptCopies(file);
  if (copies.size() <= kCorruptCopiesKept) return;
  // The list is oldest first, so with five copies the loop removes indexes 0 and 1. A failed
  // removal is logged and the rest still go.
  for (std::size_t i = 0; i + kCorruptCopiesKept < copies.size(); ++i) {
    std::error_code ec;
    fs::remove(copies[i], ec);
    if (ec) log("SettingsStore: cannot remove the old copy \"%s\": %s", copies[i].c_str(), ec.message().c_str());
  }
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

void SettingsStore::moveAside(const char* why) {
  std::string aside = nextCorruptCopy(path_);
  std::error_code ec;
  // If the rename fails, the damaged file stays where it is and the next successful write replaces
  // it.
  fs::rename(path_, aside, ec);
  if (ec) {
    log("SettingsStore: \"%s\" is corrupt (%s) and cannot be kept as \"%s\" (%s); starting from defaults",
        path_.c_str(), why, aside.c_str(), ec.message().c_str());
  } else {
    log("SettingsStore: \"%s\" is corrupt (%s); kept as \"%s\", starting from defaults", path_.c_str(), why,
        aside.c_str());
    syncParentFolder(path_);
    // Pruning comes after the rename so that the new copy counts among those kept.
    pruneCorruptCopies(path_);
  }
  values_.clear();
}

void SettingsStore::load() {
  values_.clear();
  std::error_code ec;
  if (!fs::exists(path_, ec)) return;  // first run
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    log("SettingsStore: cannot read \"%s\"; starting from defaults", path_.c_str());
    return;
  }
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // write() puts out at least a header and a root element, so an empty file is treated as damage,
  // not as a first run.
  if (data.empty()) {
    moveAside("empty file");
    return;
  }
  // xmlReadMemory takes its size as an int, so anything larger cannot be passed on.
  if (data.size() > static_cast<std::size_t>(INT_MAX)) {
    moveAside("too large");
    return;
  }
  initXml();
  // The parser's own messages are silenced because the failure is logged by moveAside.
  xmlDoc* doc = xmlReadMemory(data.data(), static_cast<int>(data.size()), path_.c_str(), nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) {
    moveAside("not well-formed XML");
    return;
  }
  xmlNode* root = xmlDocGetRootElement(doc);
  const char* problem = nullptr;
  // A document type declaration could define entities, so its mere presence rejects the file.
  if (doc->intSubset || doc->extSubset)
    problem = "document type declarations are not allowed";
  else if (!root || std::strcmp(reinterpret_cast<const char*>(root->name), "settings") != 0)
    problem = "no <settings> root";
  if (problem) {
    xmlFreeDoc(doc);
    moveAside(problem);
    return;
  }
  for (xmlNode* n = root->children; n; n = n->next) {
    // The line breaks and indentation between entries arrive as text nodes and are passed over.
    if (n->type != XML_ELEMENT_NODE) continue;
    // A skipped element never enters the map, so the next write drops it from the file.
    if (std::strcmp(reinterpret_cast<const char*>(n->name), "entry") != 0 || !hasAttr(n, "key")) {
      log("SettingsStore: skipped an unknown element <%s> in \"%s\"", reinterpret_cast<const char*>(n->name),
          path_.c_str());
      continue;
    }
    // When a key appears twice, the later entry wins.
    values_[attr(n, "key")] = Value{attr(n, "type"), literalText(n)};
  }
  xmlFreeDoc(doc);
}

// Null means the key is absent, which differs from an empty text. The pointer refers into the map,
// so it must not be kept across a reload.
const std::string* SettingsStore::text(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second.text;
}

int SettingsStore::getInt(const std::string& key, int def) const {
  return leadingNumber(text(key), def, [](const char* s, char** end) {
    // Out-of-range numbers stop at the limits instead of wrapping: "3000000000" gives 2147483647.
    // Parsing stops at a decimal point, so "7.9" gives 7.
    return std::clamp<long>(std::strtol(s, end, 10), INT_MIN, INT_MAX);
  });
}

bool SettingsStore::getBool(const std::string& key, bool def) const {
  const std::string* t = text(key);
  if (!t) return def;
  // Only these exact texts count, so "TRUE" or "2" falls back to the default.
  if (*t == "true" || *t == "1") return true;
  if (*t == "false" || *t == "0") return false;
  return def;
}

double SettingsStore::getDouble(const std::string& key, double def) const {
  return leadingNumber(text(key), def, [](const char* s, char** end) { return std::strtod(s, end); });
}

float SettingsStore::getFloat(const std::string& key, float def) const {
  return leadingNumber(text(key), def, [](const char* s, char** end) { return std::strtof(s, end); });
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
  return true;
}

void SettingsStore::setInt(const std::string& key, int v) { values_[key] = Value{"int", std::to_string(v)}; }
void SettingsStore::setBool(const std::string& key, bool v) { values_[key] = Value{"bool", v ? "true" : "false"}; }
// Nine significant digits bring any finite float back exactly, and seventeen do the same for a
// double below. 0.1f is stored as 0.100000001.
void SettingsStore::setFloat(const std::string& key, float v) { values_[key] = Value{"float", format("%.9g", v)}; }
void SettingsStore::setDouble(const std::string& key, double v) { values_[key] = Value{"double", format("%.17g", v)}; }

bool SettingsStore::flush() {
  if (batchDepth_ > 0) {
    // True here means only that the write is pending; its real result comes from the outermost
    // batch's commit().
    flushHeld_ = true;
    return true;
  }
  return write();
}

bool SettingsStore::Batch::commit() {
  // Keeps the destructor from lowering the depth a second time after an explicit commit().
  if (done_) return true;
  done_ = true;
  // With two nested batches, the inner commit takes the depth from 2 to 1 and leaves flushHeld_
  // set, so the outer one, reaching 0, does the write.
  if (--store_.batchDepth_ > 0 || !store_.flushHeld_) return true;
  store_.flushHeld_ = false;
  return store_.write();
}

bool SettingsStore::write() {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings>\n";
  // The map iterates in key order, so equal contents produce identical files.
  for (const auto& [key, v] : values_) {
    out += "  <entry key=\"" + escape(key) + "\"";
    if (!v.type.empty()) out += " type=\"" + escape(v.type) + "\"";
    out += ">" + escape(v.text) + "</entry>\n";
  }
  out += "</settings>\n";

  std::error_code ec;
  fs::path parent = fs::path(path_).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  // The temporary file sits beside the target, in the same folder, so that it can be renamed over
  // it.
  std::string tmp = path_ + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    log("SettingsStore: cannot write \"%s\": %s", tmp.c_str(), std::strerror(errno));
    return false;
  }
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // Each call stands before "&& ok" so that it runs even after an earlier failure; otherwise a
  // failed write would leave the file open.
  ok = std::fflush(f) == 0 && ok;
  // fflush hands the data to the system and fsync to the disk. Both must precede the replacement,
  // or a crash could leave the new name on incomplete data.
  ok = ::fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    log("SettingsStore: writing \"%s\" failed: %s", tmp.c_str(), std::strerror(errno));
    std::remove(tmp.c_str());
    return false;
  }
  if (!replaceFile(tmp, path_)) {
    log("SettingsStore: cannot replace \"%s\": %s", path_.c_str(), std::strerror(errno));
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace engine
