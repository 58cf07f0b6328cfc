#include "extras/Music.h"

#include "engine/platform/audio_engine.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/layer.h"
#include "extras/PanelSupport.h"
#include "framework/qvDevice.h"
#include "framework/qvMenu.h"
#include "state/Global.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

using engine::Vec2;

namespace {

constexpr const char* kMenuMusic = "tone/func.mp3";
constexpr const char* kButtonSound = "tone/btn.mp3";

// Any state but 0 counts as off (a stored value out of range included), so
// the icon always shows one of its two cells.
int cellOf(int state) { return state == 0 ? 0 : 1; }

// State and volume are written in two steps, each with its own flush, so the state is already
// flushed when the volume is set.
void store(const char* stateKey, int state, const char* volumeKey, float volume) {
  engine::SettingsStore& s = engine::SettingsStore::instance();
  s.setInt(stateKey, state);
  s.flush();
  s.setFloat(volumeKey, volume);
  s.flush();
}

}  // namespace

Music* Music::create() { return engine::createWithInit(new Music()); }

Music::~Music() {
  // "back.png" stays: the screens under the panel use it too.
  extras::releaseImages({"tipWindow.png", "music.png", "horn.png", "musicalNote.png"});
}

bool Music::init() {
  if (!quvora::qvLayer::init()) return false;
  const float H = extras::windowHeight();

  engine::Sprite* window = createViewImageSprite("tipWindow.png");
  window->setAnchorPoint(Vec2(0.5f, 0.5f));
  window->setPosition(Vec2(400, 240));
  addChild(window, 0);

  quvora::qvMenu* menu = quvora::qvMenu::create(-128);
  if (!menu) return false;
  addChild(menu, 0, kTagMenu);

  engine::Texture* rows = quvora::loadViewImage("music.png");
  const struct {
    int tag;
    float fromTop;
  } rowPlaces[] = {{kTagMusicRow, 175}, {kTagEffectRow, 255}};
  for (const auto& row : rowPlaces) {
    // The row's tag doubles as its cell in the 1 by 2 sheet, so renumbering the tags would also
    // change the pictures.
    engine::TwoImageMenuItem* item = createSheetMenuItem(this, &Music::menuCallback, row.tag, rows, 1, 2, row.tag);
    if (!item) continue;
    item->setAnchorPoint(Vec2(0, 0));
    // The anchor is the bottom left corner, so the height is taken off to measure from the top
    // edge. With a window of 480 and a row 60 high, the music row gets y = 480 - 60 - 175 = 245
    // and its top lies at 305, which is 175 below the top.
    item->setPosition(Vec2(260, H - item->getContentSize().height - row.fromTop));
    menu->addChild(item, 0);
  }
  if (engine::TwoImageMenuItem* back = extras::backButton(this, engine::menuSelector(&Music::menuCallback), 540, 110)) {
    // backButton hands the item out with tag 0, which is the music row's tag here; without the new
    // tag, back would toggle the music.
    back->setTag(kTagBack);
    menu->addChild(back, 0);
  }

  drawIcon(kTagMusicIcon);
  drawIcon(kTagEffectIcon);
  // Touch is registered before the opener has slid the panel in, so onTouchBegan has to turn early
  // taps away itself through iconsLive.
  enableTargetedTouch(kTouchPriority, true);
  return true;
}

// The icon is built anew from the state in Global, so a toggle must change the state before
// calling this. A tag other than the music icon's is drawn as the effect icon.
void Music::drawIcon(int tag) {
  const Global* g = Global::instance();
  const bool music = tag == kTagMusicIcon;
  if (childWithTag(tag)) removeChildWithTag(tag, true);
  engine::Sprite* icon =
      spriteOrPlaceholder(createGridCellSprite(quvora::loadViewImage(music ? "horn.png" : "musicalNote.png"), 2, 1,
                                               cellOf(music ? g->musicState : g->effectState)));
  icon->setAnchorPoint(Vec2(0, 0));
  icon->setPosition(Vec2(435, extras::windowHeight() - icon->getContentSize().height - (music ? 168 : 255)));
  addChild(icon, 0, tag);
}

