// An XML property list held in memory: strings, integers, reals, booleans,
// binary data, arrays and dictionaries (keys kept in file order). The
// sprite-frame lists and particle definitions are property lists. Reading
// is in engine/assets/plist_reader.h; writing is plistToXml/writePlist.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/formats/checked_cast.h"

namespace engine::formats {

class PlistValue {
 public:
  enum class Type { None, String, Integer, Real, Bool, Data, Array, Dict };
  using Entry = std::pair<std::string, PlistValue>;

  PlistValue() = default;
  static PlistValue string(std::string s) {
    PlistValue v(Type::String);
    v.text_ = std::move(s);
    return v;
  }
  static PlistValue integer(int64_t i) {
    PlistValue v(Type::Integer);
    v.int_ = i;
    v.real_ = static_cast<double>(i);
    return v;
  }
  // A real too large for an integer (or NaN) has no integer value: asInt
  // gives the caller's fallback for it.
  static PlistValue real(double d) {
    PlistValue v(Type::Real);
    v.real_ = d;
    if (!toInteger(d, v.int_)) v.int_ = 0;
    return v;
  }
  static PlistValue boolean(bool b) {
    PlistValue v(Type::Bool);
    v.int_ = b;
    v.real_ = b;
    return v;
  }
  static PlistValue data(std::string bytes) {
    PlistValue v(Type::Data);
    v.text_ = std::move(bytes);
    return v;
  }
  static PlistValue array() { return PlistValue(Type::Array); }
  static PlistValue dict() { return PlistValue(Type::Dict); }

  Type type() const { return type_; }
  bool isNone() const { return type_ == Type::None; }
  bool isDict() const { return type_ == Type::Dict; }
  bool isArray() const { return type_ == Type::Array; }

  // Text of a string or data value; numbers and booleans as text.
  std::string asString() const {
    switch (type_) {
      case Type::String:
      case Type::Data:
        return text_;
      case Type::Integer:
        return std::to_string(int_);
      case Type::Real: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.9g", real_);
        return buf;
      }
      case Type::Bool:
        return int_ ? "true" : "false";
      default:
        return "";
    }
  }
  // Numbers; strings are parsed (leading number), booleans are 0/1.
  double asDouble(double fallback = 0) const {
    switch (type_) {
      case Type::Integer:
      case Type::Real:
      case Type::Bool:
        return real_;
      case Type::String: {
        char* end = nullptr;
        double d = std::strtod(text_.c_str(), &end);
        return end == text_.c_str() ? fallback : d;
      }
      default:
        return fallback;
    }
  }
  // Reals and numeric strings are truncated; one that does not fit in 64
  // bits (or is not a number) gives `fallback`.
  int64_t asInt(int64_t fallback = 0) const {
    if (type_ == Type::Integer || type_ == Type::Bool) return int_;
    int64_t out = fallback;
    return toInteger(asDouble(static_cast<double>(fallback)), out) ? out : fallback;
  }
  // <true/>, a non-zero number, or the text "true"/"yes"/"1".
  bool asBool(bool fallback = false) const {
    switch (type_) {
      case Type::Bool:
      case Type::Integer:
        return int_ != 0;
      case Type::Real:
        return real_ != 0;
      case Type::String:
        return text_ == "true" || text_ == "yes" || text_ == "1" || text_ == "YES" || text_ == "TRUE";
      default:
        return fallback;
    }
  }

  // Arrays.
  std::vector<PlistValue>& items() { return items_; }
  const std::vector<PlistValue>& items() const { return items_; }
  PlistValue& push(PlistValue v) {
    items_.push_back(std::move(v));
    return items_.back();
  }

  // Dictionaries.
  std::vector<Entry>& entries() { return entries_; }
  const std::vector<Entry>& entries() const { return entries_; }
  const PlistValue* find(const std::string& key) const {
    for (const auto& e : entries_)
      if (e.first == key) return &e.second;
    return nullptr;
  }
  PlistValue* find(const std::string& key) {
    for (auto& e : entries_)
      if (e.first == key) return &e.second;
    return nullptr;
  }
  // Sets (replacing an existing key, keeping its place) and returns the value.
  PlistValue& set(const std::string& key, PlistValue v) {
    if (PlistValue* old = find(key)) {
      *old = std::move(v);
      return *old;
    }
    entries_.emplace_back(key, std::move(v));
    return entries_.back().second;
  }
  // Lookups with defaults, for readers.
  std::string getString(const std::string& key, const std::string& fallback = "") const {
    const PlistValue* v = find(key);
    return v && !v->isNone() && !v->isDict() && !v->isArray() ? v->asString() : fallback;
  }
  double getDouble(const std::string& key, double fallback = 0) const {
    const PlistValue* v = find(key);
    return v ? v->asDouble(fallback) : fallback;
  }
  bool getBool(const std::string& key, bool fallback = false) const {
    const PlistValue* v = find(key);
    return v ? v->asBool(fallback) : fallback;
  }

 private:
  explicit PlistValue(Type t) : type_(t) {}

  Type type_ = Type::None;
  std::string text_;
  int64_t int_ = 0;
  double real_ = 0;
  std::vector<PlistValue> items_;
  std::vector<Entry> entries_;
};

// The XML text of a property list whose root is `root` (with the usual
// header and DOCTYPE line).
std::string plistToXml(const PlistValue& root);
bool writePlist(const std::string& path, const PlistValue& root);

// Text with the XML special characters escaped (shared by the writers).
std::string xmlEscape(const std::string& s);
// A number as short text ("%g"); "0" for NaN and infinities.
std::string numberText(float v);

}  // namespace engine::formats
