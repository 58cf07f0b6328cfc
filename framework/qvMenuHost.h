// What a shared panel (mall, music settings, help, about, chart) needs of the
// screen that opened it: that screen's buttons go off while the panel is open
// and come back when it closes. Screens register under their opener code, the
// codes Game::screenId holds (0 season picker, 1 battle HUD, 2 main menu,
// 3 pause dialog, 4 result overlay, 5 level grid), so a panel in a folder
// beside or below the opener can give control back without including it.
#pragma once

#include <functional>
#include <utility>

namespace quvora {

class qvMenuHost {
 public:
  virtual ~qvMenuHost() = default;
  virtual void enableMenu() = 0;
  virtual void disEnableMenu() = 0;

  // The host registered under `code`, or null.
  static qvMenuHost* forCode(int code);
  static void setForCode(int code, qvMenuHost* host);
  // Clears the registration when it still names `host` (for destructors).
  static void unsetForCode(int code, const qvMenuHost* host);
};

// A screen's host under one code, kept as a member of the screen: it switches
// the screen's input through `switchInput` and takes its registration away
// when the screen goes.
class qvMenuHostSlot : public qvMenuHost {
 public:
  qvMenuHostSlot(int code, std::function<void(bool on)> switchInput)
      : code_(code), switchInput_(std::move(switchInput)) {}
  ~qvMenuHostSlot() override { unsetForCode(code_, this); }
  qvMenuHostSlot(const qvMenuHostSlot&) = delete;
  qvMenuHostSlot& operator=(const qvMenuHostSlot&) = delete;

  void install() { setForCode(code_, this); }
  void enableMenu() override { switchInput_(true); }
  void disEnableMenu() override { switchInput_(false); }

 private:
  int code_;
  std::function<void(bool on)> switchInput_;
};

}  // namespace quvora
