// Reading TMX maps (orthogonal) into the description of
// engine/formats/tmx.h: tilesets with their image and tile properties,
// layers with data in CSV, base64, base64 + zlib or base64 + gzip (or XML
// <tile> elements), object groups with their objects and properties.
//
// GIDs come out with the flip bits stripped, row 0 at the top. Objects come
// out in engine coordinates: y = mapHeightPx − y_file − height.
//
// libxml2 runs with network access, entity expansion and DTD loading off.
// Anything malformed fails with a one-line reason: bad XML, a map or layer
// of absurd size (more than 4096 tiles a side or 4M tiles), a layer whose
// data does not hold exactly width × height GIDs, bad base64 or compressed
// data, a tileset without an image or in an external file.
#pragma once

#include <string>

#include "engine/formats/tmx.h"

namespace engine {

bool parseTmx(const std::string& xml, formats::TmxMap& out, std::string* error = nullptr);

}  // namespace engine