// A nonzero state, an odd stored value such as 5 included, turns to 0 and starts the looping menu
// track, whichever screen opened the panel.
void Music::setMusic() {
  Global* g = Global::instance();
  engine::AudioEngine& audio = engine::AudioEngine::instance();
  if (g->musicState != 0) {
    g->musicState = 0;
    g->musicVolume = 1.0f;
    audio.playBackgroundMusic(kMenuMusic, true);
  } else {
    g->musicState = 1;
    g->musicVolume = 0.0f;
    audio.stopBackgroundMusic(false);
  }
  store("musicState", g->musicState, "musicVolume", g->musicVolume);
  drawIcon(kTagMusicIcon);
}

void Music::setEffect() {
  Global* g = Global::instance();
  if (g->effectState != 0) {
    g->effectState = 0;
    g->effectVolume = 1.0f;
  } else {
    g->effectState = 1;
    g->effectVolume = 0.0f;
  }
  // Effects are switched through their volume, unlike the music, which is started and stopped.
  engine::AudioEngine::instance().setEffectsVolume(g->effectVolume);
  store("effectState", g->effectState, "effectVolume", g->effectVolume);
  drawIcon(kTagEffectIcon);
}

bool Music::iconsLive() const {
  const auto* menu = dynamic_cast<const engine::Layer*>(childWithTag(kTagMenu));
  // A missing menu counts as not live. The check for running actions also refuses taps while an
  // action moves the panel itself.
  return !slidingOut_ && menu && menu->isTouchEnabled() && numberOfRunningActions() == 0;
}

bool Music::onTouchBegan(engine::Touch* touch) {
  if (!touch || !iconsLive()) return false;
  // The icons' boxes are in the panel's coordinates.
  const Vec2 p = toLocal(touch->getLocation());
  if (engine::Node* icon = childWithTag(kTagMusicIcon); icon && icon->boundingBox().containsPoint(p)) {
    setMusic();
    return true;
  }
  if (engine::Node* icon = childWithTag(kTagEffectIcon); icon && icon->boundingBox().containsPoint(p)) {
    setEffect();
    return true;
  }
  return false;
}

void Music::menuCallback(engine::Ref* sender) {
  // The click is requested before the toggle, so setEffect has not yet changed the volume at that
  // point. Taps on the icons do not pass here and make no click.
  engine::AudioEngine::instance().playEffect(kButtonSound);
  auto* item = dynamic_cast<engine::Node*>(sender);
  if (!item) return;
  switch (item->getTag()) {
    case kTagMusicRow:
      setMusic();
      break;
    case kTagEffectRow:
      setEffect();
      break;
    case kTagBack:
      // Nothing answers while the panel slides out: a second back or a late
      // toggle would act on a closing panel.
      slidingOut_ = true;
      extras::setMenuTouch(this, kTagMenu, false);
      setTouchEnabled(false);
      Global::moveObject(this, this, &Music::moveCallback, kSlideSeconds, Vec2(0, 0), Vec2(0, extras::windowHeight()));
      break;
    default:
      break;
  }
}

void Music::moveCallback(engine::Node*) {
  extras::setMenuTouch(this, kTagMenu, false);
  engine::Node* parent = getParent();
  // The battle's code 1 is answered by host 3, while code 2 is both opener and host and has a dim
  // layer to take away first. Another code enables no host, but the panel is still removed.
  switch (extras::openerCode()) {
    case kFromMainMenu:
      Global::removeMask(parent, 1000);
      extras::enableHost(kFromMainMenu, "music panel");
      break;
    case kFromPauseDialog:
      extras::enableHost(kPauseDialogHost, "music panel");
      break;
    default:
      break;
  }
  removeFromParent(true);
}

}  // namespace quvora
