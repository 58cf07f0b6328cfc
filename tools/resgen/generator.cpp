#include "tools/resgen/generator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/formats/bmfont.h"
#include "engine/formats/image.h"
#include "engine/formats/particle.h"
#include "engine/formats/plist.h"
#include "engine/formats/sprite_sheet.h"
#include "engine/formats/tmx.h"
#include "tools/resgen/canvas.h"
#include "tools/resgen/manifest.h"
#include "tools/resgen/painter.h"
#include "tools/resgen/sound.h"

namespace fs = std::filesystem;
namespace fmt = engine::formats;

namespace resgen {

namespace {

constexpr int kAtlasPadding = 2;

// How a bitmap font's glyphs are drawn. The style column holds the pixel
// size and, after a space, the look: by default a two-pixel dark rim and a
// drop shadow, so a white label reads over rays, cards and photos alike;
// "thin" a one-pixel rim; "plain" no rim at all, for the labels the game
// tints black (a tinted rim would turn into a black smear round the text).
struct GlyphLook {
  int px = 0;
  int outline = 2;
  int shadow = 2;
  bool known = true;
};

GlyphLook glyphLook(const std::string& style) {
  GlyphLook look;
  look.px = std::atoi(style.c_str());
  auto space = style.find(' ');
  std::string kind = space == std::string::npos ? "" : style.substr(space + 1);
  if (kind == "thin") {
    look.outline = 1;
    look.shadow = 0;
  } else if (kind == "plain") {
    look.outline = 0;
    look.shadow = 0;
  } else if (!kind.empty()) {
    look.known = false;
  }
  return look;
}

// One glyph in white with the look's rim and shadow; the shadow falls to
// the lower right of the rim's shape.
Image renderGlyph(TextPainter& text, uint32_t cp, const GlyphLook& look) {
  const Rgba white(255, 255, 255, 255), rim(40, 30, 20, 255), shade(0, 0, 0, 150);
  Image glyph = text.render(encodeUtf8(cp), look.px, white, look.outline, rim);
  if (!glyph.valid() || look.shadow <= 0) return glyph;
  Image out(glyph.width + look.shadow, glyph.height + look.shadow);
  Canvas c(out);
  for (int y = 0; y < glyph.height; ++y)
    for (int x = 0; x < glyph.width; ++x) {
      Rgba p = glyph.pixel(x, y);
      if (p.a) c.blend(x + look.shadow, y + look.shadow, withAlpha(shade, static_cast<uint8_t>(p.a * shade.a / 255)));
    }
  drawImage(c, glyph, 0, 0);
  return out;
}

// Cuts at the last dot and appends ext, so "ui/panel.plist" with ".png" gives "ui/panel.png". This
// is how a list or font row finds its page row. An empty ext strips the extension, and a path
// without a dot just gets ext added.
std::string replaceExt(const std::string& path, const std::string& ext) {
  auto dot = path.rfind('.');
  return (dot == std::string::npos ? path : path.substr(0, dot)) + ext;
}

std::string baseName(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes below one root directory and books the outcome of each file in the Report. It holds the
// report by reference, so the report has to outlive it.
class Writer {
 public:
  Writer(std::string root, Report& report) : root_(std::move(root)), report_(report) {}

  void write(const std::string& rel, const std::string& bytes) {
    fs::path p = fs::path(root_) / rel;
    // Comparing with the bytes on disk first leaves an identical file untouched, timestamp
    // included. Whatever depends on the file then sees no change after a repeated run.
    auto old = readFile(p.string());
    if (old && *old == bytes) {
      ++report_.unchanged;
      return;
    }
    // The error code keeps this call from throwing. If the directory could not be made, opening
    // the file below fails and the stream check reports it.
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) {
      report_.errors.push_back("cannot write \"" + p.string() + "\"");
      return;
    }
    ++report_.written;
  }
  void write(const std::string& rel, const std::vector<uint8_t>& bytes) {
    write(rel, std::string(bytes.begin(), bytes.end()));
  }
  void png(const std::string& rel, const Image& img) {
    auto bytes = fmt::encodePng(img);
    // An empty buffer is the encoder's sign of failure. Returning here keeps an empty file from
    // replacing a good one.
    if (bytes.empty()) {
      report_.errors.push_back("cannot encode \"" + rel + "\"");
      return;
    }
    write(rel, bytes);
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
  Report& report_;
};

struct Gen {
  const Options& opt;
  Report& report;
  Manifest manifest;
  TextTable texts;
  TextPainter text;
  Writer out;
  std::vector<std::pair<std::string, Image>> pictures;  // for the contact sheet

  Gen(const Options& o, Report& r) : opt(o), report(r), out(o.out, r) {}

  // Adds the manifest line and path to the message. It only records the problem; whether the row
  // is skipped or still produced is up to the caller.
  void error(const Entry& e, const std::string& what) {
    report.errors.push_back("manifest line " + std::to_string(e.line) + " (" + e.path + "): " + what);
  }
  PaintOptions paintOptions() const {
    PaintOptions p;
    p.captions = opt.captions;
    return p;
  }
  // Stores the picture only when a contact sheet was asked for, so an ordinary run does not hold
  // every image in memory.
  void keep(const std::string& name, const Image& img) {
    if (!opt.contactSheet.empty()) pictures.emplace_back(name, img);
  }

  // Plain images, grids and tile sheets.
  void pictureFiles() {
    for (const auto& e : manifest.entries) {
      if (e.kind != Kind::Image && e.kind != Kind::Grid && e.kind != Kind::Tileset) continue;
      // An unknown style is reported but the picture is still painted and written. The recorded
      // error is enough to hold back the stamp.
      if (!knownStyle(e.style)) error(e, "unknown style \"" + e.style + "\"");
      Image img = paintPicture(e, text, paintOptions());
      out.png(e.path, img);
      keep(e.path, img);
    }
  }

  // Sprite-frame lists with their pages.
  void frameLists() {
    for (const Entry* list : manifest.ofKind(Kind::SpriteFrames)) {
      auto frames = manifest.framesOf(list->path);
      // List and page are paired by name alone: "ui/a.plist" needs an atlas-page row "ui/a.png".
      // The kind is compared too, because find() matches the path of a row of any kind.
      std::string pagePath = replaceExt(list->path, ".png");
      const Entry* page = manifest.find(pagePath);
      if (!page || page->kind != Kind::AtlasPage) {
        error(*list, "no atlas-page row \"" + pagePath + "\"");
        continue;
      }
      // The list row names its frames in its data, and the frame rows name them again. Comparing
      // sets ignores order and repeats, so only a missing or extra name is an error.
      std::set<std::string> named;
      for (const auto& n : list->captions()) named.insert(n);
      std::set<std::string> rows;
      for (const Entry* f : frames) rows.insert(f->frameName());
      if (named != rows) error(*list, "frame names differ from the list's frame rows");

      // Shelf packing, tallest first (stable), with padding round every frame.
      std::vector<const Entry*> order(frames.begin(), frames.end());
      // Tallest first means the first frame on a shelf sets its height and little space is lost
      // under the later ones. The stable sort keeps equal heights in manifest order, so the same
      // manifest gives the same page.
      std::stable_sort(order.begin(), order.end(),
                       [](const Entry* a, const Entry* b) { return a->height > b->height; });
      Image sheet(page->width, page->height);
      fmt::FrameList fl;
      fl.textureFileName = baseName(pagePath);
      fl.textureWidth = page->width;
      fl.textureHeight = page->height;
      std::map<std::string, fmt::FrameEntry> placed;
      int x = kAtlasPadding, y = kAtlasPadding, shelf = 0;
      for (const Entry* f : order) {
        if (!knownStyle(f->style)) error(*f, "unknown style \"" + f->style + "\"");
        // Starts a new shelf when the frame and its right padding would cross the edge. On a page
        // 256 wide, frames 100 wide go to x = 2 and x = 104; the third would need 206 + 100 + 2 =
        // 308, so it moves to x = 2 on the next shelf.
        if (x + f->width + kAtlasPadding > page->width) {
          x = kAtlasPadding;
          y += shelf + kAtlasPadding;
          shelf = 0;
        }
        // The first test catches a frame too wide even for an empty shelf, the second one that
        // runs off the bottom. Such a frame is left out of both page and list, while smaller ones
        // after it may still fit.
        if (f->width + 2 * kAtlasPadding > page->width || y + f->height + kAtlasPadding > page->height) {
          error(*f, "does not fit on the page " + pagePath);
          continue;
        }
        Image img = paintPicture(*f, text, paintOptions());
        sheet.blit(img, x, y);
        keep(f->path, img);
        fmt::FrameEntry fe;
        fe.name = f->frameName();
        fe.x = x;
        fe.y = y;
        fe.width = f->width;
        fe.height = f->height;
        // Frames are placed whole, without trimming, so the source size equals the packed size.
        fe.sourceWidth = f->width;
        fe.sourceHeight = f->height;
        placed[fe.name] = fe;
        x += f->width + kAtlasPadding;
        shelf = std::max(shelf, f->height);
      }
      // The list keeps manifest order.
      for (const Entry* f : frames)
        if (placed.count(f->frameName())) fl.frames.push_back(placed[f->frameName()]);
      out.png(pagePath, sheet);
      keep(pagePath, sheet);
      out.write(list->path, fmt::frameListToXml(fl));
    }
    // The reverse of the check above: an atlas page is only drawn through its list, so a page row
    // without one would never be produced.
    for (const Entry* page : manifest.ofKind(Kind::AtlasPage))
      if (!manifest.find(replaceExt(page->path, ".plist"))) error(*page, "atlas page without a sprite-frame list");
  }

  // Bitmap fonts rendered from the TrueType font.
  void fonts() {
    for (const Entry* e : manifest.ofKind(Kind::BitmapFont)) {
      const GlyphLook look = glyphLook(e->style);
      const int px = look.px;
      if (px < 6 || px > 128 || !look.known) {
        error(*e, "bad glyph size \"" + e->style + "\"");
        continue;
      }
      std::set<uint32_t> chars;
      for (uint32_t cp : decodeUtf8(e->data)) chars.insert(cp);
      chars.insert(' ');
      auto t = texts.find(e->path);
      if (t == texts.end())
        error(*e, "no texts for this font in the texts file");
      else
        for (const auto& s : t->second)
          for (uint32_t cp : codePointsOfText(s))
            if (!chars.count(cp)) error(*e, "character \"" + encodeUtf8(cp) + "\" of text \"" + s + "\" is missing");
      std::string pagePath = replaceExt(e->path, ".png");
      const Entry* page = manifest.find(pagePath);
      if (!page || page->kind != Kind::FontPage) {
        error(*e, "no bmfont-page row \"" + pagePath + "\"");
        continue;
      }
      TTF_Font* f = text.font(px);
      if (!f) {
        error(*e, text.error());
        continue;
      }
      fmt::BitmapFontDesc desc;
      desc.face = baseName(replaceExt(e->path, ""));
      desc.size = px;
      desc.lineHeight = TTF_FontLineSkip(f) + 2 * look.outline + look.shadow;
      desc.base = TTF_FontAscent(f) + look.outline;
      desc.scaleW = page->width;
      desc.scaleH = page->height;
      desc.pages.push_back(baseName(pagePath));
      Image sheet(page->width, page->height);
      int x = 1, y = 1, shelf = 0;
      for (uint32_t cp : chars) {
        if (!text.provides(cp)) error(*e, "the TrueType font has no glyph for \"" + encodeUtf8(cp) + "\"");
        int minx, maxx, miny, maxy, advance = px / 2;
        TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &advance);
        fmt::FontGlyph g;
        g.id = cp;
        g.xadvance = advance + look.outline;
        Image glyph = cp == ' ' ? Image() : renderGlyph(text, cp, look);
        if (glyph.valid()) {
          if (x + glyph.width + 1 > sheet.width) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
          }
          if (y + glyph.height + 1 > sheet.height) {
            error(*e, "glyphs do not fit on the " + std::to_string(sheet.width) + "x" + std::to_string(sheet.height) +
                          " page");
            break;
          }
          sheet.blit(glyph, x, y);
          g.x = x;
          g.y = y;
          g.width = glyph.width;
          g.height = glyph.height;
          x += glyph.width + 1;
          shelf = std::max(shelf, glyph.height);
        }
        desc.chars.push_back(g);
      }
      out.png(pagePath, sheet);
      keep(pagePath, sheet);
      out.write(e->path, fmt::fntToText(desc));
    }
  }

