/*
 * Carries an object's components through waking, enabling and disabling as the object goes live or
 * its place in the hierarchy switches on or off. An object is active when its own switch and its
 * parent's active state are both on, and a change passes down the tree. Hooks run game code that
 * may destroy components or switch the object again, so the walks use snapshots of Refs and test
 * the state again after a hook.
 */
#include "engine/core/game_object.hpp"

#include <algorithm>
#include <new>

#include "engine/core/component.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"

namespace ef {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {
  static_assert(sizeof(Transform) <= kTransformSize && alignof(Transform) <= 8,
                "GameObject keeps its Transform in place: make kTransformSize fit the class");
  transformAt_ = new (transform_) Transform(this);
}

// An object made by placement new is not destroyed by itself. This runs before the members go, so
// the components still exist while the transform is torn down.
GameObject::~GameObject() { transform().~Transform(); }

size_t GameObject::childObjectCount() const { return transform().children().size(); }
GameObject& GameObject::childObject(size_t i) const { return transform().children()[i]->gameObject(); }
const GameObject* GameObject::parentObject() const {
  const Transform* p = transform().parent();
  return p ? &p->gameObject() : nullptr;
}

void GameObject::setActive(bool active) {
  if (switchedOn_ == active) return;
  switchedOn_ = active;
  refreshActive();
}

void GameObject::refreshActive() {
  Transform* p = transform().parent();
  bool now = switchedOn_ && (!p || p->gameObject().activeInScene_);
  if (now != activeInScene_) {
    activeInScene_ = now;
    world_->runnersStale_ = true;
    // Before the object is live only the flag changes; goLive later runs the hooks for the state
    // it finds.
    if (live_) {
      if (now)
        activate();
      else
        deactivate();
    }
  }
  // Children follow; a snapshot, since hooks may reparent.
  std::vector<Transform*> kids = transform().children();
  for (Transform* k : kids) {
    GameObject& g = k->gameObject();
    bool childNow = g.switchedOn_ && activeInScene_;
    // A child that is switched off stays inactive whatever its parent does, so its subtree is left
    // alone.
    if (childNow != g.activeInScene_) g.refreshActive();
  }
}

void GameObject::activate() {
  std::vector<Ref<Component>> snap;
  snap.reserve(components_.size());
  for (auto& c : components_) snap.emplace_back(c.get());
  for (auto& r : snap) {
    Component* c = r.get();
    if (!c || c->destroying() || !activeInScene_) continue;
    if (!c->awoken_) {
      // Set before the hooks, so a nested activation from inside wake does not wake the component
      // twice.
      c->awoken_ = true;
      c->publishInstance(world_->instances(), true);
      c->wake();
      // wake may have destroyed the component, which empties r, or switched the object off; either
      // way c must not be enabled here.
      if (!r || !activeInScene_) continue;
    }
    if (c->enabled_ && !c->enableHookActive_) {
      c->enableHookActive_ = true;
      c->onEnable();
    }
    if (r && !c->started_ && c->enabled_) world_->queueStart(c);
  }
}

void GameObject::deactivate() {
  std::vector<Ref<Component>> snap;
  snap.reserve(components_.size());
  for (auto& c : components_) snap.emplace_back(c.get());
  for (auto& r : snap) {
    Component* c = r.get();
    if (!c) continue;
    // Pairs the hooks: onDisable runs only for a component whose onEnable was called.
    if (c->enableHookActive_) {
      c->enableHookActive_ = false;
      c->onDisable();
    }
  }
  // A switched-off object's routines end (its children's end through their own deactivate).
  world_->stopRoutines(*this);
}

void GameObject::goLive() {
  if (live_) return;
  // Set before activating, so a component added by one of these hooks is woken at once by attach.
  live_ = true;
  if (activeInScene_) activate();
}

void GameObject::attach(std::unique_ptr<Component> c, unsigned char idleHooks) {
  Component* raw = c.get();
  raw->owner_ = this;
  raw->idleHooks_ = idleHooks;
  raw->kinds_ = raw->kindBits();
  // Stored and registered before any hook runs, so wake can already find the component on its
  // object. The version change also discards cached getComponent answers, including a cached null.
  components_.push_back(std::move(c));
  ++componentsVersion_;
  world_->registerComponent(raw);
  if (live_ && activeInScene_) {
    raw->awoken_ = true;
    Ref<Component> r(raw);
    raw->publishInstance(world_->instances(), true);
    raw->wake();
    if (!r || raw->destroying()) return;
    if (raw->enabled_ && activeInScene_ && !raw->enableHookActive_) {
      raw->enableHookActive_ = true;
      raw->onEnable();
    }
    if (r && raw->enabled_) world_->queueStart(raw);
  }
}

bool GameObject::removeComponent(Component* c) {
  if (!c) {
    log::warn("CORE", "removeComponent on '", name_, "': no such component");
    return false;
  }
  // c is only compared by address here, so a component of another object is refused without being
  // touched.
  auto it = std::find_if(components_.begin(), components_.end(),
                         [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
  if (it == components_.end()) {
    log::warn("CORE", "removeComponent on '", name_, "': the component belongs to another object");
    return false;
  }
  world_->destroy(c);
  return true;
}

}  // namespace ef
