/*
 * Writes a tile map as TMX text in one pass: map properties, tilesets, layers, then object groups.
 * tmxToXml appends to a single string, while the helpers format attributes, property blocks and
 * tile data. The chosen encoding affects only the tile data. Objects are turned from the engine's
 * upward y to the file's downward y as they are written.
 */
#include "engine/formats/tmx.h"

#include <cmath>
#include <cstdio>

#include "engine/formats/base64.h"
#include "engine/formats/compress.h"
#include "engine/formats/image.h"
#include "engine/formats/plist.h"

namespace engine::formats {

namespace {

// The leading space lets calls be chained straight after a tag name. Values are escaped here, so
// callers pass raw text.
std::string attr(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + xmlEscape(value) + "\"";
}
std::string attr(const char* name, int value) { return attr(name, std::to_string(value)); }

void emitProperties(std::string& out, const Properties& props, const std::string& pad) {
  // Without properties no block is written at all, so callers need not check first.
  if (props.empty()) return;
  out += pad + "<properties>\n";
  for (const auto& [k, v] : props) out += pad + " <property" + attr("name", k) + attr("value", v) + "/>\n";
  out += pad + "</properties>\n";
}

// Yields the whole data element. CSV lists the GIDs as decimal text; the other encodings pack them
// into bytes, compress those if asked, and base64 the result.
std::string layerData(const TmxLayer& layer, TmxEncoding encoding) {
  if (encoding == TmxEncoding::Csv) {
    std::string out = "<data encoding=\"csv\">\n";
    for (std::size_t i = 0; i < layer.gids.size(); ++i) {
      out += std::to_string(layer.gids[i]);
      if (i + 1 < layer.gids.size()) out += ",";
      // Breaks the line after each full row; the comma stays before the break. Width 2 with GIDs 1
      // to 4 gives "1,2," and then "3,4".
      if (layer.width > 0 && (i + 1) % static_cast<std::size_t>(layer.width) == 0) out += "\n";
    }
    // Adds the closing line break only where the loop has not just written one: no tiles, no
    // usable width, or an incomplete last row. The width test comes first to avoid a modulo by
    // zero.
    if (layer.gids.empty() || layer.width <= 0 || layer.gids.size() % static_cast<std::size_t>(layer.width) != 0)
      out += "\n";
    return out + "</data>\n";
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(layer.gids.size() * 4);
  // The byte order is fixed by the shifts, whatever the host's: 0x80000001 becomes 01 00 00 80.
  for (uint32_t g : layer.gids) {  // little-endian
    bytes.push_back(static_cast<uint8_t>(g));
    bytes.push_back(static_cast<uint8_t>(g >> 8));
    bytes.push_back(static_cast<uint8_t>(g >> 16));
    bytes.push_back(static_cast<uint8_t>(g >> 24));
  }
  // Stays empty for plain base64, so that no compression attribute appears.
  std::string compression;
  if (encoding == TmxEncoding::Base64Zlib) {
    bytes = zlibCompress(bytes);
    compression = " compression=\"zlib\"";
  } else if (encoding == TmxEncoding::Base64Gzip) {
    bytes = gzipCompress(bytes);
    compression = " compression=\"gzip\"";
  }
  return "<data encoding=\"base64\"" + compression + ">\n   " + base64Encode(bytes) + "\n  </data>\n";
}

}  // namespace

std::string tmxToXml(const TmxMap& map, TmxEncoding encoding) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<map version=\"1.0\" orientation=\"orthogonal\" renderorder=\"right-down\"" + attr("width", map.width) +
         attr("height", map.height) + attr("tilewidth", map.tileWidth) + attr("tileheight", map.tileHeight) + ">\n";
  emitProperties(out, map.properties, " ");
  for (const TmxTileset& ts : map.tilesets) {
    out += " <tileset" + attr("firstgid", ts.firstGid) + attr("name", ts.name) + attr("tilewidth", ts.tileWidth) +
           attr("tileheight", ts.tileHeight);
    if (ts.spacing) out += attr("spacing", ts.spacing);
    if (ts.margin) out += attr("margin", ts.margin);
    out += ">\n";
    out +=
        "  <image" + attr("source", ts.image) + attr("width", ts.imageWidth) + attr("height", ts.imageHeight) + "/>\n";
    // The ids are local to the tileset, without firstgid, and come out ascending because the map
    // is sorted.
    for (const auto& [id, props] : ts.tileProperties) {
      out += "  <tile" + attr("id", id) + ">\n";
      emitProperties(out, props, "   ");
      out += "  </tile>\n";
    }
    out += " </tileset>\n";
  }
  for (const TmxLayer& layer : map.layers) {
    out += " <layer" + attr("name", layer.name) + attr("width", layer.width) + attr("height", layer.height);
    // Visibility and opacity are written only when they differ from visible and 1.
    if (!layer.visible) out += " visible=\"0\"";
    if (layer.opacity != 1) out += attr("opacity", numberText(layer.opacity));
    out += ">\n";
    emitProperties(out, layer.properties, "  ");
    out += "  " + layerData(layer, encoding);
    out += " </layer>\n";
  }
  const float mapHeightPx = static_cast<float>(map.heightPx());
  for (const TmxObjectGroup& group : map.objectGroups) {
    out += " <objectgroup" + attr("name", group.name) + ">\n";
    emitProperties(out, group.properties, "  ");
    for (const TmxObject& o : group.objects) {
      out += "  <object";
      if (o.id) out += attr("id", o.id);
      if (!o.name.empty()) out += attr("name", o.name);
      if (!o.type.empty()) out += attr("type", o.type);
      // Converted as unsigned text first: the int overload of attr would make a GID with the top
      // flip bit set negative.
      if (o.gid) out += attr("gid", std::to_string(o.gid));
      // With a map 320 pixels high, an object at y 64 and height 32 is written at 320 - 64 - 32 =
      // 224, its top edge measured from the top.
      out += attr("x", numberText(o.x)) + attr("y", numberText(mapHeightPx - o.y - o.height));
      if (o.width != 0) out += attr("width", numberText(o.width));
      if (o.height != 0) out += attr("height", numberText(o.height));
      if (o.properties.empty()) {
        out += "/>\n";
      } else {
        out += ">\n";
        emitProperties(out, o.properties, "   ");
        out += "  </object>\n";
      }
    }
    out += " </objectgroup>\n";
  }
  out += "</map>\n";
  return out;
}

bool writeTmx(const std::string& path, const TmxMap& map, TmxEncoding encoding) {
  return writeFile(path, tmxToXml(map, encoding));
}

}  // namespace engine::formats
