/*
 * Turns the text of a .fnt file into a checked BitmapFontDesc and serves glyphs, kernings and page
 * textures from it. parseBitmapFont takes one line at a time: splitLine breaks it into a Tag,
 * number range-checks the integers, and the `common` line must come before pages and glyphs
 * because it sizes the page list. BitmapFont::load indexes the result by code point and by pair,
 * and keeps the font in a process-wide cache under its normalised key. decodeUtf8 makes the code
 * points that glyph and kerning take.
 */
#include "engine/text/bitmap_font.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "engine/assets/texture_cache.h"
#include "engine/base/log.h"
#include "engine/platform/file_utils.h"

namespace engine {

using formats::BitmapFontDesc;
using formats::FontGlyph;

namespace {

constexpr long kMaxCoord = 1 << 16;  // pixels
constexpr long kMaxPages = 256;
constexpr long kMaxChars = 1 << 20;

// One line of the file: its first word and the key=value pairs in file order. With a repeated key
// find returns the first, as a pointer into attrs that lasts only as long as the Tag stays
// unchanged.
struct Tag {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attrs;
  const std::string* find(const char* key) const {
    for (const auto& [k, v] : attrs)
      if (k == key) return &v;
    return nullptr;
  }
};

// `page id=0 file="a b.png"` gives the name "page" and the pairs id → 0 and file → a b.png. "\r"
// counts as space, so CRLF files need no extra step; a quote left open runs to the end of the
// line, and a key without "=" gets an empty value.
Tag splitLine(std::string_view line) {
  Tag tag;
  std::size_t i = 0;
  auto skipSpace = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
  };
  skipSpace();
  while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') tag.name.push_back(line[i++]);
  for (;;) {
    skipSpace();
    if (i >= line.size()) break;
    std::string key;
    while (i < line.size() && line[i] != '=' && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
      key.push_back(line[i++]);
    std::string value;
    if (i < line.size() && line[i] == '=') {
      ++i;
      if (i < line.size() && line[i] == '"') {
        ++i;
        while (i < line.size() && line[i] != '"') value.push_back(line[i++]);
        if (i < line.size()) ++i;
      } else {
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') value.push_back(line[i++]);
      }
    }
    if (!key.empty()) tag.attrs.emplace_back(std::move(key), std::move(value));
  }
  return tag;
}

// An integer attribute within ±limit; false when absent-but-required or bad.
bool number(const Tag& tag, const char* key, long limit, long& out, bool required, std::string& error) {
  const std::string* v = tag.find(key);
  // An absent optional key leaves out as the caller set it, so initial values there serve as
  // defaults, such as pages = 1.
  if (!v) {
    if (required) error = tag.name + " without " + key;
    return !required;
  }
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would make a
  // good number fail.
  errno = 0;
  char* end = nullptr;
  long n = std::strtol(v->c_str(), &end, 10);
  // end still at the start means that no digits were found. With a limit of 65536, 70000 is
  // refused while -5 passes: callers that need a sign check make it themselves.
  if (end == v->c_str() || errno == ERANGE || n > limit || n < -limit) {
    error = tag.name + " " + key + "=" + v->substr(0, 16) + " is not a sane number";
    return false;
  }
  out = n;
  return true;
}

}  // namespace

bool parseBitmapFont(const std::string& text, BitmapFontDesc& out, std::string* errorOut) {
  out = BitmapFontDesc{};
  std::string error;
  bool haveCommon = false;
  long pageCount = 0;
  // out is emptied again on failure, so a caller sees either a complete font or a blank one.
  auto fail = [&](const std::string& why) {
    if (errorOut) *errorOut = why;
    out = BitmapFontDesc{};
    return false;
  };
  std::size_t start = 0, lineNo = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    ++lineNo;
    Tag tag = splitLine(std::string_view(text).substr(start, end - start));
    start = end + 1;
    const std::string at = "line " + std::to_string(lineNo) + ": ";
    if (tag.name == "info") {
      if (const std::string* face = tag.find("face")) out.face = *face;
      long size = 0;
      // A bad size is not fatal, unlike the numbers in the other tags: out.size keeps its initial
      // value and the error text is dropped.
      if (number(tag, "size", kMaxCoord, size, false, error)) out.size = static_cast<int>(size);
    } else if (tag.name == "common") {
      long lh = 0, base = 0, sw = 0, sh = 0, pages = 1;
      if (!number(tag, "lineHeight", kMaxCoord, lh, true, error) ||
          !number(tag, "base", kMaxCoord, base, false, error) || !number(tag, "scaleW", kMaxCoord, sw, false, error) ||
          !number(tag, "scaleH", kMaxCoord, sh, false, error) || !number(tag, "pages", kMaxPages, pages, false, error))
        return fail(at + error);
      if (lh <= 0) return fail(at + "lineHeight must be positive");
      if (sw < 0 || sh < 0) return fail(at + "negative page size");
      if (pages < 1) return fail(at + "a font needs at least one page");
      out.lineHeight = static_cast<int>(lh);
      out.base = static_cast<int>(base);
      out.scaleW = static_cast<int>(sw);
      out.scaleH = static_cast<int>(sh);
      pageCount = pages;
      // Every page starts with an empty name, which the check after the loop treats as missing. A
      // second `common` line wipes the names read so far, so its page lines have to come after it.
      out.pages.assign(static_cast<std::size_t>(pages), "");
      haveCommon = true;
    } else if (tag.name == "page") {
      if (!haveCommon) return fail(at + "page before common");
      long id = 0;
      if (!number(tag, "id", kMaxPages, id, true, error)) return fail(at + error);
      if (id < 0 || id >= pageCount) return fail(at + "page id " + std::to_string(id) + " out of range");
      const std::string* file = tag.find("file");
      if (!file || file->empty()) return fail(at + "page without file");
      out.pages[static_cast<std::size_t>(id)] = *file;
    } else if (tag.name == "char") {
      FontGlyph g;
      // v and keys run in parallel. Only id is required; other absent keys stay 0, so a glyph
      // without a page key lands on page 0.
      long v[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
      const char* keys[9] = {"id", "x", "y", "width", "height", "xoffset", "yoffset", "xadvance", "page"};
      for (int k = 0; k < 9; ++k) {
        // Ids need their own limit, the last Unicode code point: U+1F600 is 128512, well past
        // kMaxCoord.
        const long limit = k == 0 ? 0x10FFFF : kMaxCoord;
        if (!number(tag, keys[k], limit, v[k], k == 0, error)) return fail(at + error);
      }
      // Offsets and advance, v[5] to v[7], may be negative: they move the glyph or the pen, not
      // the rectangle cut from the page.
      if (v[0] < 0 || v[3] < 0 || v[4] < 0) return fail(at + "negative glyph id or size");
      // The glyph's rectangle lies on its page, which starts at 0, 0.
      if (v[1] < 0 || v[2] < 0) return fail(at + "glyph at a negative place on its page");
      if (!haveCommon || v[8] < 0 || v[8] >= pageCount) return fail(at + "glyph on a page that does not exist");
      if (out.chars.size() >= static_cast<std::size_t>(kMaxChars)) return fail(at + "too many glyphs");
      g.id = static_cast<uint32_t>(v[0]);
      g.x = static_cast<int>(v[1]);
      g.y = static_cast<int>(v[2]);
      g.width = static_cast<int>(v[3]);
      g.height = static_cast<int>(v[4]);
      g.xoffset = static_cast<int>(v[5]);
      g.yoffset = static_cast<int>(v[6]);
      g.xadvance = static_cast<int>(v[7]);
      g.page = static_cast<int>(v[8]);
      out.chars.push_back(g);
    } else if (tag.name == "kerning") {
      long first = 0, second = 0, amount = 0;
      if (!number(tag, "first", 0x10FFFF, first, true, error) ||
          !number(tag, "second", 0x10FFFF, second, true, error) ||
          !number(tag, "amount", kMaxCoord, amount, true, error))
        return fail(at + error);
      if (out.kernings.size() >= static_cast<std::size_t>(kMaxChars)) return fail(at + "too many kerning pairs");
      out.kernings.push_back({static_cast<uint32_t>(first), static_cast<uint32_t>(second), static_cast<int>(amount)});
    }
    // "chars", "kernings" and anything else: counts and extras, not needed.
  }
  if (!haveCommon) return fail("no common line");
  // The whole font is checked once more now that every line is in: a later
  // `common` line may have shrunk the page list under glyphs read before it.
  for (std::size_t i = 0; i < out.pages.size(); ++i)
    if (out.pages[i].empty()) return fail("page " + std::to_string(i) + " has no file");
  for (const FontGlyph& g : out.chars)
    if (g.page < 0 || static_cast<std::size_t>(g.page) >= out.pages.size())
      return fail("glyph " + std::to_string(g.id) + " on page " + std::to_string(g.page) + ", which does not exist");
  return true;
}

std::u32string decodeUtf8(const std::string& s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the length; 0 marks a byte that cannot start a sequence. For
    // E2 82 AC len is 3 and cp starts as 2, becomes 0x82 and ends as 0x20AC.
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = len > 0 && i + static_cast<std::size_t>(len) <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cc >> 6) != 0x2) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (ok) {
      // Overlong forms, surrogates and values past U+10FFFF are malformed.
      static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
      if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) ok = false;
    }
    if (!ok) {
      // Only one byte is passed over, so a good character right after a broken one survives: E2 82
      // 41 gives U+FFFD twice and then "A".
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(len);
  }
  return out;
}