  // TrueType labels: the system font must have every character.
  void trueTypeTexts() {
    // The key "ttf" gathers the texts drawn with the TrueType font itself rather than with a
    // bitmap font. Missing characters go into a set, so each is reported once however many labels
    // use it.
    auto t = texts.find("ttf");
    if (t == texts.end()) return;
    std::set<uint32_t> missing;
    for (const auto& s : t->second)
      for (uint32_t cp : codePointsOfText(s))
        if (!text.provides(cp)) missing.insert(cp);
    for (uint32_t cp : missing)
      report.errors.push_back("the TrueType font has no glyph for \"" + encodeUtf8(cp) + "\" used by a label");
  }

  // Tiled maps.
  void maps() {
    for (const Entry* e : manifest.ofKind(Kind::Map)) {
      // The level number of "map/map<N>.tmx".
      std::string file = baseName(e->path);
      // The digits after "map" give the level, so "map12.tmx" is level 12; atoi stops at the dot.
      // Any other name is level 0, which gets just the general checks.
      int level = file.rfind("map", 0) == 0 ? std::atoi(file.c_str() + 3) : 0;
      MapLayout layout;
      std::string why;
      if (!parseMapLayout(e->data, layout, why)) {
        error(*e, why);
        continue;
      }
      if (layout.cols != e->cols || layout.rows != e->rows) error(*e, "layout size differs from the row's grid");
      // Layout problems are reported, but the map is still built from the parsed cells.
      for (const auto& p : checkMapLayout(layout, level)) error(*e, p);
      std::vector<std::string> sheets;
      std::stringstream ss(e->style);
      for (std::string s; std::getline(ss, s, '+');) sheets.push_back(s);
      if (sheets.size() != 3) {
        error(*e, "style must name three tile sheets: ground+obstacles+meta");
        continue;
      }
      // Tile size follows from the row's pixel size and grid: 640 x 448 with 10 x 7 cells gives 64
      // x 64.
      const int tw = e->width / e->cols, th = e->height / e->rows;
      fmt::TmxMap map;
      map.width = layout.cols;
      map.height = layout.rows;
      map.tileWidth = tw;
      map.tileHeight = th;
      const char* names[3] = {"ground", "obstacles", "meta"};
      // Tile numbers run on across the three sheets, and 0 is kept for an empty cell. Sheets of 4,
      // 4 and 1 cells start at 1, 5 and 9. The order ground, obstacles, meta is fixed, because
      // firsts is read by index below.
      int firstGid = 1;
      std::string folder = e->path.substr(0, e->path.rfind('/') + 1);
      std::vector<int> firsts;
      bool ok = true;
      for (int k = 0; k < 3; ++k) {
        const Entry* sheet = manifest.find(folder + sheets[static_cast<std::size_t>(k)]);
        if (!sheet || sheet->kind != Kind::Tileset) {
          error(*e, "no tileset row \"" + folder + sheets[static_cast<std::size_t>(k)] + "\"");
          ok = false;
          break;
        }
        if (sheet->cellWidth() != tw || sheet->cellHeight() != th) error(*e, "tile size differs in " + sheet->path);
        fmt::TmxTileset ts;
        ts.firstGid = firstGid;
        ts.name = names[k];
        ts.tileWidth = tw;
        ts.tileHeight = th;
        ts.image = sheets[static_cast<std::size_t>(k)];
        ts.imageWidth = sheet->width;
        ts.imageHeight = sheet->height;
        // Only the first tile of the meta sheet carries Collide. The meta layer puts exactly that
        // tile on every wall cell, which ties collision to the layout.
        if (k == 2) ts.tileProperties[0] = {{"Collide", "true"}};
        map.tilesets.push_back(ts);
        firsts.push_back(firstGid);
        firstGid += sheet->cellCount();
      }
      if (!ok) continue;
      auto isEntrance = [&](int c, int r) {
        return std::any_of(layout.entrances.begin(), layout.entrances.end(),
                           [&](const MapLayout::Cell& x) { return x.c == c && x.r == r; });
      };
      auto makeLayer = [&](const char* name) {
        fmt::TmxLayer l;
        l.name = name;
        l.width = layout.cols;
        l.height = layout.rows;
        return l;
      };
      fmt::TmxLayer bg = makeLayer("background"), ob = makeLayer("obstacles"), meta = makeLayer("meta");
      for (int r = 0; r < layout.rows; ++r)
        for (int c = 0; c < layout.cols; ++c) {
          // Picks the ground tile, later choices winning: tiles 0 and 1 alternate as a
          // checkerboard, 2 fills the 3 x 3 block round the target, and 3 marks an entrance.
          bool block = std::abs(c - layout.target.c) <= 1 && std::abs(r - layout.target.r) <= 1;
          uint32_t g = static_cast<uint32_t>(firsts[0] + ((c + r) % 2));
          if (block) g = static_cast<uint32_t>(firsts[0] + 2);
          if (isEntrance(c, r)) g = static_cast<uint32_t>(firsts[0] + 3);
          bg.gids.push_back(g);
          bool wall = layout.wall(c, r);
          // Varies the four obstacle tiles by position instead of at random, so output is
          // repeatable. With the sheet starting at 5, a wall at (2,1) gets 5 + (2 * 3 + 1) % 4 =
          // 8.
          ob.gids.push_back(wall ? static_cast<uint32_t>(firsts[1] + (c * 3 + r) % 4) : 0u);
          meta.gids.push_back(wall ? static_cast<uint32_t>(firsts[2]) : 0u);
        }
      map.layers = {bg, ob, meta};
      fmt::TmxObjectGroup group;
      group.name = "objects";
      int id = 1;
      // Object ids count up from 1 in the order of the calls, so the entrances come first and the
      // target last. With 64 x 64 tiles and a map 448 high, cell (2,1) is placed at x = 160, y =
      // 448 - 96 = 352.
      auto object = [&](const std::string& name, const std::string& type, MapLayout::Cell cell) {
        fmt::TmxObject o;
        o.id = id++;
        o.name = name;
        o.type = type;
        // Tile centre; the writer turns the engine's bottom-left y into the file's.
        o.x = static_cast<float>(cell.c * tw + tw / 2);
        o.y = static_cast<float>(map.heightPx() - (cell.r * th + th / 2));
        o.properties = {{"type", type}};
        group.objects.push_back(o);
      };
      for (std::size_t i = 0; i < layout.entrances.size(); ++i)
        object("entry" + std::to_string(i), "1", layout.entrances[i]);
      object("target", "2", layout.target);
      map.objectGroups.push_back(group);
      out.write(e->path, fmt::tmxToXml(map, fmt::TmxEncoding::Csv));
    }
  }

