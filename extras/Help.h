// The help screen: four tabs (introduction, props, weapons, monsters), each a
// horizontal wrap-around carousel of help pictures, one page at a time, and a
// back button. It covers the main menu (opener code 2) without a dim layer
// and without sliding. Its own touch stays off: it takes taps through its
// menu (tag 100) and drags through the carousel (tag 200).
#pragma once

#include "framework/qvLayer.h"
#include "widgets/ScrollView.h"

namespace quvora {

// A help page: plays the scroll sound at the first move of each drag.
class ScrollViewMarkH : public ScrollViewElement {
 public:
  void playerEffect() override;
};

class Help : public quvora::qvLayer {
 public:
  static constexpr int kTagMenu = 100;
  static constexpr int kTagCarousel = 200;
  static constexpr int kTagBack = 0;  // tabs are 1..4
  static constexpr int kTabCount = 4;
  static constexpr int kWeaponPages = 11;

  static Help* create();
  ~Help() override;
  bool init() override;

  // The menu: back and the four tabs with `tab` highlighted.
  void drawBtn(int tab);
  void setPage(int tab);
  // A new carousel with the pages of `tab` in place of the old one.
  void drawElement(int tab);
  void menuCallback(engine::Ref* sender);

  // The cell of "weapon1.png" under weapon help page k (1..11).
  static int weaponIconCell(int page);
  // How many pages a tab has (0 for no tab).
  static int pageCount(int tab);

  int currentPage = 0;
  ScrollView* scrollView = nullptr;  // a child; null before the first tab
};

}  // namespace quvora