// --- BitmapFont ---------------------------------------------------------------------

namespace {
// The map is made on first use and never deleted, so it releases no font during static destruction
// at exit, when other statics may already be gone.
std::map<std::string, RefPtr<BitmapFont>>& fontCache() {
  static auto* cache = new std::map<std::string, RefPtr<BitmapFont>>();
  return *cache;
}
}  // namespace

// The cache holds a reference to the returned font, so a caller that may outlive clearCache needs
// its own RefPtr. Failures are not cached: the next call reads the file and logs again.
BitmapFont* BitmapFont::load(const std::string& fntFile) {
  const std::string key = normalizeKey(fntFile);
  auto& cache = fontCache();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  auto text = FileUtils::instance().getStringFromFile(key);
  if (!text) {
    log("BitmapFont: cannot read \"%s\"", key.c_str());
    return nullptr;
  }
  RefPtr<BitmapFont> font = RefPtr<BitmapFont>::adopt(new BitmapFont());
  std::string error;
  if (!parseBitmapFont(*text, font->desc_, &error)) {
    log("BitmapFont: \"%s\" is not a valid font: %s", key.c_str(), error.c_str());
    return nullptr;
  }
  font->file_ = key;
  // Indices into desc_.chars are stored, not pointers. When an id or a kerning pair occurs twice,
  // the last entry wins.
  for (std::size_t i = 0; i < font->desc_.chars.size(); ++i) font->glyphs_[font->desc_.chars[i].id] = i;
  for (const auto& k : font->desc_.kernings) font->kernings_[{k.first, k.second}] = k.amount;
  cache[key] = font;
  return font;
}