  void particles() {
    for (const Entry* e : manifest.ofKind(Kind::Particle)) {
      // The plist of a default description serves as the list of known keys, so a misspelt setting
      // is reported instead of being dropped silently.
      fmt::PlistValue defaults = fmt::particleToPlist(fmt::ParticleDesc{});
      // Settings come as "key=value;key=value" and are kept as strings. Only the first "=" splits,
      // so a value may contain another one.
      fmt::PlistValue given = fmt::PlistValue::dict();
      std::stringstream ss(e->data);
      for (std::string kv; std::getline(ss, kv, ';');) {
        if (kv.empty()) continue;
        auto eq = kv.find('=');
        std::string key = kv.substr(0, eq);
        if (eq == std::string::npos || !defaults.find(key)) {
          error(*e, "unknown particle setting \"" + kv + "\"");
          continue;
        }
        given.set(key, fmt::PlistValue::string(kv.substr(eq + 1)));
      }
      fmt::ParticleDesc desc;
      fmt::particleFromPlist(given, desc);
      std::string folder = e->path.substr(0, e->path.rfind('/') + 1);
      if (desc.textureFileName.empty() || !manifest.find(folder + desc.textureFileName))
        error(*e, "particle texture \"" + folder + desc.textureFileName + "\" is not in the manifest");
      // Writes the description converted back to a plist, not the given settings alone.
      out.write(e->path, fmt::plistToXml(fmt::particleToPlist(desc)));
    }
  }

