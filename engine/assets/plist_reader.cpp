/*
 * Turns property-list XML into a tree of values. parsePlist steps inside a <plist> wrapper if
 * there is one and gives the root to a recursive reader, which picks the kind of value by element
 * name. The first error stops the whole read and its reason travels up through one string, so a
 * caller gets either the full tree or a default value, not a partial one.
 */
#include "engine/assets/plist_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/assets/xml_util.h"
#include "engine/base/log.h"
#include "engine/formats/base64.h"
#include "engine/platform/file_utils.h"

namespace engine {

using formats::PlistValue;

namespace {

// Bounds the recursion, and so the stack, on deeply nested input. The root is at depth 0: a value
// at depth 64 is still read, one at 65 fails.
constexpr int kMaxDepth = 64;

// Reads one element and, for containers, its children. On failure `out` may be half filled;
// parsePlist resets it.
bool readValue(const xmlNode* n, PlistValue& out, int depth, std::string& error) {
  if (depth > kMaxDepth) {
    error = "nested too deeply";
    return false;
  }
  const std::string name = reinterpret_cast<const char*>(n->name);
  if (name == "string") {
    out = PlistValue::string(xml::text(n));
  } else if (name == "integer") {
    std::string t = xml::text(n);
    // strtoll reports overflow through errno but does not clear it on success, so an old ERANGE
    // would make a good number fail.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(t.c_str(), &end, 10);
    if (end == t.c_str() || errno == ERANGE) {
      // The quoted text is cut to 32 bytes to keep the message short whatever the element holds.
      error = "bad integer \"" + t.substr(0, 32) + "\"";
      return false;
    }
    out = PlistValue::integer(v);
  } else if (name == "real") {
    std::string t = xml::text(n);
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    // NaN, infinities and values past a double's range are no numbers a
    // definition can use.
    if (end == t.c_str() || !std::isfinite(v)) {
      error = "bad real \"" + t.substr(0, 32) + "\"";
      return false;
    }
    out = PlistValue::real(v);
  } else if (name == "true" || name == "false") {
    out = PlistValue::boolean(name == "true");
  } else if (name == "data") {
    std::vector<uint8_t> bytes;
    if (!formats::base64Decode(xml::text(n), bytes)) {
      error = "bad base64 in <data>";
      return false;
    }
    out = PlistValue::data(std::string(bytes.begin(), bytes.end()));
  } else if (name == "date") {
    // A date stays plain text; it is not checked or converted.
    out = PlistValue::string(xml::text(n));
  } else if (name == "array") {
    out = PlistValue::array();
    for (const xmlNode* c = xml::firstChild(n); c; c = xml::nextSibling(c)) {
      PlistValue item;
      if (!readValue(c, item, depth + 1, error)) return false;
      out.push(std::move(item));
    }
  } else if (name == "dict") {
    out = PlistValue::dict();
    // Keys and values are siblings in turn. Each pass takes a pair: `c` is the key, `v` its value,
    // and setting `c` to `v` at the end makes the loop's step land on the next key. Two keys with
    // their values take two passes.
    for (const xmlNode* c = xml::firstChild(n); c; c = xml::nextSibling(c)) {
      if (!xml::is(c, "key")) {
        error = "<dict> holds <" + std::string(reinterpret_cast<const char*>(c->name)) + "> where a <key> belongs";
        return false;
      }
      std::string key = xml::text(c);
      const xmlNode* v = xml::nextSibling(c);
      if (!v) {
        error = "key \"" + key.substr(0, 64) + "\" has no value";
        return false;
      }
      PlistValue value;
      if (!readValue(v, value, depth + 1, error)) return false;
      out.set(key, std::move(value));
      c = v;
    }
  } else {
    error = "unknown element <" + name.substr(0, 32) + ">";
    return false;
  }
  return true;
}

}  // namespace

bool parsePlist(const std::string& text, PlistValue& out, std::string* error) {
  // Cleared first, so that the early returns below do not leave a value from an earlier call.
  out = PlistValue();
  std::string why;
  xml::Doc doc = xml::parse(text, "plist", &why);
  if (!doc) {
    if (error) *error = why;
    return false;
  }
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  if (!root) {
    if (error) *error = "empty document";
    return false;
  }
  if (xml::is(root, "plist")) {
    root = xml::firstChild(root);
    if (!root) {
      if (error) *error = "empty <plist>";
      return false;
    }
  }
  if (!readValue(root, out, 0, why)) {
    out = PlistValue();
    if (error) *error = why;
    return false;
  }
  return true;
}

bool loadPlistFile(const std::string& path, PlistValue& out) {
  auto text = FileUtils::instance().getStringFromFile(path);
  if (!text) {
    log("plist: cannot read \"%s\"", path.c_str());
    out = PlistValue();
    return false;
  }
  std::string error;
  // parsePlist has already reset `out` when it fails, so only the log line is left to do here.
  if (!parsePlist(*text, out, &error)) {
    log("plist: \"%s\" is not a valid property list: %s", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace engine