void BitmapFont::clearCache() {
  // The map is emptied before the fonts are released at the end of the scope, so code run by their
  // destruction finds a consistent, empty cache. Fonts still held elsewhere live on.
  std::map<std::string, RefPtr<BitmapFont>> old;
  old.swap(fontCache());
}

const FontGlyph* BitmapFont::glyph(char32_t cp) const {
  auto it = glyphs_.find(cp);
  return it == glyphs_.end() ? nullptr : &desc_.chars[it->second];
}

int BitmapFont::kerning(char32_t first, char32_t second) const {
  if (kernings_.empty()) return 0;
  auto it = kernings_.find({first, second});
  return it == kernings_.end() ? 0 : it->second;
}

std::string BitmapFont::pageKey(int page) const {
  if (page < 0 || static_cast<std::size_t>(page) >= desc_.pages.size()) return "";
  return derivedKey(file_, desc_.pages[static_cast<std::size_t>(page)]);
}

Texture* BitmapFont::pageTexture(int page) const { return TextureCache::instance().load(pageKey(page)); }

bool BitmapFont::noteMissing(char32_t cp) {
  if (!missingLogged_.insert(cp).second) return false;
  log("BitmapLabel: font \"%s\" has no glyph for U+%04X; skipped", file_.c_str(), static_cast<unsigned>(cp));
  return true;
}

}  // namespace engine