  void sounds() {
    // Scratch folder for the encoder. Its two file names are reused for each sound, so sounds have
    // to be encoded one at a time; the folder is removed after the loop.
    fs::path tmp = fs::path(opt.out) / ".sound-tmp";
    for (const auto& e : manifest.entries) {
      if (e.kind != Kind::Effect && e.kind != Kind::Music) continue;
      std::vector<int16_t> samples;
      std::string why;
      if (!synthesise(e.style, e.data, samples, why)) {
        error(e, why);
        continue;
      }
      auto wav = wavBytes(samples);
      if (opt.lame.empty()) {
        out.write(e.path, wav);
        continue;
      }
      // Encode through lame; identical input gives identical output.
      std::error_code ec;
      fs::create_directories(tmp, ec);
      fs::path in = tmp / "in.wav", enc = tmp / "out.mp3";
      {
        std::ofstream f(in, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
      }
      std::string cmd =
          "\"" + opt.lame + "\" --quiet --noreplaygain -m m -b 64 \"" + in.string() + "\" \"" + enc.string() + "\"";
      if (std::system(cmd.c_str()) != 0) {
        error(e, "lame failed: " + cmd);
        continue;
      }
      auto mp3 = readFile(enc.string());
      if (!mp3 || mp3->empty()) {
        error(e, "lame wrote nothing");
        continue;
      }
      // Going through the Writer lets an unchanged encoding count as unchanged, although the
      // encoder itself ran again.
      out.write(e.path, *mp3);
    }
    std::error_code ec;
    fs::remove_all(tmp, ec);
  }

  // Writes nothing. It checks that each named animation refers to a grid row of the same shape and
  // that its cell numbers lie in 0..cellCount() - 1.
  void namedAnimations() {
    for (const Entry* e : manifest.ofKind(Kind::NamedAnim)) {
      const Entry* sheet = manifest.find(e->style);
      if (!sheet || sheet->kind != Kind::Grid) {
        error(*e, "no grid row \"" + e->style + "\"");
        continue;
      }
      if (sheet->cols != e->cols || sheet->rows != e->rows) error(*e, "grid differs from " + sheet->path);
      for (const auto& c : e->captions())
        if (std::atoi(c.c_str()) < 0 || std::atoi(c.c_str()) >= sheet->cellCount())
          error(*e, "cell " + c + " is outside " + sheet->path);
    }
  }

  // Pages of thumbnails: "<name>.png" for the first page, "<name>-2.png" ...
  void contactSheet() {
    if (opt.contactSheet.empty()) return;
    const int tw = 200, th = 150, label = 18, cols = 10, perPage = 60;
    // Rounds up: 130 pictures give (130 + 59) / 60 = 3 pages. The last holds 10 pictures and is
    // one row high, since rows are rounded up the same way.
    std::size_t pages = (pictures.size() + perPage - 1) / perPage;
    for (std::size_t pg = 0; pg < pages; ++pg) {
      std::size_t first = pg * perPage, last = std::min(pictures.size(), first + perPage);
      int rows = static_cast<int>((last - first + cols - 1) / cols);
      Image sheet(cols * tw, rows * (th + label), Rgba(60, 64, 72, 255));
      Canvas canvas(sheet);
      for (std::size_t i = first; i < last; ++i) {
        const auto& [name, img] = pictures[i];
        int cx = static_cast<int>((i - first) % cols) * tw, cy = static_cast<int>((i - first) / cols) * (th + label);
        // Checkerboard behind, so transparency shows.
        for (int y = 0; y < th; y += 10)
          for (int x = 0; x < tw; x += 10)
            canvas.fillRect({cx + x, cy + y, 10, 10},
                            ((x + y) / 10) % 2 ? Rgba(90, 90, 100, 255) : Rgba(110, 110, 120, 255));
        // Shrinks to fit with a 2 pixel margin, but never enlarges. A 392 x 146 picture gets the
        // scale 196 / 392 = 0.5 and is drawn 196 x 73. The floor of one pixel below keeps very
        // thin pictures visible.
        float s = std::min({1.f, static_cast<float>(tw - 4) / img.width, static_cast<float>(th - 4) / img.height});
        int w = std::max(1, static_cast<int>(img.width * s)), h = std::max(1, static_cast<int>(img.height * s));
        int ox = cx + (tw - w) / 2, oy = cy + (th - h) / 2;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            // Takes the nearest source pixel. The clamp guards against a rounded division landing
            // one past the last column or row.
            Rgba p = img.pixel(std::min(img.width - 1, static_cast<int>(x / s)),
                               std::min(img.height - 1, static_cast<int>(y / s)));
            if (p.a) canvas.blend(ox + x, oy + y, p);
          }
        text.drawCentred(canvas, name, {cx + 2, cy + th, tw - 4, label}, 12, Rgba(255, 255, 255, 255));
      }
      std::string path = opt.contactSheet;
      if (pg > 0) path = replaceExt(path, "") + "-" + std::to_string(pg + 1) + ".png";
      std::error_code ec;
      fs::create_directories(fs::path(path).parent_path(), ec);
      if (!fmt::writePng(path, sheet)) report.errors.push_back("cannot write the contact sheet " + path);
    }
  }

