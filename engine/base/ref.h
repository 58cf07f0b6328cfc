// Reference counting: every engine object (nodes, actions, textures, records
// of the game) derives from Ref. A new object starts with one reference owned
// by its creator; autorelease() hands that reference to the frame's pool,
// which drops it once per frame after drawing.
#pragma once

#include <atomic>
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

class Ref {
 public:
  Ref() = default;
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  virtual ~Ref();

  void retain() {
    if (renderThreadOnly_)
      refs_.store(refs_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    else
      refs_.fetch_add(1, std::memory_order_relaxed);
  }
  // Destroys the object through its virtual destructor when the last
  // reference goes, at once.
  void release();
  // Queues one release for the next drain of the current pool. Render
  // thread only.
  Ref* autorelease();
  unsigned retainCount() const { return refs_.load(std::memory_order_relaxed); }

 protected:
  // For kinds that never leave the render thread (nodes, actions, textures):
  // their counts change without the locked instructions that objects
  // crossing threads need (requests and replies of the online client).
  // Called from the constructor.
  void keepOnRenderThread() { renderThreadOnly_ = true; }

 private:
  std::atomic<unsigned> refs_{1};
  bool renderThreadOnly_ = false;
};

// Strong pointer: retains what it holds.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(std::nullptr_t) {}
  RefPtr(T* p) : p_(p) {
    if (p_) p_->retain();
  }
  RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
  RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
  ~RefPtr() { reset(); }

  RefPtr& operator=(const RefPtr& o) {
    RefPtr(o).swap(*this);
    return *this;
  }
  RefPtr& operator=(RefPtr&& o) noexcept {
    RefPtr(std::move(o)).swap(*this);
    return *this;
  }
  RefPtr& operator=(T* p) {
    RefPtr(p).swap(*this);
    return *this;
  }

  // Takes over a reference the caller already owns (no retain).
  static RefPtr adopt(T* p) {
    RefPtr r;
    r.p_ = p;
    return r;
  }

  void reset() {
    if (T* p = std::exchange(p_, nullptr)) p->release();
  }
  void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  operator T*() const { return p_; }

 private:
  T* p_ = nullptr;
};

// The pool of pending releases, drained by the director once per frame.
class AutoreleasePool {
 public:
  static AutoreleasePool& current();

  void add(Ref* obj) { pending_.push_back(obj); }
  // One release per autorelease() since the last drain. Objects released
  // while draining may autorelease others; those wait for the next drain.
  void drain();
  std::size_t size() const { return pending_.size(); }

 private:
  std::vector<Ref*> pending_;
};

// Keeps obj alive until the pool's next drain: for a callback that may let
// go of the last reference to the object it runs on.
inline void holdUntilFrameEnd(Ref* obj) {
  obj->retain();
  obj->autorelease();
}

// Allocates a T, hands the creator's reference to the pool, returns it.
template <class T, class... Args>
T* makeAutoreleased(Args&&... args) {
  T* obj = new T(std::forward<Args>(args)...);
  obj->autorelease();
  return obj;
}

// Runs obj->init(args...); on success returns obj autoreleased, otherwise
// deletes it and returns null. The two-phase construction every factory uses.
template <class T, class... Args>
T* createWithInit(T* obj, Args&&... args) {
  if (obj && obj->init(std::forward<Args>(args)...)) {
    obj->autorelease();
    return obj;
  }
  delete obj;
  return nullptr;
}

// An array that retains its elements.
template <class T>
class RefArray {
 public:
  using Storage = std::vector<RefPtr<T>>;

  std::size_t count() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  T* at(std::size_t i) const { return items_[i].get(); }
  T* operator[](std::size_t i) const { return items_[i].get(); }
  T* last() const { return items_.empty() ? nullptr : items_.back().get(); }

  void append(T* obj) { items_.emplace_back(obj); }
  void insert(std::size_t i, T* obj) { items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(i), RefPtr<T>(obj)); }
  // Removes the first occurrence; absent objects are ignored.
  void remove(T* obj) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      if (it->get() == obj) {
        RefPtr<T> keep = std::move(*it);  // released after the erase
        items_.erase(it);
        return;
      }
    }
  }
  void removeAt(std::size_t i) {
    RefPtr<T> keep = std::move(items_[i]);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  void removeAll() {
    Storage old;
    old.swap(items_);
  }
  long indexOf(const T* obj) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i].get() == obj) return static_cast<long>(i);
    return -1;
  }
  bool contains(const T* obj) const { return indexOf(obj) >= 0; }

  typename Storage::const_iterator begin() const { return items_.begin(); }
  typename Storage::const_iterator end() const { return items_.end(); }

 private:
  Storage items_;
};

}  // namespace engine
