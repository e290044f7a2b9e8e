#pragma once
// GameObject: a named, tagged scene object with a transform and components.
//
//   name()/setName, tag()/setTag/hasTag (default tag "Untagged")
//   switchedOn(), activeInScene(), setActive(b)
//   addComponent<T>(args...)     wakes and enables at once when the object is active and live
//   getComponent<T>()            first of type T on this object
//   findComponentBelow<T>()  first on this object or its active descendants
//   getComponents<T>(), getComponentsInChildren<T>(includeInactive)
//   removeComponent(c)           deferred to the end of the frame, like destroy
//
// Finding, spawning, destroying and keeping objects are the world's (world.hpp).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/hooks.hpp"
#include "engine/core/object.hpp"

namespace ef {

class GameObject : public Object {
 public:
  GameObject(World& world, std::string name);
  ~GameObject() override;

  World& world() const { return *world_; }
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string_view t) { tag_ = t; }
  bool hasTag(std::string_view t) const { return tag_ == t; }

  bool switchedOn() const { return switchedOn_; }
  bool activeInScene() const { return activeInScene_; }
  void setActive(bool active);

  Transform& transform() { return *transformAt_; }
  const Transform& transform() const { return *transformAt_; }

  // The scene this object belongs to (its id; the kept-objects scene for survivors).
  int sceneId() const { return sceneId_; }
  bool live() const { return live_; }

  template <class T, class... Args>
  T* addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    attach(std::move(c), hooks::defaultsOf<T>());
    return raw;
  }

  template <class T>
  T* getComponent() const {
    // The last few answers are kept by type until a component joins or leaves: game code asks
    // the same object for the same component every frame.
    const void* key = &lookupKey<T>;
    if (lookupsVersion_ != componentsVersion_) {
      lookupCount_ = 0;
      lookupsVersion_ = componentsVersion_;
    }
    for (uint32_t i = 0; i < lookupCount_ && i < kLookups; ++i)
      if (lookups_[i].key == key) return static_cast<T*>(lookups_[i].found);
    T* found = nullptr;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) {
        found = t;
        break;
      }
    lookups_[lookupCount_++ % kLookups] = {key, static_cast<void*>(found)};
    return found;
  }

  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }

  // This object first, then descendants depth first; inactive descendants are skipped unless
  // includeInactive is set.
  template <class T>
  T* findComponentBelow(bool includeInactive = false) const {
    if (auto* t = getComponent<T>()) return t;
    for (size_t i = 0, n = childObjectCount(); i < n; ++i) {
      GameObject& g = childObject(i);
      if (!includeInactive && !g.activeInScene()) continue;
      if (auto* t = g.findComponentBelow<T>(includeInactive)) return t;
    }
    return nullptr;
  }

  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive);
    return out;
  }

  // The nearest component of type T on this object or its ancestors.
  template <class T>
  T* findComponentAbove() const {
    for (const GameObject* g = this; g; g = g->parentObject())
      if (auto* c = g->getComponent<T>()) return c;
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Changes whenever a component joins or leaves: what a cached reading of the list is kept against.
  [[nodiscard]] uint32_t componentsVersion() const { return componentsVersion_; }
  // Deferred removal; returns false (and logs) when c is not on this object.
  bool removeComponent(Component* c);
  template <class T>
  bool removeComponent() {
    return removeComponent(getComponent<T>());
  }

 private:
  friend class World;
  friend class Transform;
  friend class Component;

  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (size_t i = 0, n = childObjectCount(); i < n; ++i) {
      GameObject& g = childObject(i);
      if (!includeInactive && !g.activeInScene()) continue;
      g.collectInChildren<T>(out, includeInactive);
    }
  }

  // The hierarchy, for the walks above (they need no Transform).
  [[nodiscard]] size_t childObjectCount() const;
  [[nodiscard]] GameObject& childObject(size_t i) const;
  [[nodiscard]] const GameObject* parentObject() const;

  void attach(std::unique_ptr<Component> c, unsigned char idleHooks);
  // Recomputes activeInScene for this subtree and runs enable/disable hooks as it changes.
  void refreshActive();
  void activate();    // became active in hierarchy
  void deactivate();  // stopped being active in hierarchy
  void goLive();      // the object's scene is running: wake and enable if active

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  // The transform lives in the object itself, as a member would, but its class is needed only
  // by game_object.cpp (which makes it there and checks that it fits): code that never touches a
  // transform does not depend on transform.hpp, nor rebuild when it changes.
  static constexpr size_t kTransformSize = 184;
  alignas(8) std::byte transform_[kTransformSize];
  Transform* transformAt_;  // made in transform_
  std::vector<std::unique_ptr<Component>> components_;
  uint32_t componentsVersion_ = 0;
  template <class T>
  static inline char lookupKey = 0;  // one address per type (writable, so never merged)
  struct Lookup {
    const void* key = nullptr;
    void* found = nullptr;
  };
  static constexpr uint32_t kLookups = 4;
  mutable Lookup lookups_[kLookups];
  mutable uint32_t lookupCount_ = 0;
  mutable uint32_t lookupsVersion_ = 0;
  bool switchedOn_ = true;
  bool activeInScene_ = true;
  bool live_ = false;
  int sceneId_ = 0;
};

template <class T>
T* Component::getComponent() const {
  return owner_->getComponent<T>();
}

}  // namespace ef
