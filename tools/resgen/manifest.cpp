#include "tools/resgen/manifest.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <set>
#include <sstream>

namespace resgen {

namespace {

// Words accepted in the kind column. The map is a local static, built on the first call and shared
// afterwards.
const std::map<std::string, Kind>& kindNames() {
  static const std::map<std::string, Kind> names = {
      {"image", Kind::Image},
      {"grid", Kind::Grid},
      {"frame", Kind::Frame},
      {"spriteframes", Kind::SpriteFrames},
      {"atlas-page", Kind::AtlasPage},
      {"bmfont", Kind::BitmapFont},
      {"bmfont-page", Kind::FontPage},
      {"tmx", Kind::Map},
      {"tileset", Kind::Tileset},
      {"particle", Kind::Particle},
      {"sfx", Kind::Effect},
      {"music", Kind::Music},
      {"optional", Kind::Optional},
      {"named-anim", Kind::NamedAnim},
      {"ttf-system", Kind::SystemFont},
  };
  return names;
}

// Keeps empty fields, also at the end: "a", two tabs and "b" give three parts. Manifest rows need
// this, as unused columns are blank but must still count. An empty string gives one empty part.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char ch : s) {
    if (ch == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(ch);
    }
  }
  out.push_back(cur);
  return out;
}

