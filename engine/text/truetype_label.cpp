#include "engine/text/truetype_label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"

namespace engine {
namespace text {
namespace {

namespace fs = std::filesystem;

// Font sizes above this many pixels are refused (the default size is used).
constexpr float kMaxFontSize = 512;
// No side of a label's texture is larger; text beyond it is cut off.
constexpr int kMaxSide = 4096;
// A wrapped CJK line keeps a last piece of this many characters (a lone
// word and its full stop) rather than push them onto a line of their own,
// when the whole line then needs at most this much more than the width: it
// is drawn condensed to the width.
constexpr std::size_t kWidowChars = 2;
constexpr float kMaxCondense = 1.25f;

int clampSide(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, kMaxSide)); }

bool isFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

// Length of the UTF-8 sequence starting with `c` (1 for stray bytes).
std::size_t seqLength(unsigned char c) {
  if (c >= 0xF0 && c < 0xF8) return 4;
  // Bytes from 0xF8 up fail the test above and end here as 1, like continuation bytes further
  // down.
  if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
  if (c >= 0xC0) return 2;
  return 1;
}

char32_t decodeAt(const std::string& s, std::size_t i, std::size_t n) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (n == 1) return c;
  // The shift keeps the payload bits of the lead byte: 0x1F for n = 2, 0x0F for 3, 0x07 for 4. C3
  // A9 gives 3, then 3 << 6 | 0x29 = 0xE9. The caller must make sure that n bytes are there, as
  // codepoints does.
  char32_t cp = c & (0xFF >> (n + 1));
  for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return cp;
}

// The code points of `s` as UTF-8 pieces (a truncated sequence is kept as
// single bytes).
std::vector<std::string> codepoints(const std::string& s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = seqLength(static_cast<unsigned char>(s[i]));
    if (i + n > s.size()) n = 1;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

enum class Piece { Space, Word, Anywhere };

struct Token {
  Piece kind;
  std::string text;
};

// Spaces and word characters gather into runs, while each character that breaks anywhere is a
// token of its own: "ab 中c" gives "ab", " ", "中", "c". Joined again, the tokens are the line
// unchanged.
std::vector<Token> tokenize(const std::string& line) {
  std::vector<Token> out;
  for (const std::string& cp : codepoints(line)) {
    const char32_t c = decodeAt(cp, 0, cp.size());
    Piece kind = (c == ' ' || c == '\t') ? Piece::Space : breaksAnywhere(c) ? Piece::Anywhere : Piece::Word;
    if (kind != Piece::Anywhere && !out.empty() && out.back().kind == kind)
      out.back().text += cp;
    else
      out.push_back({kind, cp});
  }
  return out;
}

std::string rtrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// Greedy filling: tokens are added to cur while the whole of it still measures within width.
// Measuring the joined string, not summing parts, lets the font's kerning count. With 10 px per
// character and width 30, "ab cdefg" gives "ab", "cde" and "fg".
void wrapLine(const std::string& line, float width, const std::function<float(const std::string&)>& measure,
              std::vector<std::string>& out) {
  std::string cur;
  bool wrapped = false;  // `cur` starts a line made by wrapping
  auto flush = [&]() {
    out.push_back(rtrim(cur));
    cur.clear();
    wrapped = true;
  };
  for (const Token& t : tokenize(line)) {
    if (t.kind == Piece::Space && cur.empty() && wrapped) continue;
    if (measure(cur + t.text) <= width) {
      cur += t.text;
      continue;
    }
    if (t.kind == Piece::Space) {  // the break goes here
      if (!cur.empty()) flush();
      continue;
    }
    // Only spaces so far would make a blank line, so they are dropped without a flush.
    if (!cur.empty() && !rtrim(cur).empty()) flush();
    cur.clear();
    if (measure(t.text) <= width) {
      cur = t.text;
      continue;
    }
    // A word wider than the line: cut it between characters.
    for (const std::string& cp : codepoints(t.text)) {
      // cur must hold something before a flush, so a single character wider than the line is still
      // placed alone and the loop moves on.
      if (!cur.empty() && measure(cur + cp) > width) flush();
      cur += cp;
    }
  }
  out.push_back(rtrim(cur));
}

// When the wrapped lines from `first` on end in a CJK piece of at most
// kWidowChars characters, it joins the line before (to be condensed).
void keepWidow(std::vector<std::string>& lines, std::size_t first, float width,
               const std::function<float(const std::string&)>& measure) {
  if (lines.size() < first + 2) return;
  const std::string& last = lines.back();
  const std::string& before = lines[lines.size() - 2];
  const std::vector<std::string> tail = codepoints(last), head = codepoints(before);
  if (tail.empty() || tail.size() > kWidowChars || head.empty()) return;
  auto cjk = [](const std::string& cp) { return breaksAnywhere(decodeAt(cp, 0, cp.size())); };
  if (!cjk(tail.front()) || !cjk(head.back())) return;
  const std::string joined = before + last;
  if (measure(joined) > width * kMaxCondense) return;
  lines.pop_back();
  lines.back() = joined;
}

}  // namespace

