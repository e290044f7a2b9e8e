#pragma once
// Component: a piece of behaviour attached to a GameObject.
//
// Lifecycle, in order: wake (once, the first time its object is active in a live scene),
// onEnable, start (once, before its first update), then each frame fixedStep (per physics
// step), update, afterMotion; onDisable when it or its object is switched off; onDestroy when
// it is removed. Physics and pointer events arrive through the other hooks.
//
//   gameObject(), transform(), world()
//   enabled() / setEnabled(b) / liveAndEnabled()
//   startRoutine(r) / stopRoutine(id) / stopAllRoutines()
//   callLater(name, delay, fn) / repeatCall(name, delay, rate, fn) / cancelCall(name) /
//   callPending(name): delayed calls by name, in game time
//   operations() / invokeOperation(name, arg): named operations (see operations.hpp)
//   fields(): named fields scripts can read (see fields.hpp)

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/core_fwd.hpp"
#include "engine/core/hooks.hpp"
#include "engine/core/object.hpp"
#include "engine/core/operations.hpp"
#include "engine/core/routine.hpp"

namespace ef {

class Collider;
struct Contact;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  World& world() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool hasTag(std::string_view t) const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool liveAndEnabled() const;

  // (Defined with GameObject: include engine/core/game_object.hpp to use it.)
  template <class T>
  T* getComponent() const;

  // Routines and delayed calls (owned by the world's scheduler, tied to this component).
  RoutineId startRoutine(Routine routine);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();
  void callLater(std::string name, float delay, std::function<void()> fn);
  void repeatCall(std::string name, float delay, float rate, std::function<void()> fn);
  void cancelCall(std::string_view name = {});
  [[nodiscard]] bool callPending(std::string_view name = {}) const;

  // Bits a module gives its own component types, so that a walk over many objects can pick them
  // out without a cast (the UI finds its graphics, groups and canvases this way every frame).
  [[nodiscard]] virtual unsigned kindBits() const { return 0; }
  // kindBits(), read once when the component joined its object (walks ask it of every element).
  [[nodiscard]] unsigned kinds() const { return kinds_; }

  // Named operations (buttons and scenario scripts reach a component through these).
  virtual const OperationTable* operations() const { return nullptr; }
  // Runs the named operation; false when this component has none of that name.
  bool invokeOperation(std::string_view op, std::string_view arg = {});
  // Named fields that scenario scripts read (engine/core/fields.hpp); none by default.
  virtual const FieldTable* fields() const { return nullptr; }

  // ---- hooks (called by the engine) ----
  virtual void wake() {}
  virtual void onEnable() {}
  virtual void start() {}
  // The world's frame walks call these only on components whose type overrides them (known
  // when the component is added): most components override none of them.
  virtual void fixedStep() {}
  virtual void update() {}
  virtual void afterMotion() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}

  // Physics events after each step; `other` is the collider met.
  virtual void onTriggerBegin(Collider& /*other*/) {}
  virtual void onTriggerEnd(Collider& /*other*/) {}
  virtual void onContactEnter(const Contact& /*c*/) {}
  // Heard every step of a resting contact, by components whose type overrides it.
  virtual void onContactStay(const Contact& /*c*/) {}
  [[nodiscard]] bool hearsContactStay() const { return !(idleHooks_ & hooks::kContactStay); }
  virtual void onContactExit(const Contact& /*c*/) {}

  // Pointer on this object's collider: press, every frame while held, release (wherever).
  virtual void onPointerDown() {}
  virtual void onPointerDrag() {}
  virtual void onPointerUp() {}
  // Pointer entering / leaving a UI element of this object.
  virtual void onPointerEnter() {}
  virtual void onPointerExit() {}

  // Whether the start hook has run (so the frame hooks may), and whether the wake hook has.
  bool started() const { return started_; }
  bool awoken() const { return awoken_; }

 protected:
  // Scene singletons (engine/core/singleton.hpp) enter their world's registry here: the engine
  // calls it just before the wake hook (on) and just after the destroy hook (off).
  virtual void publishInstance(Instances& /*registry*/, bool /*on*/) {}

 private:
  friend class GameObject;
  friend class World;

  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableHookActive_ = false;  // onEnable ran and onDisable has not yet
  bool startQueued_ = false;
  unsigned char idleHooks_ = 0;  // hooks::defaultsOf<T>() of the component's type
  unsigned kinds_ = 0;
};

}  // namespace ef