// Accepts whole numbers from 0 to 100000 and leaves out untouched on failure. The end check
// refuses trailing text such as "64px", and a number too long for strtol comes back as a limit
// value that the range check refuses.
bool parseInt(const std::string& s, int& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (*end != '\0' || v < 0 || v > 100000) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

// A frame row's path has the form "<list>:<frame>". For "ui/a.plist:ok.png" this returns
// "ui/a.plist" and frameName() returns "ok.png". Without a colon the list is empty and the name is
// the whole path.
std::string Entry::frameList() const {
  auto colon = path.find(':');
  return colon == std::string::npos ? std::string() : path.substr(0, colon);
}

std::string Entry::frameName() const {
  auto colon = path.find(':');
  return colon == std::string::npos ? path : path.substr(colon + 1);
}

std::vector<std::string> Entry::captions() const {
  // Needed because split() would turn empty data into one empty caption rather than none.
  if (data.empty()) return {};
  return split(data, '|');
}

// Frames end up inside their list's page, named animations are only checked and the system font is
// only read, so these rows have no output file of their own. A newly added kind counts as
// producing a file unless it is listed here.
bool Entry::producesFile() const {
  switch (kind) {
    case Kind::Frame:
    case Kind::Optional:
    case Kind::NamedAnim:
    case Kind::SystemFont:
      return false;
    default:
      return true;
  }
}

// Linear search for the exact path, returning the first match or null. It does not look at the
// kind, so callers that need one compare it themselves. The pointer is valid only while entries is
// neither changed nor moved.
const Entry* Manifest::find(const std::string& path) const {
  for (const auto& e : entries)
    if (e.path == path) return &e;
  return nullptr;
}

std::vector<const Entry*> Manifest::ofKind(Kind kind) const {
  std::vector<const Entry*> out;
  for (const auto& e : entries)
    if (e.kind == kind) out.push_back(&e);
  return out;
}

// Matches on the part before the colon and keeps file order, which the generator uses as the order
// of the written frame list.
std::vector<const Entry*> Manifest::framesOf(const std::string& listPath) const {
  std::vector<const Entry*> out;
  for (const auto& e : entries)
    if (e.kind == Kind::Frame && e.frameList() == listPath) out.push_back(&e);
  return out;
}

// Collects errors instead of stopping at the first, so one run shows them all. Rows with the wrong
// field count or an unknown kind are dropped; after other faults the row is still added.
Manifest parseManifest(const std::string& text, std::vector<std::string>& errors) {
  Manifest m;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  bool header = false;
  std::set<std::string> seen;
  while (std::getline(in, line)) {
    // Counted before blank and comment lines are skipped, so messages give the line number an
    // editor shows.
    ++lineNo;
    // Files with Windows line ends would otherwise leave a carriage return in the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    auto f = split(line, '\t');
    // Only the first row that is neither blank nor a comment can be the header. If it does not
    // start with "path" it is treated as data, so the header may be left out.
    if (!header) {
      header = true;
      if (!f.empty() && f[0] == "path") continue;
    }
    auto fail = [&](const std::string& why) {
      errors.push_back("manifest line " + std::to_string(lineNo) + ": " + why);
    };
    if (f.size() != 8) {
      fail("expected 8 tab-separated fields, got " + std::to_string(f.size()));
      continue;
    }
    Entry e;
    e.line = lineNo;
    e.path = f[0];
    e.kindText = f[1];
    auto k = kindNames().find(f[1]);
    if (k == kindNames().end()) {
      fail("unknown kind \"" + f[1] + "\"");
      continue;
    }
    e.kind = k->second;
    // A blank number column is allowed and keeps the default from Entry; only text that fails to
    // parse is an error.
    if (!f[2].empty() && !parseInt(f[2], e.cols)) fail("bad cols \"" + f[2] + "\"");
    if (!f[3].empty() && !parseInt(f[3], e.rows)) fail("bad rows \"" + f[3] + "\"");
    if (!f[4].empty() && !parseInt(f[4], e.width)) fail("bad width \"" + f[4] + "\"");
    if (!f[5].empty() && !parseInt(f[5], e.height)) fail("bad height \"" + f[5] + "\"");
    e.style = f[6];
    e.data = f[7];
    if (e.path.empty()) fail("empty path");
    // Paths must be unique, because find() would never reach the second row with the same path.
    if (!seen.insert(e.path).second) fail("duplicate path \"" + e.path + "\"");
    bool picture = e.kind == Kind::Image || e.kind == Kind::Grid || e.kind == Kind::Frame ||
                   e.kind == Kind::AtlasPage || e.kind == Kind::FontPage || e.kind == Kind::Tileset;
    if (picture) {
      if (e.width <= 0 || e.height <= 0) fail("picture \"" + e.path + "\" needs a size");
      if (e.cols <= 0 || e.rows <= 0)
        fail("picture \"" + e.path + "\" needs a grid");
      else if (e.width % e.cols != 0 || e.height % e.rows != 0)
        fail("\"" + e.path + "\" is not a whole number of " + std::to_string(e.cols) + "x" + std::to_string(e.rows) +
             " cells");
    }
    if (e.kind == Kind::Frame && e.frameList().empty()) fail("frame row without \"<list>:\" prefix");
    m.entries.push_back(std::move(e));
  }
  // Reached when the text held nothing but blank lines and comments. A header alone does not
  // trigger it.
  if (!header) errors.push_back("manifest: no rows");
  return m;
}

// Reads in binary mode, so the bytes can be compared with generated output and carriage returns
// survive. An empty file gives an empty string, which differs from nullopt for a file that cannot
// be opened.
std::optional<std::string> readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool loadManifest(const std::string& path, Manifest& out, std::vector<std::string>& errors) {
  auto text = readFile(path);
  if (!text) {
    errors.push_back("cannot read manifest \"" + path + "\"");
    return false;
  }
  // The list may already hold errors from elsewhere, so success means that none were added here.
  // The manifest is assigned even when some rows had faults.
  std::size_t before = errors.size();
  out = parseManifest(*text, errors);
  return errors.size() == before;
}

bool loadTexts(const std::string& path, TextTable& out, std::vector<std::string>& errors) {
  auto text = readFile(path);
  if (!text) {
    errors.push_back("cannot read texts \"" + path + "\"");
    return false;
  }
  std::istringstream in(*text);
  std::string line;
  int lineNo = 0;
  bool header = false;
  std::size_t before = errors.size();
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (!header) {
      header = true;
      if (line.rfind("font\t", 0) == 0) continue;
    }
    auto tab = line.find('\t');
    if (tab == std::string::npos) {
      errors.push_back("texts line " + std::to_string(lineNo) + ": expected font<TAB>text");
      continue;
    }
    // A third column names the text in the code; the fonts need only the text.
    std::string t = line.substr(tab + 1);
    if (auto nameTab = t.find('\t'); nameTab != std::string::npos) t.erase(nameTab);
    std::string unescaped;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '\\' && i + 1 < t.size() && t[i + 1] == 'n') {
        unescaped.push_back('\n');
        ++i;
      } else {
        unescaped.push_back(t[i]);
      }
    }
    out[line.substr(0, tab)].push_back(unescaped);
  }
  return errors.size() == before;
}

// The first byte tells how many continuation bytes follow, and each of those adds six bits. E2 82
// AC starts as 2, becomes 0x82 and ends as 0x20AC. Malformed input never fails; it yields U+FFFD
// in place of the bad bytes.
std::vector<uint32_t> decodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    int extra;
    if (c < 0x80) {
      cp = c;
      extra = 0;
    } else if ((c >> 5) == 6) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c >> 4) == 14) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c >> 3) == 30) {
      cp = c & 0x07;
      extra = 3;
    } else {
      ++i;
      out.push_back(0xFFFD);
      continue;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) >> 6) != 2) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Steps over the first byte only, so what follows is examined afresh and a valid character
      // after a broken sequence is not lost. E2 82 41 gives U+FFFD twice and then "A".
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