bool breaksAnywhere(char32_t c) {
  return (c >= 0x2E80 && c <= 0x2FDF) ||  // radicals
         (c >= 0x3000 && c <= 0x303F) ||  // CJK punctuation
         (c >= 0x3040 && c <= 0x30FF) ||  // kana
         (c >= 0x3100 && c <= 0x31FF) ||  // bopomofo, kana extensions
         (c >= 0x3400 && c <= 0x4DBF) ||  // extension A
         (c >= 0x4E00 && c <= 0x9FFF) ||  // unified ideographs
         (c >= 0xAC00 && c <= 0xD7AF) ||  // hangul
         (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
         (c >= 0xFE30 && c <= 0xFE4F) ||  // compatibility forms
         (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms and punctuation
         (c >= 0x20000 && c <= 0x3FFFF);  // supplementary ideographs
}

std::vector<std::string> wrapText(const std::string& text, float width,
                                  const std::function<float(const std::string&)>& measure) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (width > 0 && measure(line) > width) {
      const std::size_t first = out.size();
      wrapLine(line, width, measure, out);
      keepWidow(out, first, width, measure);
    } else {
      out.push_back(line);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

// The font names already logged as missing (render thread only).
std::set<std::string>& warnedFonts() {
  static std::set<std::string> warned;
  return warned;
}

// An absolute path is tried only as given. A relative "title" is tried as "title", "fonts/title",
// "title.ttf" and "fonts/title.ttf", the first existing file winning. After that come the default
// path and its copy in the resources; an empty result makes FontCache::open return null.
std::string resolveFontPath(const std::string& fontName) {
  std::set<std::string>& warned = warnedFonts();
  if (!fontName.empty() && !refuseNulName(fontName, "ttf")) {
    fs::path p(fontName);
    if (p.is_absolute()) {
      if (isFile(fontName)) return fontName;
    } else {
      FileUtils& files = FileUtils::instance();
      for (const std::string& name : {fontName, "fonts/" + fontName, fontName + ".ttf", "fonts/" + fontName + ".ttf"}) {
        std::string full = files.fullPathForFilename(name);
        if (isFile(full)) return full;
      }
    }
    if (warned.insert(fontName).second) log("ttf: no font file \"%s\"; using the default font", fontName.c_str());
  }
  if (isFile(TrueTypeLabel::kDefaultFontPath)) return TrueTypeLabel::kDefaultFontPath;
  // A copy of the default font in the resource tree.
  std::string copy = FileUtils::instance().fullPathForFilename("fonts/wqy-microhei.ttc");
  if (isFile(copy)) return copy;
  if (warned.insert("").second) log("ttf: the default font %s is missing", TrueTypeLabel::kDefaultFontPath);
  return "";
}

namespace {

// Open fonts by file and pixel size; they stay open until the process ends.
class FontCache {
 public:
  // Fonts are closed before TTF_Quit, since SDL_ttf must still be running to free them.
  ~FontCache() {
    for (auto& [key, font] : fonts_)
      if (font) TTF_CloseFont(font);
    if (started_) TTF_Quit();
  }
  TTF_Font* open(const std::string& path, int size) {
    if (path.empty() || initFailed_) return nullptr;
    if (!started_) {
      if (TTF_Init() != 0) {
        // A failed start is final: later calls return null at once instead of trying and logging
        // again.
        initFailed_ = true;
        log("ttf: cannot start SDL_ttf: %s", TTF_GetError());
        return nullptr;
      }
      started_ = true;
    }
    auto key = std::make_pair(path, size);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), size);
    if (!f) log("ttf: cannot open font %s at size %d: %s", path.c_str(), size, TTF_GetError());
    fonts_[key] = f;  // a failure is remembered too
    return f;
  }

 private:
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
  bool started_ = false, initFailed_ = false;
};

TTF_Font* openFont(const std::string& path, int size) {
  static FontCache cache;
  return cache.open(path, size);
}

struct Rendered {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  std::vector<std::string> lines;
};

// White text on transparent, laid out as the label says.
Rendered renderText(const std::string& text, const std::string& fontPath, float fontSize, Size dims, TextAlign align) {
  Rendered r;
  const int px = std::max(1, static_cast<int>(std::lround(fontSize)));
  TTF_Font* font = openFont(fontPath, px);
  auto measure = [font](const std::string& s) -> float {
    int w = 0, h = 0;
    if (!font || s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return static_cast<float>(w);
  };
  if (!text.empty()) r.lines = wrapText(text, dims.width, measure);
  const int skip = font ? TTF_FontLineSkip(font) : px;
  const int height = font ? TTF_FontHeight(font) : px;
  // Sizes in 64 bits: many lines of a big font pass int. The label's own
  // dimensions are at most kMaxSide already.
  int64_t textW = 0;
  for (const std::string& l : r.lines) textW = std::max(textW, static_cast<int64_t>(std::ceil(measure(l))));
  const int64_t textH = r.lines.empty() ? 0 : static_cast<int64_t>(r.lines.size() - 1) * skip + height;
  const int64_t wantW = dims.width > 0 ? static_cast<int64_t>(std::ceil(dims.width)) : textW;
  const int64_t wantH = dims.height > 0 ? static_cast<int64_t>(std::ceil(dims.height)) : textH;
  r.w = clampSide(wantW);
  r.h = clampSide(wantH);
  if (r.w != wantW || r.h != wantH)
    log("ttf: text \"%.24s\" needs %lld × %lld px; cut to %d × %d", text.c_str(), static_cast<long long>(wantW),
        static_cast<long long>(wantH), r.w, r.h);
  r.rgba.assign(static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h) * 4, 0);
  for (std::size_t i = 0; i < r.rgba.size(); i += 4) r.rgba[i] = r.rgba[i + 1] = r.rgba[i + 2] = 255;
  if (!font || r.w == 0 || r.h == 0) return r;

  const int64_t top = r.h > textH ? (r.h - textH) / 2 : 0;
  const SDL_Color white{255, 255, 255, 255};
  for (std::size_t i = 0; i < r.lines.size(); ++i) {
    const int64_t lineTop = top + static_cast<int64_t>(i) * skip;
    if (lineTop >= r.h) break;  // this line and the rest fall below the texture
    const std::string& line = r.lines[i];
    if (line.empty()) continue;
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, line.c_str(), white);
    if (!s) {
      log("ttf: cannot render \"%s\": %s", line.c_str(), TTF_GetError());
      continue;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) continue;
    // A line wider than a set width is condensed into it, not cut.
    const bool condense = dims.width > 0 && argb->w > r.w;
    const int lw = condense ? r.w : argb->w;
    int x0 = 0;
    if (align == TextAlign::Center) x0 = (r.w - lw) / 2;
    if (align == TextAlign::Right) x0 = r.w - lw;
    const int y0 = static_cast<int>(lineTop);
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
      const int ty = y0 + y;
      if (ty < 0 || ty >= r.h) continue;
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
      for (int x = 0; x < lw; ++x) {
        const int tx = x0 + x;
        if (tx < 0 || tx >= r.w) continue;
        uint8_t a = static_cast<uint8_t>(row[x] >> 24);
        if (condense) {  // the source columns that fall on this one, averaged
          const int from = x * argb->w / lw, to = std::max(from + 1, (x + 1) * argb->w / lw);
          unsigned sum = 0;
          for (int sx = from; sx < to; ++sx) sum += row[sx] >> 24;
          a = static_cast<uint8_t>(sum / static_cast<unsigned>(to - from));
        }
        uint8_t& dst =
            r.rgba[(static_cast<std::size_t>(ty) * static_cast<std::size_t>(r.w) + static_cast<std::size_t>(tx)) * 4 +
                   3];
        dst = std::max(dst, a);
      }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
  }
  return r;
}

}  // namespace
}  // namespace text

