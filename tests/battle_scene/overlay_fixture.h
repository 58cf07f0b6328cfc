// The battle with its covers: the message-box fixture's battle screen, the
// battle's sprite frames, and stand-ins for the shared mall and sound panels
// that give control back as the real ones do.
#pragma once

#include <memory>
#include <string>

#include "battle_scene/GameMenu.h"
#include "battle_scene/GameSOfFScene.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/formats/image.h"
#include "engine/sdl/sdl_render_backend.h"
#include "framework/qvMenu.h"
#include "framework/qvMenuHost.h"
#include "tests/state/tip_fixture.h"
#include "tests/support/screen_capture.h"

namespace overlaytest {

// A shared panel: its menu is the child with tag 100.
class FakePanel : public quvora::qvLayer {
 public:
  static FakePanel* create(const std::string& name, int code) {
    auto* p = engine::createWithInit(new FakePanel());
    p->name = name;
    p->code = code;
    p->addChild(quvora::qvMenu::create(-128), 0, 100);
    return p;
  }
  engine::Layer* menu() { return dynamic_cast<engine::Layer*>(childWithTag(100)); }
  // The mall gives control back by the opener code, the sound panel to the
  // dialog it stands on.
  void close() {
    quvora::qvMenuHost* host = name == "Mall" ? quvora::qvMenuHost::forCode(quvora::game->screenId)
                                              : dynamic_cast<quvora::qvMenuHost*>(getParent());
    if (host) host->enableMenu();
    removeFromParent(true);
  }
  std::string name;
  int code = -1;
};

class OverlayTest : public tiptest::TipTest {
 protected:
  void SetUp() override {
    TipTest::SetUp();
    if (!tree.empty()) engine::SpriteFrameCache::instance().addList(quvora::viewImagePath("game_texturePack.plist"));
    global->initArrayInfo();
    for (const char* name : {"Mall", "Music"}) {
      const std::string n = name;
      quvora::qvScreens::install(n, [this, n](const quvora::ScreenArgs& a) -> engine::Node* {
        lastPanel = FakePanel::create(n, a.code);
        return lastPanel;
      });
    }
  }

  // The pause dialog as the pause button brings it: the battle stopped first.
  quvora::GameMenu* openDialog() {
    logic->stopBattle();
    quvora::game->battleStatus = 3;
    layer->switchScene();
    settle();
    return quvora::game->gameMenu;
  }
  // A result overlay over a battle on `level` that ended with `status`.
  quvora::GameSOfFScene* endBattle(int status) {
    logic->stopBattle();  // as the end of a battle stops it
    quvora::game->battleStatus = status;
    layer->switchScene();
    return quvora::game->resultLayer;
  }
  engine::Layer* menuOf(engine::Node* node, int tag) { return dynamic_cast<engine::Layer*>(node->childWithTag(tag)); }
  void pressTag(engine::Node* node, int tag) { press(button(node, tag)); }
  template <class T>
  bool shows() const {
    return dynamic_cast<T*>(stage->currentScene) != nullptr;
  }

  // Writes the frame as <build>/<name>.png (skipped without the resource
  // tree or a renderer), then hands `check` the capture that drew it.
  using Check = std::function<void(qvtest::ScreenCapture&)>;
  void screenshot(const std::string& name, const std::function<void()>& arrange, const Check& check) {
    qvtest::ScreenCapture capture(fx, !tree.empty());
    if (capture.missing()) GTEST_SKIP() << capture.missing();
    arrange();
    const engine::formats::Image frame = capture.grab();
    ASSERT_TRUE(frame.valid());
    EXPECT_TRUE(qvtest::ScreenCapture::write(frame, name + ".png"));
    check(capture);
  }

  FakePanel* lastPanel = nullptr;
};

}  // namespace overlaytest