// The inverse of decodeUtf8(): the size of the code point picks one to four bytes. 0xE9 becomes C3
// A9, from 0xC0 | 3 and 0x80 | 0x29.
std::string encodeUtf8(uint32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  return out;
}

std::vector<uint32_t> codePointsOfText(const std::string& text) {
  std::set<uint32_t> cps;
  auto all = decodeUtf8(text);
  for (std::size_t i = 0; i < all.size(); ++i) {
    uint32_t cp = all[i];
    if (cp == '%') {
      // A printf conversion: flags and width digits, length letters, then d/i.
      std::size_t j = i + 1;
      while (j < all.size() && ((all[j] >= '0' && all[j] <= '9') || all[j] == 'l')) ++j;
      if (j < all.size() && (all[j] == 'd' || all[j] == 'i')) {
        for (uint32_t d = '0'; d <= '9'; ++d) cps.insert(d);
        i = j;
        continue;
      }
      // A name put in: the names are rows of their own.
      if (j == i + 1 && j < all.size() && all[j] == 's') {
        i = j;
        continue;
      }
    }
    if (cp == '\n') continue;
    cps.insert(cp);
  }
  return {cps.begin(), cps.end()};
}

// Rows are separated by "/": "." is open, "#" a wall, "T" the target and a digit an entrance. It
// stops at the first fault, with the reason in error. A missing target or entrance is not a fault
// here; checkMapLayout() reports those.
bool parseMapLayout(const std::string& data, MapLayout& out, std::string& error) {
  out = MapLayout{};
  out.cells = split(data, '/');
  out.rows = static_cast<int>(out.cells.size());
  out.cols = out.rows ? static_cast<int>(out.cells[0].size()) : 0;
  // Empty data still splits into one empty row, so it shows up as zero columns.
  if (out.rows == 0 || out.cols == 0) {
    error = "empty layout";
    return false;
  }
  std::map<int, MapLayout::Cell> entrances;
  for (int r = 0; r < out.rows; ++r) {
    if (static_cast<int>(out.cells[r].size()) != out.cols) {
      error = "row " + std::to_string(r) + " has " + std::to_string(out.cells[r].size()) + " cells, expected " +
              std::to_string(out.cols);
      return false;
    }
    for (int c = 0; c < out.cols; ++c) {
      char ch = out.cells[r][c];
      if (ch == '.' || ch == '#') continue;
      if (ch == 'T') {
        // A column of 0 or more means the target was already set; a negative one stands for no
        // target, and checkMapLayout() relies on the same convention.
        if (out.target.c >= 0) {
          error = "more than one target";
          return false;
        }
        out.target = {c, r};
      } else if (ch >= '0' && ch <= '9') {
        if (!entrances.emplace(ch - '0', MapLayout::Cell{c, r}).second) {
          error = std::string("entrance ") + ch + " appears twice";
          return false;
        }
      } else {
        error = std::string("unknown cell '") + ch + "'";
        return false;
      }
    }
  }
  // The digits must run from 0 without gaps, as they become indices into entrances. Digits 0, 1
  // and 3 make three entries, so the search for 2 fails. Going by digit also makes the order
  // independent of where the entrances lie on the map.
  for (int i = 0; i < static_cast<int>(entrances.size()); ++i) {
    auto it = entrances.find(i);
    if (it == entrances.end()) {
      error = "entrance indices are not 0.." + std::to_string(entrances.size() - 1);
      return false;
    }
    out.entrances.push_back(it->second);
  }
  return true;
}

// Breadth-first search over the four neighbours. All steps cost the same, so the first arrival is
// the shortest: (0,0) to (2,1) on open ground is 3. Returns 0 for equal cells, and -1 if either
// end is blocked or no way exists. extraWall tests one more obstacle without altering the map.
int pathLength(const MapLayout& map, MapLayout::Cell from, MapLayout::Cell to,
               std::optional<MapLayout::Cell> extraWall) {
  auto blocked = [&](int c, int r) {
    // The bounds come first, so that map.wall() is asked only about cells inside the grid.
    if (c < 0 || r < 0 || c >= map.cols || r >= map.rows) return true;
    if (extraWall && extraWall->c == c && extraWall->r == r) return true;
    return map.wall(c, r);
  };
  if (blocked(from.c, from.r) || blocked(to.c, to.r)) return -1;
  // Row by row, with -1 for not yet reached. The distance doubles as the visited mark, so each
  // cell is queued at most once and the search ends.
  std::vector<int> dist(static_cast<std::size_t>(map.cols * map.rows), -1);
  std::deque<MapLayout::Cell> queue{from};
  dist[static_cast<std::size_t>(from.r * map.cols + from.c)] = 0;
  const int dc[4] = {1, -1, 0, 0}, dr[4] = {0, 0, 1, -1};
  while (!queue.empty()) {
    auto cur = queue.front();
    queue.pop_front();
    int d = dist[static_cast<std::size_t>(cur.r * map.cols + cur.c)];
    if (cur.c == to.c && cur.r == to.r) return d;
    for (int k = 0; k < 4; ++k) {
      int c = cur.c + dc[k], r = cur.r + dr[k];
      if (blocked(c, r)) continue;
      auto& slot = dist[static_cast<std::size_t>(r * map.cols + c)];
      if (slot >= 0) continue;
      slot = d + 1;
      queue.push_back({c, r});
    }
  }
  return -1;
}

