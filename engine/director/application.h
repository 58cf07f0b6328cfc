// The application object: the game derives from it and gets the life-cycle
// hooks. Exactly one exists.
#pragma once

namespace engine {

class Application {
 public:
  Application();
  virtual ~Application();
  static Application* instance();

  // Called first by run(); when it returns true, onLaunched follows.
  virtual bool onInstance() { return true; }
  virtual bool onLaunched() = 0;
  virtual void onBackground() {}
  virtual void onForeground() {}

  // Returns whether launching succeeded.
  bool run();
  bool hasLaunched() const { return launched_; }

 private:
  bool launched_ = false;
};

}  // namespace engine
