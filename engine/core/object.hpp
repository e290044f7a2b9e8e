#pragma once
// Base of everything a scene owns (objects and components), and `Ref<T>`: a weak reference that
// reads empty once its target is destroyed. Game code keeps `Ref`s to other scene objects so a
// destroyed target is a null check, never a dangling pointer.
//
//   Ref<GameObject> r = obj;   if (r) r->setActive(false);   r.get() -> nullptr once destroyed

#include <cassert>
#include <cstdint>
#include <utility>

namespace ef {

namespace detail {
// Outlives its object while Refs remain. Counted without atomics: objects, components and their
// Refs live on the game's thread only (the audio worker touches none).
struct Life {
  bool alive = true;
  uint32_t holds = 1;  // the object's own, and one per Ref
};
inline Life* hold(Life* l) {
  if (l) ++l->holds;
  return l;
}
void freeLife(Life* l);  // out of line: the last release is rare, the others stay inlined
inline void release(Life* l) {
  if (l && --l->holds == 0) freeLife(l);
}
}  // namespace detail

class Object {
 public:
  Object() : life_(new detail::Life) {}
  virtual ~Object() {
    life_->alive = false;
    detail::release(life_);
  }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // True until the object has really been destroyed (at the end of the frame of its destroy).
  bool alive() const { return life_->alive; }
  // True from the destroy call on (the object still exists until the end of the frame).
  bool destroying() const { return destroying_; }

  detail::Life* life() const { return life_; }

 protected:
  void markDead() { life_->alive = false; }
  bool destroying_ = false;
  friend class World;
  friend class Scene;
  friend class GameObject;

 private:
  detail::Life* life_;
};

template <class T>
class Ref {
 public:
  using element_type = T;
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { reset(p); }
  Ref(const Ref& o) : ptr_(o.ptr_), life_(detail::hold(o.life_)) {}
  Ref(Ref&& o) noexcept : ptr_(std::exchange(o.ptr_, nullptr)), life_(std::exchange(o.life_, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {
    reset(other.get());
  }
  Ref& operator=(const Ref& o) {
    if (this != &o) {
      detail::Life* l = detail::hold(o.life_);
      detail::release(life_);
      ptr_ = o.ptr_;
      life_ = l;
    }
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    if (this != &o) {
      detail::release(life_);
      ptr_ = std::exchange(o.ptr_, nullptr);
      life_ = std::exchange(o.life_, nullptr);
    }
    return *this;
  }
  ~Ref() { detail::release(life_); }

  void reset(T* p = nullptr) {
    detail::Life* l = p ? detail::hold(static_cast<const Object*>(p)->life()) : nullptr;
    detail::release(life_);
    ptr_ = p;
    life_ = l;
  }
  [[nodiscard]] T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
  T* operator->() const {
    T* p = get();
    assert(p && "Ref used after its target was destroyed (or never set)");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  T* ptr_ = nullptr;
  detail::Life* life_ = nullptr;
};

}  // namespace ef