  void run() {
    std::vector<std::string> errs;
    loadManifest(opt.manifest, manifest, errs);
    loadTexts(opt.texts, texts, errs);
    // Load errors do not end the run by themselves; it goes on with the rows that were kept and
    // stops only if there are none.
    report.errors.insert(report.errors.end(), errs.begin(), errs.end());
    if (manifest.entries.empty()) return;
    // A font given in the options wins over the path in the manifest.
    std::string fontPath = opt.font;
    int face = 0;
    for (const Entry* f : manifest.ofKind(Kind::SystemFont)) {
      if (fontPath.empty()) fontPath = f->path;
      face = std::atoi(f->style.c_str());
    }
    // Has to succeed before any step, because painting, glyph rendering and the character checks
    // all go through this one text painter.
    if (!text.open(fontPath, face)) {
      report.errors.push_back(text.error());
      return;
    }
    pictureFiles();
    frameLists();
    fonts();
    trueTypeTexts();
    maps();
    particles();
    sounds();
    namedAnimations();
    contactSheet();
  }
};

}  // namespace

Report generate(const Options& options) {
  Report report;
  Gen gen(options, report);
  gen.run();
  // A failed run leaves the stamp as it was, so a build that watches it will not take the output
  // for complete.
  if (report.errors.empty() && !options.stamp.empty()) {
    std::ofstream f(options.stamp, std::ios::trunc);
    f << "generated\n";
  }
  return report;
}

}  // namespace resgen
