#pragma once
// Singleton<T>: the base of a scene singleton component. The engine publishes it in its world
// when it wakes and forgets it when it is destroyed; the game reaches it as T::Static.
//
//   class StoneMaker : public ef::Singleton<StoneMaker> { ... };
//   if (StoneMaker::Static) StoneMaker::Static->Enabled = false;

#include "engine/core/component.hpp"
#include "engine/core/instances.hpp"

namespace ef {

template <class T, class Base = Component>
class Singleton : public Base {
 public:
  static constexpr InstanceOf<T> Static{};

 protected:
  void publishInstance(Instances& registry, bool on) override {
    if (on)
      registry.publish(static_cast<T*>(this));
    else
      registry.forget(static_cast<const T*>(this));
  }
};

}  // namespace ef
