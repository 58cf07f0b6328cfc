// Reading XML property lists (libxml2; no network access, no entity
// expansion, no DTD loading).
#pragma once

#include <string>

#include "engine/formats/plist.h"

namespace engine {

// Parses the text of a property list into `out` (the root value inside
// <plist>, or a bare root element). On failure returns false and puts a
// one-line reason into `error`.
bool parsePlist(const std::string& xml, formats::PlistValue& out, std::string* error = nullptr);
// Reads a resource file through FileUtils and parses it; failures are logged.
bool loadPlistFile(const std::string& path, formats::PlistValue& out);

}  // namespace engine
