/*
 * Turns a tree of property-list values into XML text and saves it. plistToXml writes the header,
 * then emit walks the tree depth first, appending to one string and indenting one tab per level.
 * Strings and dictionary keys go through xmlEscape on the way; the tree itself is not changed.
 */
#include "engine/formats/plist.h"

#include <cmath>
#include <cstdio>

#include "engine/formats/base64.h"
#include "engine/formats/image.h"

namespace engine::formats {

std::string xmlEscape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    // Each input character is handled once, so the ampersand of an entity already written is not
    // escaped again.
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
      case '\'':
        out += "&apos;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

namespace {

std::string realText(double d) {
  // snprintf would print these as words such as nan or inf instead of digits.
  if (!std::isfinite(d)) return "0";
  char buf[64];
  // Nine significant digits bring a float back exactly, but not every double: 0.1234567891 is
  // written as 0.123456789.
  std::snprintf(buf, sizeof buf, "%.9g", d);
  return buf;
}

void emit(std::string& out, const PlistValue& v, int depth) {
  std::string pad(static_cast<std::size_t>(depth), '\t');
  switch (v.type()) {
    case PlistValue::Type::None:
      // An untyped value still writes an element, because each key in a dictionary must be
      // followed by a value.
      out += pad + "<string></string>\n";
      break;
    case PlistValue::Type::String:
      out += pad + "<string>" + xmlEscape(v.asString()) + "</string>\n";
      break;
    case PlistValue::Type::Integer:
      out += pad + "<integer>" + std::to_string(v.asInt()) + "</integer>\n";
      break;
    case PlistValue::Type::Real:
      out += pad + "<real>" + realText(v.asDouble()) + "</real>\n";
      break;
    case PlistValue::Type::Bool:
      out += pad + (v.asBool() ? "<true/>\n" : "<false/>\n");
      break;
    case PlistValue::Type::Data: {
      // The bytes may contain zeros, so their length comes from size() and not from a terminator.
      std::string bytes = v.asString();
      out += pad + "<data>" + base64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) + "</data>\n";
      break;
    }
    case PlistValue::Type::Array:
      if (v.items().empty()) {
        out += pad + "<array/>\n";
        break;
      }
      out += pad + "<array>\n";
      for (const auto& item : v.items()) emit(out, item, depth + 1);
      out += pad + "</array>\n";
      break;
    case PlistValue::Type::Dict:
      if (v.entries().empty()) {
        out += pad + "<dict/>\n";
        break;
      }
      out += pad + "<dict>\n";
      for (const auto& [key, value] : v.entries()) {
        out += pad + "\t<key>" + xmlEscape(key) + "</key>\n";
        emit(out, value, depth + 1);
      }
      out += pad + "</dict>\n";
      break;
  }
}

}  // namespace

std::string plistToXml(const PlistValue& root) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n";
  emit(out, root, 0);
  out += "</plist>\n";
  return out;
}

bool writePlist(const std::string& path, const PlistValue& root) { return writeFile(path, plistToXml(root)); }

std::string numberText(float v) {
  if (!std::isfinite(v)) return "0";
  char buf[32];
  // Six significant digits without trailing zeros: 12.50 gives 12.5, and 1234567 gives
  // 1.23457e+06.
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

}  // namespace engine::formats
