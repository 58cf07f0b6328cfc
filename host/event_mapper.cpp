#include "host/event_mapper.h"

namespace desktop {

void EventMapper::setWindowGeometry(int windowW, int windowH, int pixelW, int pixelH) {
  // A size of zero or less keeps the previous scale and avoids a division by zero. With an 800x480
  // window and a 1600x960 drawable both factors are 2, so a click at (100, 50) is reported at
  // (200, 100).
  if (windowW <= 0 || windowH <= 0 || pixelW <= 0 || pixelH <= 0) return;
  sx_ = static_cast<float>(pixelW) / static_cast<float>(windowW);
  sy_ = static_cast<float>(pixelH) / static_cast<float>(windowH);
  pixelW_ = static_cast<float>(pixelW);
  pixelH_ = static_cast<float>(pixelH);
}

void EventMapper::goBackground(bool always) {
  if (!drawn_ || (background_ && !always)) return;
  background_ = true;
  out_.background();
}

void EventMapper::goForeground(bool always) {
  if (!drawn_ || (!background_ && !always)) return;
  background_ = false;
  out_.foreground();
}

void EventMapper::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouseDown_) break;
      mouseDown_ = true;
      out_.touchBegan(0, px(static_cast<float>(e.button.x)), py(static_cast<float>(e.button.y)));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      out_.touchMoved(0, px(static_cast<float>(e.motion.x)), py(static_cast<float>(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
      mouseDown_ = false;
      out_.touchEnded(0, px(static_cast<float>(e.button.x)), py(static_cast<float>(e.button.y)));
      break;

    case SDL_FINGERDOWN: {
      if (fingers_.count(e.tfinger.fingerId)) break;
      const int id = nextFinger_++;
      fingers_[e.tfinger.fingerId] = id;
      out_.touchBegan(id, e.tfinger.x * pixelW_, e.tfinger.y * pixelH_);
      break;
    }
    case SDL_FINGERMOTION: {
      auto it = fingers_.find(e.tfinger.fingerId);
      if (it != fingers_.end()) out_.touchMoved(it->second, e.tfinger.x * pixelW_, e.tfinger.y * pixelH_);
      break;
    }
    case SDL_FINGERUP: {
      auto it = fingers_.find(e.tfinger.fingerId);
      if (it == fingers_.end()) break;
      const int id = it->second;
      fingers_.erase(it);
      if (fingers_.empty()) nextFinger_ = 1;
      out_.touchEnded(id, e.tfinger.x * pixelW_, e.tfinger.y * pixelH_);
      break;
    }

    case SDL_KEYDOWN:
      if (e.key.repeat) break;
      switch (e.key.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
          out_.key(engine::Key::Back);
          break;
        case SDLK_F1:
        case SDLK_MENU:
          out_.key(engine::Key::Menu);
          break;
        default:
          break;
      }
      break;

    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
          goBackground(false);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
          goForeground(false);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          out_.resized();
          break;
        case SDL_WINDOWEVENT_CLOSE:
          out_.closeRequested();
          break;
        default:
          break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      goBackground(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      goForeground(true);
      break;

    case SDL_RENDER_DEVICE_RESET:
    case SDL_RENDER_TARGETS_RESET:
      out_.rendererReset();
      break;

    case SDL_QUIT:
      out_.closeRequested();
      break;
    default:
      break;
  }
}

}  // namespace desktop