TrueTypeLabel* TrueTypeLabel::create(const std::string& text, const std::string& fontName, float fontSize) {
  return create(text, fontName, fontSize, Size(0, 0), TextAlign::Center);
}

TrueTypeLabel* TrueTypeLabel::create(const std::string& text, const std::string& fontName, float fontSize,
                                     Size dimensions, TextAlign align) {
  auto* label = new TrueTypeLabel();
  label->init(text, fontName, fontSize, dimensions, align);
  label->autorelease();
  return label;
}

bool TrueTypeLabel::init(const std::string& text, const std::string& fontName, float fontSize, Size dimensions,
                         TextAlign align) {
  text_ = text;
  fontPath_ = text::resolveFontPath(fontName);
  // Zero, negative and NaN sizes all fail the comparison and become 12 without a log line.
  fontSize_ = fontSize > 0 ? fontSize : 12;
  if (!(fontSize_ <= text::kMaxFontSize)) {  // infinity too
    log("ttf: font size %g is out of range; using 12", static_cast<double>(fontSize));
    fontSize_ = 12;
  }
  // Not a number or below 0: none; past the largest texture: the largest.
  auto side = [](float v) {
    if (!(v > 0)) return 0.0f;
    return std::min(v, static_cast<float>(text::kMaxSide));
  };
  dimensions_ = Size(side(dimensions.width), side(dimensions.height));
  // With 0.0f as its first argument std::max gives 0 for NaN and for negatives, which side also
  // turns into 0, so only a size cut to kMaxSide is logged.
  if (dimensions_.width != std::max(0.0f, dimensions.width) || dimensions_.height != std::max(0.0f, dimensions.height))
    log("ttf: label size %g × %g is out of range; using %g × %g", static_cast<double>(dimensions.width),
        static_cast<double>(dimensions.height), static_cast<double>(dimensions_.width),
        static_cast<double>(dimensions_.height));
  align_ = align;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  render();
  return true;
}

void TrueTypeLabel::setString(const std::string& text) {
  if (text == text_ && texture_) return;
  text_ = text;
  render();
}

void TrueTypeLabel::render() {
  text::Rendered r = text::renderText(text_, fontPath_, fontSize_, dimensions_, align_);
  lines_ = r.lines;
  Texture* t = Texture::createFromPixels(r.w, r.h, std::move(r.rgba), "ttf:" + text_);
  // Everything needed to draw the text again lives in the reloader itself,
  // so the texture can be rebuilt even when the label is gone.
  t->setReloader([text = text_, path = fontPath_, size = fontSize_, dims = dimensions_, align = align_](Texture& tex) {
    text::Rendered again = text::renderText(text, path, size, dims, align);
    tex.setPixels(again.w, again.h, std::move(again.rgba));
    return true;
  });
  setTexture(t);
  // w and h still hold the image size here: the move above took only the pixels.
  setTextureRect(Rect(0, 0, static_cast<float>(r.w), static_cast<float>(r.h)));
}

void TrueTypeLabel::forgetLoggedFonts() { text::warnedFonts().clear(); }

}  // namespace engine
