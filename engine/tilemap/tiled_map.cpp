/*
 * Builds a drawable node tree from a TMX file and answers lookups on its tiles and objects. load()
 * empties the map, parses the file with parseTmx(), loads the tileset images through the texture
 * cache, then creates one child node per layer and turns objects into text dictionaries. When
 * drawn, a layer walks its cells and asks its map, through map_, for each tile's texture
 * rectangle. clear() is the common reset, run before a load and again after a failed one, so no
 * partly built map remains.
 */
#include "engine/tilemap/tiled_map.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/texture_cache.h"
#include "engine/base/log.h"
#include "engine/formats/plist.h"
#include "engine/platform/file_utils.h"
#include "engine/tilemap/tmx_reader.h"

namespace engine {

namespace {

TextDict toDict(const formats::Properties& props) {
  TextDict d;
  for (const auto& [k, v] : props) d[k] = v;
  return d;
}

}  // namespace

// --- TileLayer ------------------------------------------------------------------------

uint32_t TileLayer::tileIdAt(int col, int row) const {
  // The range check must come first because gids_ is one row-major array: in a layer 10 columns
  // wide, column 10 of row 0 would otherwise read column 0 of row 1.
  if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return 0;
  return gids_[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(col)];
}

void TileLayer::draw(DrawList& list, const AffineTransform& world) {
  // clear() sets map_ to null, so a layer that someone still holds after its map was emptied draws
  // nothing.
  if (!map_) return;
  const float tw = static_cast<float>(map_->desc_.tileWidth);
  const float th = static_cast<float>(map_->desc_.tileHeight);
  const Rgba color(color_, opacity_);
  for (int row = 0; row < rows_; ++row) {
    for (int col = 0; col < cols_; ++col) {
      const uint32_t gid =
          gids_[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(col)];
      if (gid == 0) continue;
      const TiledMap::TilesetRuntime* ts = nullptr;
      Rect r;
      if (!map_->tileRect(gid, ts, r)) continue;
      // Bottom-left corner of the cell; a tile taller than the cell grows up.
      const float x0 = static_cast<float>(col) * tw;
      // File rows count down from the top while node y counts up from the bottom. With 10 rows of
      // 32-pixel tiles, row 0 gets y 288 and row 9 gets y 0.
      const float y0 = static_cast<float>(rows_ - 1 - row) * th;
      const float w = r.size.width, h = r.size.height;
      DrawCommand cmd;
      cmd.kind = DrawCommand::Kind::Quad;
      cmd.texture = ts->texture;
      cmd.color = color;
      cmd.node = this;
      const Vec2 local[4] = {{x0, y0}, {x0 + w, y0}, {x0, y0 + h}, {x0 + w, y0 + h}};
      // Corners go bottom-left, bottom-right, top-left, top-right in both arrays. Texture y grows
      // downwards, so the two bottom corners take maxY; swapping them would turn the tile upside
      // down.
      const Vec2 uv[4] = {{r.minX(), r.maxY()}, {r.maxX(), r.maxY()}, {r.minX(), r.minY()}, {r.maxX(), r.minY()}};
      for (int i = 0; i < 4; ++i) {
        cmd.pos[i] = world.apply(local[i]);
        cmd.uv[i] = uv[i];
      }
      list.addQuad(std::move(cmd));
    }
  }
}

// --- ObjectGroup ----------------------------------------------------------------------

const TextDict* ObjectGroup::objectNamed(const std::string& name) const {
  // An object lacking the "name" key is passed over, so asking for an empty name does not find the
  // unnamed objects that load() stores without it.
  for (const TextDict& o : objects) {
    auto it = o.find("name");
    if (it != o.end() && it->second == name) return &o;
  }
  return nullptr;
}

// --- TiledMap -------------------------------------------------------------------------

TiledMap* TiledMap::create(const std::string& path) {
  auto* m = new TiledMap();
  // Nothing else holds a reference yet, so a failed map can be deleted directly. This builds a
  // plain TiledMap, so a subclass with its own load() needs its own factory.
  if (!m->load(path)) {
    delete m;
    return nullptr;
  }
  m->autorelease();
  return m;
}

void TiledMap::clear() {
  // Must run before the children are removed: layerList_ holds plain pointers, and removal may
  // destroy the layers they point to.
  for (TileLayer* l : layerList_) l->map_ = nullptr;
  removeAllChildren(true);
  layerList_.clear();
  tilesets_.clear();
  tileProps_.clear();
  groups_.clear();
  properties_.clear();
  desc_ = formats::TmxMap{};
  setContentSize(Size());
}

bool TiledMap::load(const std::string& path) {
  clear();
  file_ = normalizeKey(path);
  // Clears again because tileProps_ is filled while the tilesets are still being checked. file_ is
  // left as it is, so file() still names the map that failed.
  auto fail = [&](const std::string& why) {
    log("TiledMap: cannot load \"%s\": %s", file_.c_str(), why.c_str());
    clear();
    return false;
  };
  auto text = FileUtils::instance().getStringFromFile(file_);
  if (!text) return fail("file missing or unreadable");
  std::string error;
  formats::TmxMap desc;
  if (!parseTmx(*text, desc, &error)) return fail(error);

  TextureCache& cache = TextureCache::instance();
  std::vector<TilesetRuntime> tilesets;
  for (const formats::TmxTileset& ts : desc.tilesets) {
    TilesetRuntime rt;
    rt.firstGid = ts.firstGid;
    rt.tileWidth = ts.tileWidth;
    rt.tileHeight = ts.tileHeight;
    rt.spacing = ts.spacing;
    rt.margin = ts.margin;
    const std::string key = derivedKey(file_, ts.image);
    Texture* tex = cache.load(key);
    if (!tex || tex == cache.placeholder()) return fail("tileset image \"" + key + "\" is missing");
    rt.texture = tex;
    // n tiles take n × size + (n − 1) × spacing, so adding one spacing makes the division come out
    // even. An image 136 wide with margin 1, spacing 2 and 32-pixel tiles gives (136 − 2 + 2) / 34
    // = 4 columns.
    const int w = tex->pixelsWide() - 2 * ts.margin + ts.spacing;
    const int h = tex->pixelsHigh() - 2 * ts.margin + ts.spacing;
    rt.columns = std::max(0, w / (ts.tileWidth + ts.spacing));
    rt.rows = std::max(0, h / (ts.tileHeight + ts.spacing));
    tilesets.push_back(rt);
    // Tile ids are local to their tileset, while the lookup table uses map-wide GIDs: id 5 in a
    // tileset starting at 101 is stored under 106.
    for (const auto& [id, props] : ts.tileProperties)
      tileProps_[static_cast<uint32_t>(ts.firstGid) + static_cast<uint32_t>(id)] = toDict(props);
  }
  // Lookups walk tilesets by ascending first GID.
  std::sort(tilesets.begin(), tilesets.end(),
            [](const TilesetRuntime& a, const TilesetRuntime& b) { return a.firstGid < b.firstGid; });
  tilesets_ = std::move(tilesets);

  desc_ = std::move(desc);
  properties_ = toDict(desc_.properties);
  setContentSize(Size(static_cast<float>(desc_.width * desc_.tileWidth), static_cast<float>(desc_.heightPx())));

  int z = 0;
  for (const formats::TmxLayer& l : desc_.layers) {
    auto* layer = new TileLayer();
    layer->map_ = this;
    layer->name_ = l.name;
    layer->setName(l.name);
    layer->cols_ = l.width;
    layer->rows_ = l.height;
    layer->gids_ = l.gids;
    layer->properties_ = l.properties;
    layer->setContentSize(
        Size(static_cast<float>(l.width * desc_.tileWidth), static_cast<float>(l.height * desc_.tileHeight)));
    layer->setVisible(l.visible);
    // Rounded to nearest, so an opacity of 0.5 becomes 128. The reader keeps the value within 0 to
    // 1, so the result fits a byte.
    layer->setOpacity(static_cast<uint8_t>(std::lround(l.opacity * 255)));
    addChild(layer, z++);
    layerList_.push_back(layer);
    layer->release();  // the map's child reference is the owning one
  }
  for (const formats::TmxObjectGroup& g : desc_.objectGroups) {
    ObjectGroup group;
    group.name = g.name;
    group.properties = toDict(g.properties);
    for (const formats::TmxObject& o : g.objects) {
      TextDict d;
      // An object without a name or type has no such entry.
      if (!o.name.empty()) d["name"] = o.name;
      if (!o.type.empty()) d["type"] = o.type;
      d["x"] = formats::numberText(o.x);
      d["y"] = formats::numberText(o.y);
      d["width"] = formats::numberText(o.width);
      d["height"] = formats::numberText(o.height);
      for (const auto& [k, v] : o.properties) d[k] = v;
      group.objects.push_back(std::move(d));
    }
    groups_.push_back(std::move(group));
  }
  return true;
}

Size TiledMap::mapSize() const { return Size(static_cast<float>(desc_.width), static_cast<float>(desc_.height)); }

Size TiledMap::tileSize() const {
  return Size(static_cast<float>(desc_.tileWidth), static_cast<float>(desc_.tileHeight));
}

TileLayer* TiledMap::layer(const std::string& name) const {
  for (TileLayer* l : layerList_)
    if (l->layerName() == name) return l;
  return nullptr;
}

const TextDict* TiledMap::tileProperties(uint32_t gid) const {
  // Flip bits are masked off here, so a raw GID from a file finds the same entry as the stripped
  // ones the layers hold.
  auto it = tileProps_.find(gid & ~formats::kTmxFlipMask);
  return it == tileProps_.end() ? nullptr : &it->second;
}

// The result points into groups_, so it must not be kept across another load(). With repeated
// names the first group in file order is found.
const ObjectGroup* TiledMap::objectGroup(const std::string& name) const {
  for (const ObjectGroup& g : groups_)
    if (g.name == name) return &g;
  return nullptr;
}

void TiledMap::setAntiAlias(bool on) {
  for (TilesetRuntime& ts : tilesets_)
    if (ts.texture) ts.texture->setAntiAlias(on);
}

// Picks the last tileset whose first GID is not above gid, which relies on the sort in load().
// With tilesets starting at 1 and 101, GID 106 is id 5 of the second; with 4 columns, 32-pixel
// tiles, margin 1 and spacing 2 that is column 1, row 1, at pixel (35, 35).
bool TiledMap::tileRect(uint32_t gid, const TilesetRuntime*& out, Rect& rect) const {
  const TilesetRuntime* ts = nullptr;
  for (const TilesetRuntime& t : tilesets_) {
    if (static_cast<uint32_t>(t.firstGid) <= gid)
      ts = &t;
    else
      break;
  }
  // A GID below the first tileset has no match, and an image too narrow for one tile has zero
  // columns, which would divide by zero below.
  if (!ts || ts->columns <= 0) return false;
  const uint32_t id = gid - static_cast<uint32_t>(ts->firstGid);
  const uint32_t cols = static_cast<uint32_t>(ts->columns);
  // An id past the last full row has no picture in the image; draw() then skips the cell.
  if (id / cols >= static_cast<uint32_t>(ts->rows)) return false;
  rect = Rect(static_cast<float>(ts->margin + static_cast<int>(id % cols) * (ts->tileWidth + ts->spacing)),
              static_cast<float>(ts->margin + static_cast<int>(id / cols) * (ts->tileHeight + ts->spacing)),
              static_cast<float>(ts->tileWidth), static_cast<float>(ts->tileHeight));
  out = ts;
  return true;
}

}  // namespace engine
