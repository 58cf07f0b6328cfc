/*
 * Parses TMX text into a TmxMap, checking each value as it is read. parseTmx() hands the XML root
 * to readMap(), which first reads the map's own size, because tile size defaults, layer size
 * defaults and object positions depend on it, and then walks the child elements in file order.
 * Layer contents go through readData(), which decodes the supported encodings into one list of
 * GIDs. Helpers at any depth report a problem by throwing Failure; parseTmx() catches it, empties
 * the result and passes the reason on.
 */
#include "engine/tilemap/tmx_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/assets/xml_util.h"
#include "engine/formats/base64.h"

namespace engine {

using namespace formats;

namespace {

// kMaxSide also limits tile size, spacing and margin. kMaxTiles is needed besides it: 4096 × 4096
// passes the side limit but is 16777216 tiles, four times the 4194304 allowed.
constexpr long kMaxSide = 4096;
constexpr long kMaxTiles = 4L << 20;
constexpr long kMaxPixels = 1 << 16;

struct Failure {
  std::string why;
};

// The fallback is returned without a range check, so a caller can pass a value outside lo..hi to
// recognise a missing attribute. readMap() does so with 0 for the map's size and -1 for a tile id.
long intAttr(const xmlNode* n, const char* name, long fallback, long lo, long hi, const char* what) {
  if (!xml::hasAttr(n, name)) return fallback;
  std::string t = xml::attr(n, name);
  // strtol sets errno on overflow but does not reset it on success, so an older ERANGE would make
  // a good value fail.
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(t.c_str(), &end, 10);
  if (end == t.c_str() || errno == ERANGE || v < lo || v > hi)
    throw Failure{std::string(what) + " " + name + "=\"" + t.substr(0, 24) + "\" is out of range"};
  return v;
}

float floatAttr(const xmlNode* n, const char* name) {
  if (!xml::hasAttr(n, name)) return 0;
  std::string t = xml::attr(n, name);
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  // strtod accepts "inf" and "nan" as numbers, hence the isfinite test. A missing attribute is not
  // an error and has already returned 0.
  if (end == t.c_str() || !std::isfinite(v) || std::fabs(v) > 1e9)
    throw Failure{std::string("object ") + name + "=\"" + t.substr(0, 24) + "\" is not a number"};
  return static_cast<float>(v);
}

Properties readProperties(const xmlNode* owner) {
  Properties out;
  for (const xmlNode* props = xml::firstChild(owner, "properties"); props;
       props = xml::nextSibling(props, "properties")) {
    for (const xmlNode* p = xml::firstChild(props, "property"); p; p = xml::nextSibling(p, "property")) {
      std::string name = xml::attr(p, "name");
      // Multi-line values are written as the element's text.
      std::string value = xml::hasAttr(p, "value") ? xml::attr(p, "value") : xml::text(p);
      bool replaced = false;
      // Names stay unique in the list: a repeated property overwrites the earlier value but keeps
      // its place, also across several <properties> elements.
      for (auto& kv : out)
        if (kv.first == name) {
          kv.second = value;
          replaced = true;
        }
      if (!replaced) out.emplace_back(std::move(name), std::move(value));
    }
  }
  return out;
}

std::vector<uint8_t> inflateAll(const std::vector<uint8_t>& in, std::size_t expected) {
  // zlib counts its input in uInt.
  if (in.size() > std::numeric_limits<uInt>::max()) throw Failure{"layer data is too large to decompress"};
  z_stream s{};
  // Adding 32 to the largest window size, 15, makes zlib detect the header itself, so either
  // format is accepted whichever of the two compression names the layer gives.
  if (inflateInit2(&s, 15 + 32) != Z_OK) throw Failure{"cannot start the decompressor"};  // zlib or gzip
  std::vector<uint8_t> out(expected + 1);  // one spare byte shows data that is too long
  s.next_in = const_cast<Bytef*>(in.data());
  s.avail_in = static_cast<uInt>(in.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  // Z_FINISH asks for the whole stream in one call. For 100 tiles the buffer has 401 bytes: a
  // 410-byte result fills it and ends in Z_BUF_ERROR with no room left, while input cut short
  // gives the same code with room to spare. A result of 401 bytes can still end normally, and the
  // size check in readData() rejects it.
  int rc = inflate(&s, Z_FINISH);
  std::size_t produced = s.total_out;
  // Comes before the throws below, so zlib's state is freed on failure too.
  inflateEnd(&s);
  if (rc == Z_BUF_ERROR && s.avail_out == 0) throw Failure{"layer data is longer than width × height"};
  if (rc != Z_STREAM_END) throw Failure{"layer data does not decompress"};
  out.resize(produced);
  return out;
}

std::vector<uint32_t> readData(const xmlNode* data, std::size_t count, const std::string& layer) {
  const std::string encoding = xml::attr(data, "encoding");
  const std::string compression = xml::attr(data, "compression");
  std::vector<uint32_t> gids;
  gids.reserve(count);
  if (encoding.empty()) {
    // The count is checked before each append, so an overlong layer stops at once. A <tile>
    // without a gid is an empty cell, 0.
    for (const xmlNode* t = xml::firstChild(data, "tile"); t; t = xml::nextSibling(t, "tile")) {
      if (gids.size() >= count) throw Failure{"layer \"" + layer + "\" has more tiles than width × height"};
      gids.push_back(static_cast<uint32_t>(intAttr(t, "gid", 0, 0, 0xFFFFFFFFL, "tile")));
    }
  } else if (encoding == "csv") {
    if (!compression.empty()) throw Failure{"layer \"" + layer + "\": CSV data cannot be compressed"};
    const std::string text = xml::text(data);
    const char* p = text.c_str();
    const char* end = p + text.size();
    // Each pass reads one number and the comma after it. A comma at the very end is accepted, so
    // "1,2," gives two GIDs, but "1,,2" fails because a digit must follow.
    while (p < end) {
      while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
      if (p >= end) break;
      if (*p < '0' || *p > '9') throw Failure{"layer \"" + layer + "\" has a bad CSV value"};
      unsigned long long v = 0;
      while (p < end && *p >= '0' && *p <= '9') {
        v = v * 10 + static_cast<unsigned>(*p - '0');
        // Tested after every digit, so v is at most 4294967295 before the next multiplication and
        // cannot overflow its 64 bits, however long the digits run.
        if (v > 0xFFFFFFFFull) throw Failure{"layer \"" + layer + "\" has a GID out of range"};
        ++p;
      }
      if (gids.size() >= count) throw Failure{"layer \"" + layer + "\" has more tiles than width × height"};
      gids.push_back(static_cast<uint32_t>(v));
      while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
      if (p < end) {
        if (*p != ',') throw Failure{"layer \"" + layer + "\" has a bad CSV separator"};
        ++p;
      }
    }
  } else if (encoding == "base64") {
    std::vector<uint8_t> bytes;
    if (!base64Decode(xml::text(data), bytes)) throw Failure{"layer \"" + layer + "\" has bad base64 data"};
    if (compression == "zlib" || compression == "gzip") {
      bytes = inflateAll(bytes, count * 4);
    } else if (!compression.empty()) {
      throw Failure{"layer \"" + layer + "\" uses unsupported compression \"" + compression + "\""};
    }
    // The loop below reads up to byte count × 4 − 1, so the size must match exactly before it
    // starts.
    if (bytes.size() != count * 4)
      throw Failure{"layer \"" + layer + "\" holds " + std::to_string(bytes.size() / 4) + " tiles, expected " +
                    std::to_string(count)};
    // Each GID is four bytes, lowest first: 01 01 00 00 is 1 + 256 = 257. Assembling by shifts
    // gives the same result on any byte order.
    for (std::size_t i = 0; i < count; ++i)
      gids.push_back(static_cast<uint32_t>(bytes[4 * i]) | static_cast<uint32_t>(bytes[4 * i + 1]) << 8 |
                     static_cast<uint32_t>(bytes[4 * i + 2]) << 16 | static_cast<uint32_t>(bytes[4 * i + 3]) << 24);
  } else {
    throw Failure{"layer \"" + layer + "\" uses unsupported encoding \"" + encoding + "\""};
  }
  // Catches <tile> and CSV data that ended early; surplus tiles have already been refused in their
  // loops.
  if (gids.size() != count)
    throw Failure{"layer \"" + layer + "\" holds " + std::to_string(gids.size()) + " tiles, expected " +
                  std::to_string(count)};
  for (uint32_t& g : gids) g &= ~kTmxFlipMask;
  return gids;
}

void readMap(const xmlNode* root, TmxMap& map) {
  if (!xml::is(root, "map")) throw Failure{"the root element is not <map>"};
  const std::string orientation = xml::attr(root, "orientation", "orthogonal");
  if (orientation != "orthogonal") throw Failure{"only orthogonal maps are supported, not \"" + orientation + "\""};
  map.width = static_cast<int>(intAttr(root, "width", 0, 1, kMaxSide, "map"));
  map.height = static_cast<int>(intAttr(root, "height", 0, 1, kMaxSide, "map"));
  map.tileWidth = static_cast<int>(intAttr(root, "tilewidth", 0, 1, kMaxSide, "map"));
  map.tileHeight = static_cast<int>(intAttr(root, "tileheight", 0, 1, kMaxSide, "map"));
  // A missing attribute arrives here as 0, since intAttr() does not range-check its fallback.
  if (map.width <= 0 || map.height <= 0 || map.tileWidth <= 0 || map.tileHeight <= 0)
    throw Failure{"the map needs width, height, tilewidth and tileheight"};
  if (static_cast<long>(map.width) * map.height > kMaxTiles) throw Failure{"the map is absurdly large"};
  if (static_cast<long>(map.height) * map.tileHeight > (1L << 24)) throw Failure{"the map is absurdly tall"};
  map.properties = readProperties(root);

  // Elements with other names are passed over without an error.
  for (const xmlNode* n = xml::firstChild(root); n; n = xml::nextSibling(n)) {
    if (xml::is(n, "tileset")) {
      TmxTileset ts;
      if (xml::hasAttr(n, "source"))
        throw Failure{"external tilesets (\"" + xml::attr(n, "source") + "\") are not supported"};
      ts.firstGid = static_cast<int>(intAttr(n, "firstgid", 1, 1, 0x1FFFFFFFL, "tileset"));
      ts.name = xml::attr(n, "name");
      // The minimum of 1 matters to TiledMap::load(), which divides by tile size plus spacing.
      ts.tileWidth = static_cast<int>(intAttr(n, "tilewidth", map.tileWidth, 1, kMaxSide, "tileset"));
      ts.tileHeight = static_cast<int>(intAttr(n, "tileheight", map.tileHeight, 1, kMaxSide, "tileset"));
      ts.spacing = static_cast<int>(intAttr(n, "spacing", 0, 0, kMaxSide, "tileset"));
      ts.margin = static_cast<int>(intAttr(n, "margin", 0, 0, kMaxSide, "tileset"));
      const xmlNode* image = xml::firstChild(n, "image");
      ts.image = image ? xml::attr(image, "source") : "";
      if (ts.image.empty()) throw Failure{"tileset \"" + ts.name + "\" has no image"};
      ts.imageWidth = static_cast<int>(intAttr(image, "width", 0, 0, kMaxPixels, "image"));
      ts.imageHeight = static_cast<int>(intAttr(image, "height", 0, 0, kMaxPixels, "image"));
      for (const xmlNode* t = xml::firstChild(n, "tile"); t; t = xml::nextSibling(t, "tile")) {
        // A missing id yields -1 and is reported on the next line, whereas a written negative id
        // already fails in intAttr().
        int id = static_cast<int>(intAttr(t, "id", -1, 0, 0x1FFFFFFFL, "tile"));
        if (id < 0) throw Failure{"tileset \"" + ts.name + "\" has a tile without id"};
        // Its GID must be one a layer can hold (flip bits aside).
        if (static_cast<long>(ts.firstGid) + id > static_cast<long>(~kTmxFlipMask))
          throw Failure{"tileset \"" + ts.name + "\" tile id " + std::to_string(id) + " is beyond the last GID"};
        Properties props = readProperties(t);
        // Tiles without properties get no entry, which is why TiledMap::tileProperties() can
        // answer null for them.
        if (!props.empty()) ts.tileProperties[id] = std::move(props);
      }
      map.tilesets.push_back(std::move(ts));
    } else if (xml::is(n, "layer")) {
      TmxLayer layer;
      layer.name = xml::attr(n, "name");
      layer.width = static_cast<int>(intAttr(n, "width", map.width, 1, kMaxSide, "layer"));
      layer.height = static_cast<int>(intAttr(n, "height", map.height, 1, kMaxSide, "layer"));
      if (static_cast<long>(layer.width) * layer.height > kMaxTiles)
        throw Failure{"layer \"" + layer.name + "\" is absurdly large"};
      layer.visible = xml::attr(n, "visible", "1") != "0";
      if (xml::hasAttr(n, "opacity")) {
        double o = std::strtod(xml::attr(n, "opacity").c_str(), nullptr);
        // Clamping keeps the later conversion to a 0 to 255 opacity in range: 1.5 becomes 1, and a
        // value that is not finite counts as fully opaque.
        layer.opacity = std::isfinite(o) ? static_cast<float>(std::clamp(o, 0.0, 1.0)) : 1.0f;
      }
      layer.properties = readProperties(n);
      const xmlNode* data = xml::firstChild(n, "data");
      if (!data) throw Failure{"layer \"" + layer.name + "\" has no data"};
      layer.gids =
          readData(data, static_cast<std::size_t>(layer.width) * static_cast<std::size_t>(layer.height), layer.name);
      map.layers.push_back(std::move(layer));
    } else if (xml::is(n, "objectgroup")) {
      TmxObjectGroup group;
      group.name = xml::attr(n, "name");
      group.properties = readProperties(n);
      const float mapHeightPx = static_cast<float>(map.heightPx());
      for (const xmlNode* o = xml::firstChild(n, "object"); o; o = xml::nextSibling(o, "object")) {
        TmxObject obj;
        obj.id = static_cast<int>(intAttr(o, "id", 0, 0, 0x7FFFFFFFL, "object"));
        obj.name = xml::attr(o, "name");
        // "class" is used only when the object has no "type" attribute.
        obj.type = xml::attr(o, "type", xml::attr(o, "class"));
        obj.x = floatAttr(o, "x");
        obj.width = floatAttr(o, "width");
        obj.height = floatAttr(o, "height");
        // Needs obj.height, so the height is read first. On a map 640 pixels high, an object with
        // y 100 and height 32 gets 640 − 100 − 32 = 508, its bottom edge measured from the bottom.
        obj.y = mapHeightPx - floatAttr(o, "y") - obj.height;
        obj.gid = static_cast<uint32_t>(intAttr(o, "gid", 0, 0, 0xFFFFFFFFL, "object")) & ~kTmxFlipMask;
        obj.properties = readProperties(o);
        group.objects.push_back(std::move(obj));
      }
      map.objectGroups.push_back(std::move(group));
    }
  }
}

}  // namespace

// On failure out is an empty map, never a half-filled one, and error, when given, holds the
// reason. On success error is left untouched.
bool parseTmx(const std::string& text, TmxMap& out, std::string* error) {
  out = TmxMap{};
  std::string why;
  xml::Doc doc = xml::parse(text, "map", &why);
  if (!doc) {
    if (error) *error = "bad XML: " + why;
    return false;
  }
  try {
    readMap(xmlDocGetRootElement(doc.get()), out);
  } catch (const Failure& f) {
    out = TmxMap{};
    if (error) *error = f.why;
    return false;
  }
  return true;
}

}  // namespace engine
