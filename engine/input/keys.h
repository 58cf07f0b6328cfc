// The back and menu keys, delivered to every registered delegate in order
// of registration. Changes made during a delivery take effect afterwards.
#pragma once

#include <memory>
#include <vector>

#include "engine/base/ref.h"

namespace engine {

class KeyDelegate {
 public:
  virtual ~KeyDelegate() = default;
  // Return true when the key was handled.
  virtual bool onBackKey() = 0;
  virtual bool onMenuKey() = 0;
};

enum class Key { Back, Menu };

class KeyDispatcher {
 public:
  void addDelegate(KeyDelegate* delegate, Ref* owner);
  void removeDelegate(KeyDelegate* delegate);
  void removeAllDelegates() {
    for (auto& e : delegates_) e->removed = true;
    delegates_.clear();
  }
  bool hasDelegate(const KeyDelegate* delegate) const;
  std::size_t delegateCount() const;
  // Whether any delegate took the key.
  bool dispatch(Key key);

 private:
  struct Entry {
    KeyDelegate* delegate;
    Ref* owner;
    bool removed = false;
  };
  std::vector<std::shared_ptr<Entry>> delegates_;
};

}  // namespace engine
