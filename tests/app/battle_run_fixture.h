// The real application started straight into a story battle (as
// `game --level N` starts it), for the runs that play a battle's rules
// against each other: the battle's logic, its prop bar, the newest screen of
// a kind and a menu item by tag.
#pragma once

#include <vector>

#include "app/entry.h"
#include "battle/GameLogic.h"
#include "engine/menu/menu.h"
#include "engine/menu/menu_item.h"
#include "engine/scene/layer.h"
#include "tests/app/app_run_fixture.h"
#include "tools/battlesim/AutoPlayer.h"

namespace qvtest {

class BattleRunFixture : public AppRunFixture {
 protected:
  // The mode (0 story, 1 endless) and the level or round the application
  // starts in; a derived fixture sets them in its constructor.
  int firstMode = 0;
  int firstLevel = 1;

  void SetUp() override {
    quvora::app::setFirstBattle(firstMode, firstLevel);
    AppRunFixture::SetUp();
  }
  void TearDown() override {
    AppRunFixture::TearDown();
    quvora::app::setFirstBattle(0, 0);
  }

  quvora::GameLogic* logic() const { return battlesim::battleLogic(); }
  engine::Layer* propBar() const {
    return dynamic_cast<engine::Layer*>(logic()->childWithTag(quvora::GameLogic::kTagPropBarMenu));
  }

  template <class T>
  T* newest() {
    std::vector<T*> found = all<T>(fx->scene());
    return found.empty() ? nullptr : found.back();
  }

  static engine::MenuItem* item(engine::Node* root, int tag) {
    if (!root) return nullptr;
    for (engine::Menu* menu : all<engine::Menu>(root))
      if (auto* i = dynamic_cast<engine::MenuItem*>(menu->childWithTag(tag))) return i;
    return nullptr;
  }
};

}  // namespace qvtest
