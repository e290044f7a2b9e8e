#pragma once
// Base of everything a scene owns (objects and components), and `Ref<T>`: a weak reference that
// reads empty once its target is destroyed. Game code keeps `Ref`s to other scene objects so a
// destroyed target is a null check, never a dangling pointer.
//
//   Ref<GameObject> r = obj;   if (r) r->setActive(false);   r.get() -> nullptr once destroyed

#include <cassert>
#include <memory>

namespace ef {

namespace detail {
struct Life {
  bool alive = true;
};
}  // namespace detail

class Object {
 public:
  Object() : life_(std::make_shared<detail::Life>()) {}
  virtual ~Object() { life_->alive = false; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // True until the object has really been destroyed (at the end of the frame of its destroy).
  bool alive() const { return life_->alive; }
  // True from the destroy call on (the object still exists until the end of the frame).
  bool destroying() const { return destroying_; }

  const std::shared_ptr<detail::Life>& life() const { return life_; }

 protected:
  void markDead() { life_->alive = false; }
  bool destroying_ = false;
  friend class World;
  friend class Scene;
  friend class GameObject;

 private:
  std::shared_ptr<detail::Life> life_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { reset(p); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {
    reset(other.get());
  }

  void reset(T* p = nullptr) {
    ptr_ = p;
    life_ = p ? static_cast<const Object*>(p)->life() : nullptr;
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
  std::shared_ptr<detail::Life> life_;
};

}  // namespace ef