// Lists all problems found instead of stopping at the first. The exception is a missing target,
// where it returns early because the later checks measure from the target.
std::vector<std::string> checkMapLayout(const MapLayout& map, int level) {
  std::vector<std::string> problems;
  auto cellText = [](MapLayout::Cell c) { return "(" + std::to_string(c.c) + "," + std::to_string(c.r) + ")"; };
  if (map.cols != 10 || map.rows != 7) problems.push_back("the map must be 10 x 7 cells");
  if (map.target.c < 0) {
    problems.push_back("no target");
    return problems;
  }
  if (map.entrances.empty()) problems.push_back("no entrance");
  // Level 1 needs three entrances, level 99 four, and any other level one, including names without
  // a level number, which arrive as 0.
  std::size_t needed = level == 1 ? 3 : level == 99 ? 4 : 1;
  if (map.entrances.size() < needed)
    problems.push_back("needs at least " + std::to_string(needed) + " entrances, has " +
                       std::to_string(map.entrances.size()));
  // The 3 x 3 cells round the target. The generator uses the same distance test to choose the
  // ground tile there, so the two must change together.
  auto inTargetBlock = [&](int c, int r) { return std::abs(c - map.target.c) <= 1 && std::abs(r - map.target.r) <= 1; };
  for (int r = map.target.r - 1; r <= map.target.r + 1; ++r)
    for (int c = map.target.c - 1; c <= map.target.c + 1; ++c) {
      // A target at the border has part of its block outside the grid; those cells are skipped.
      if (c < 0 || r < 0 || c >= map.cols || r >= map.rows) continue;
      if (map.wall(c, r)) problems.push_back("wall " + cellText({c, r}) + " inside the target block");
    }
  for (std::size_t i = 0; i < map.entrances.size(); ++i) {
    auto e = map.entrances[i];
    if (inTargetBlock(e.c, e.r)) problems.push_back("entrance " + std::to_string(i) + " inside the target block");
    if (pathLength(map, e, map.target) < 0)
      problems.push_back("entrance " + std::to_string(i) + " at " + cellText(e) + " cannot reach the target");
  }
  if (level == 1) {
    // The third tutorial wave drops props on these cells (the second of a
    // pair when the first is blocked): they must be free.
    const MapLayout::Cell drops[][2] = {{{1, 0}, {0, 1}}, {{1, 2}, {0, 2}}, {{7, 0}, {7, 0}},
                                        {{5, 0}, {5, 0}}, {{5, 2}, {5, 2}}, {{7, 2}, {7, 2}},
                                        {{9, 2}, {9, 2}}, {{5, 3}, {5, 3}}, {{6, 4}, {6, 4}}};
    // A drop fails only if both cells of its pair are walls. Pairs that repeat one cell have no
    // alternative, so that cell alone must be free.
    for (const auto& d : drops)
      if (map.wall(d[0].c, d[0].r) && map.wall(d[1].c, d[1].r))
        problems.push_back("tutorial drop cell " + cellText(d[0]) + " is a wall");
    // The tutorial asks the player to put a roadblock on (8,4).
    MapLayout::Cell rb{8, 4};
    bool entrance = std::any_of(map.entrances.begin(), map.entrances.end(),
                                [&](const MapLayout::Cell& e) { return e.c == rb.c && e.r == rb.r; });
    if (map.wall(rb.c, rb.r) || entrance || inTargetBlock(rb.c, rb.r)) {
      problems.push_back("roadblock cell (8,4) is not a free placeable cell");
    } else {
      // Repeats the search with the roadblock as an extra wall, since each entrance must keep some
      // way round it.
      for (std::size_t i = 0; i < map.entrances.size(); ++i)
        if (pathLength(map, map.entrances[i], map.target, rb) < 0)
          problems.push_back("a roadblock on (8,4) cuts entrance " + std::to_string(i) + " off");
    }
  }
  return problems;
}

}  // namespace resgen
