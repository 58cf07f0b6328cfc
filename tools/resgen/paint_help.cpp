// The help pages. What they say comes from the game itself: the weapon
// tables, the prop and lesson texts of Global, the wave tables (which level
// first sends each monster kind); the pictures on them are the same ones
// the battle shows, drawn by the painters of their own styles.
#include "tools/resgen/paint_help.h"

#include <cctype>
#include <cstdlib>
#include <memory>
#include <vector>

#include "battle/Enemy.h"
#include "battle/WaveTables.h"
#include "framework/GameConstants.h"
#include "state/Global.h"
#include "state/Records.h"
#include "state/Weapon.h"

using quvora::bossTypeTable;
using quvora::Entry;
using quvora::Global;
using quvora::kPropKinds;
using quvora::kWeaponCount;
using quvora::lastLevelMonsterTypes;
using quvora::levelMonsterTypes;
using quvora::monsterSheetCell;
using quvora::Weapon;
using quvora::weaponDamageTable;
using quvora::weaponPriceTable;
using quvora::weaponUnlockLevelTable;

namespace resgen::paint {

namespace {

const Rgba kPaper(252, 244, 220, 255);
const Rgba kEdge(200, 170, 120, 255);
const Rgba kBrown(92, 52, 24, 255);
const Rgba kText(50, 36, 30, 255);
const Rgba kGold(214, 150, 20, 255);
const Rgba kRed(200, 50, 40, 255);

// A malloc'd game text as a string, its line breaks dropped: the help
// pages wrap their own lines.
std::string gameText(char* text) {
  std::string s = text ? text : "";
  std::free(text);
  std::string out;
  for (char ch : s)
    if (ch != '\n') out += ch;
  return out;
}

// The pieces a line may break between: single characters, and runs of
// Latin letters and digits ("BOSS", "600") kept whole.
std::vector<std::string> breakPieces(const std::string& s) {
  std::vector<std::string> out;
  auto latin = [](unsigned char b) { return std::isalnum(b) != 0; };
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
    if (latin(b))
      while (i + n < s.size() && latin(static_cast<unsigned char>(s[i + n]))) ++n;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// One line of text with its left edge at box.x, centred in the box's
// height (a closing mark may hang past the box's right edge).
void leftLine(Ctx& x, const std::string& s, Box box, int px, Rgba colour) {
  x.text.drawCentred(x.c, s, {box.x, box.y, x.text.measure(s, px).first + 2, box.h}, px, colour);
}

// Text wrapped at characters (and never before a closing mark) to the box's
// width, line by line from its top; returns the y under the last line.
int paragraph(Ctx& x, const std::string& s, Box box, int px, Rgba colour) {
  const int lineH = px + px / 3;
  std::string line;
  int y = box.y;
  auto flush = [&] {
    if (!line.empty()) leftLine(x, line, {box.x, y, box.w, lineH}, px, colour);
    y += lineH;
    line.clear();
  };
  for (const std::string& ch : breakPieces(s)) {
    bool closing = ch == "，" || ch == "。" || ch == "！" || ch == "：" || ch == "）" || ch == "、";
    if (!line.empty() && !closing && x.text.measure(line + ch, px).first > box.w) flush();
    line += ch;
  }
  flush();
  return y;
}

// The page itself: a paper card with a title band.
void sheet(Ctx& x, const std::string& title, Rgba band) {
  Canvas& c = x.c;
  c.fillRoundRect(x.all(), 14, kEdge);
  c.fillRoundRect(x.all().inset(3), 12, kPaper);
  if (title.empty()) return;
  Box bar{10, 8, x.w - 20, 34};
  c.fillRoundRect(bar, 10, darker(band, 0.6f));
  c.fillRoundRect(bar.inset(2), 8, band);
  x.text.drawCentred(c, title, bar, 22, kWhite, 2, darker(band, 0.4f));
}

// A picture of another style, as the battle shows it, at the given cell size.
Image picture(Ctx& x, const char* style, int cols, int rows, int cellW, int cellH, int index,
              const std::string& caption = {}) {
  Entry e;
  e.kind = Kind::Grid;
  e.path = std::string("v3/help_") + style + ".png";
  e.style = style;
  e.cols = cols;
  e.rows = rows;
  e.width = cols * cellW;
  e.height = rows * cellH;
  std::string data;
  for (int k = 0; k < cols * rows; ++k) data += (k ? "|" : "") + (k == index ? caption : std::string());
  e.data = data;
  Image cell(cellW, cellH);
  paintCell(e, index, cell, x.text);
  return cell;
}

void monsterAt(Ctx& x, int kind, bool boss, int cx, int bottom, int size) {
  Image m = picture(x, boss ? "boss" : "monster", 6, boss ? 4 : 12, size, size, monsterSheetCell(kind, boss));
  drawImage(x.c, m, cx - size / 2, bottom - size);
}

void propAt(Ctx& x, int kind, int cx, int cy, int size) {
  Image p = picture(x, "propicon", 1, 1, size, size, 0, gameText(Global::getPropName(kind)));
  drawImage(x.c, p, cx - size / 2, cy - size / 2);
}

// --- The introduction -------------------------------------------------------

void introGoal(Ctx& x) {
  sheet(x, "游戏目标", Rgba(90, 170, 70, 255));
  Canvas& c = x.c;
  // The way from a portal to the garden, a monster on it.
  Box ground{16, 50, x.w - 32, 110};
  c.fillRoundRect(ground, 10, Rgba(150, 205, 110, 255));
  for (int k = 0; k < 9; ++k) c.fillCircle(110.f + k * 26, 124, 4, Rgba(120, 90, 50, 200));
  c.fillEllipse(58, 118, 34, 38, Rgba(70, 40, 110, 255));
  c.fillEllipse(58, 118, 26, 30, Rgba(150, 90, 210, 255));
  c.fillEllipse(58, 118, 14, 17, Rgba(40, 20, 70, 255));
  monsterAt(x, 16, false, 190, 150, 76);
  monsterAt(x, 6, false, 290, 146, 64);
  c.fillRoundRect({330, 98, 106, 54}, 8, Rgba(130, 86, 46, 255));
  for (int k = 0; k < 3; ++k) drawVeg(c, static_cast<Veg>(k), 350.f + k * 33, 146, 42, 0, k == 1);
  x.text.drawCentred(c, "入口", {26, 56, 64, 20}, 15, kBrown);
  x.text.drawCentred(c, "菜园", {330, 56, 106, 20}, 15, kBrown);
  paragraph(x,
            "怪物从入口出来，沿着最短的路走向菜园偷蔬菜，偷到就扛回入口。每关有六波怪物，最后一波是大BOSS。守住菜园，"
            "打退所有怪物就过关！",
            {22, 170, x.w - 44, 110}, 18, kText);
}

void introTapAndRage(Ctx& x) {
  sheet(x, "点击和怒气", Rgba(230, 120, 50, 255));
  Canvas& c = x.c;
  const int half = x.w / 2;
  // Left: a tap on a monster.
  c.fillRoundRect({14, 48, half - 20, 100}, 10, Rgba(255, 226, 190, 255));
  monsterAt(x, 17, false, 86, 140, 80);
  c.star(120, 72, 22, 9, 8, 0.2f, Rgba(255, 230, 80, 255));
  Image hand = picture(x, "hand", 1, 1, 52, 66, 0);
  drawImage(c, hand, 124, 74);
  paragraph(x, gameText(Global::getGuidName(0)) + "每点一下就用手中的武器打一下。", {20, 156, half - 30, 120}, 17,
            kText);
  // Right: the rage gauge rising.
  c.fillRoundRect({half + 6, 48, half - 20, 100}, 10, Rgba(255, 214, 200, 255));
  Image bar = picture(x, "gauge", 1, 1, half - 60, 26, 0);
  drawImage(c, bar, half + 26, 84);
  c.fillRoundRect({half + 26 + (half - 60) * 2 / 3, 78, 4, 38}, 2, kBrown);
  x.text.drawCentred(c, "怒气", {half + 26, 54, half - 60, 22}, 17, kRed);
  x.text.drawCentred(c, "低  →  高", {half + 26, 116, half - 60, 22}, 15, kBrown);
  paragraph(x, gameText(Global::getGuidName(2)) + "每次攻击都会用掉怒气。", {half + 10, 156, half - 30, 120}, 17,
            kText);
}

void introVegetables(Ctx& x) {
  sheet(x, "保护蔬菜", Rgba(60, 160, 200, 255));
  Canvas& c = x.c;
  for (int k = 0; k < 3; ++k) {
    float cx = 90.f + k * 140;
    c.fillEllipse(cx, 132, 58, 16, Rgba(110, 72, 40, 255));
    c.fillEllipse(cx, 130, 54, 13, Rgba(150, 100, 56, 255));
    for (int v = 0; v < 2; ++v) drawVeg(c, static_cast<Veg>((k * 2 + v) % 9), cx - 20 + v * 40, 134, 58, 0, v == 0);
  }
  for (int k = 0; k < 3; ++k) c.star(180.f + k * 50, 166, 20, 8, 5, 0, Rgba(255, 200, 30, 255));
  paragraph(x, "怪物会把蔬菜偷走。剩下的蔬菜越多，过关时得到的星星越多：一个蔬菜也不被偷走可以获得三颗金星哦！",
            {22, 194, x.w - 44, 90}, 18, kText);
}

// --- The props ----------------------------------------------------------------

// What each prop kind does, in the kinds' order (trap ... lightning).
const char* const kPropEffects[kPropKinds] = {
    "放在路上，踩中的怪物会被困住一会儿。", "放在路上，刺伤走过的怪物，刺过几次后消失。",
    "放在路上，踩中的怪物被炸掉很多血。",   "挡住一格路，怪物要绕远路，但不能把路全堵死。",
    "马上把怒气补满，攻击力提到最高。",     "冻住场上所有的怪物，让他们停下一会儿。",
    "火球从天而降，伤害分给场上所有怪物。", "雷电劈下，伤害分给场上所有怪物，比火雨更强。",
};

void props(Ctx& x, int first, const std::string& title) {
  sheet(x, title, Rgba(150, 100, 200, 255));
  const int rowH = 58;
  for (int k = 0; k < 4; ++k) {
    int kind = first + k, top = 46 + k * rowH;
    if (k % 2) x.c.fillRoundRect({10, top, x.w - 20, rowH - 2}, 8, Rgba(244, 232, 200, 255));
    propAt(x, kind, 44, top + rowH / 2 - 1, 54);
    leftLine(x, gameText(Global::getPropName(kind)), {82, top + 2, 120, 24}, 19, kBrown);
    paragraph(x, kPropEffects[kind], {82, top + 28, x.w - 100, 30}, 16, kText);
  }
}

// --- The weapons ----------------------------------------------------------------

// Page k (1..11) stands beside the icon of weapon k - 1.
void weapon(Ctx& x, int id) {
  Canvas& c = x.c;
  // The page's top rows fall outside the carousel's window: the card starts below them.
  Box card{2, 12, x.w - 4, x.h - 16};
  c.fillRoundRect(card, 12, kEdge);
  c.fillRoundRect(card.inset(3), 10, kPaper);
  Box name{card.x + 8, card.y + 8, card.w - 16, 32};
  c.fillRoundRect(name, 8, Rgba(230, 120, 50, 255));
  x.text.drawCentred(c, gameText(Weapon::getName(id)), name, 21, kWhite, 2, Rgba(120, 50, 20, 255));
  struct Row {
    const char* label;
    std::string value;
    Rgba colour;
  };
  const int price = weaponPriceTable[id], level = weaponUnlockLevelTable[id];
  const Row rows[] = {
      {"伤害", std::to_string(weaponDamageTable[id]), kRed},
      {"价格", price > 0 ? std::to_string(price) + "金币" : "免费", kGold},
      {"解锁", level > 0 ? "通过第" + std::to_string(level) + "关" : "一开始就有", Rgba(40, 120, 60, 255)},
  };
  int y = name.y + name.h + 8;
  for (const Row& r : rows) {
    x.text.drawCentred(c, r.label, {card.x + 8, y, card.w - 16, 18}, 15, kBrown);
    x.text.drawCentred(c, r.value, {card.x + 8, y + 18, card.w - 16, 26}, 21, r.colour);
    y += 46;
  }
}

// --- The monsters ---------------------------------------------------------------

// The first story level that sends each monster kind (0: none), and each boss kind.
std::vector<int> firstLevels(bool boss) {
  std::vector<int> first(boss ? 8 : 24, 0);
  auto note = [&](int kind1, int level) {
    int k = kind1 - 1;
    if (k >= 0 && k < static_cast<int>(first.size()) && first[static_cast<std::size_t>(k)] == 0)
      first[static_cast<std::size_t>(k)] = level;
  };
  for (int level = 1; level <= quvora::kStoryLevels; ++level) {
    if (boss) {
      note(bossTypeTable[level - 1], level);
    } else if (level < 32) {
      for (int t : levelMonsterTypes[level - 1]) note(t, level);
    } else {
      for (int t : lastLevelMonsterTypes) note(t, level);
    }
  }
  return first;
}

void monsters(Ctx& x) {
  sheet(x, "怪物", Rgba(200, 70, 70, 255));
  const int cols = 8, cellW = (x.w - 16) / cols;
  auto label = [](int level) { return level > 0 ? "第" + std::to_string(level) + "关" : std::string("无尽"); };
  std::vector<int> first = firstLevels(false);
  for (int k = 0; k < 24; ++k) {
    int cx = 8 + (k % cols) * cellW + cellW / 2, top = 44 + (k / cols) * 58;
    monsterAt(x, k, false, cx, top + 44, 46);
    x.text.drawCentred(x.c, label(first[static_cast<std::size_t>(k)]), {cx - cellW / 2, top + 43, cellW, 14}, 12,
                       kText);
  }
  std::vector<int> bosses = firstLevels(true);
  int top = 44 + 3 * 58;
  x.c.fillRoundRect({8, top, x.w - 16, 64}, 8, Rgba(250, 220, 200, 255));
  for (int k = 0; k < 8; ++k) {
    int cx = 8 + k * cellW + cellW / 2;
    monsterAt(x, k, true, cx, top + 50, 50);
    x.text.drawCentred(x.c, "BOSS " + label(bosses[static_cast<std::size_t>(k)]), {cx - cellW / 2, top + 49, cellW, 14},
                       11, kRed);
  }
}

}  // namespace

bool isHelpPageName(const std::string& name) {
  return name.rfind("help_", 0) == 0 && name != "help_bg" && name != "help_btn";
}

bool helpPage(Ctx& x) {
  const std::string name = x.shortName();
  if (!isHelpPageName(name)) return false;
  if (name == "help_intro1") {
    introGoal(x);
  } else if (name == "help_intro2") {
    introTapAndRage(x);
  } else if (name == "help_intro3") {
    introVegetables(x);
  } else if (name == "help_prop1") {
    props(x, 0, "道具：放在格子上");
  } else if (name == "help_prop2") {
    props(x, 4, "道具：点击就生效");
  } else if (name == "help_monster") {
    monsters(x);
  } else {
    int k = std::atoi(name.c_str() + 5);
    if (k < 1 || k > kWeaponCount) return false;
    weapon(x, k - 1);
  }
  return true;
}

}  // namespace resgen::paint
