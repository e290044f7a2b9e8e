/*
 * Passes a component's requests on to its object and its world, and keeps the enable and disable
 * hooks paired when it is switched. The forwarding calls use owner_ unchecked, so they need a
 * component that is already attached; liveAndEnabled and setEnabled also cope without an owner.
 */
#include "engine/core/component.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace ef {

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }
const std::string& Component::name() const { return owner_->name(); }
const std::string& Component::tag() const { return owner_->tag(); }
bool Component::hasTag(std::string_view t) const { return owner_->hasTag(t); }

bool Component::liveAndEnabled() const { return enabled_ && owner_ && owner_->activeInScene() && owner_->live(); }

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (owner_) owner_->world().runnersStale_ = true;
  // The new flag is kept even when no hook may run now.
  if (!owner_ || !owner_->live() || !owner_->activeInScene() || destroying()) return;
  if (on) {
    if (!enableHookActive_) {
      // Set before the hook runs, so an onEnable that switches the component off again still gets
      // its onDisable.
      enableHookActive_ = true;
      onEnable();
    }
    // start runs once, so a component that has started is not queued again.
    if (!started_) world().queueStart(this);
  } else if (enableHookActive_) {
    enableHookActive_ = false;
    onDisable();
  }
}

bool Component::invokeOperation(std::string_view op, std::string_view arg) {
  const OperationTable* table = operations();
  // A missing table and an unknown name both end as false.
  const OperationTable::Entry* e = table ? table->find(op) : nullptr;
  if (!e) return false;
  e->fn(*this, arg);
  return true;
}

RoutineId Component::startRoutine(Routine routine) { return world().startRoutine(*this, std::move(routine)); }
void Component::stopRoutine(RoutineId id) { world().stopRoutine(id); }
void Component::stopAllRoutines() { world().stopRoutines(*this); }

void Component::callLater(std::string name, float delay, std::function<void()> fn) {
  // Rate 0 marks a single call; repeatCall passes its own rate through the same scheduler.
  world().callLater(*this, std::move(name), delay, 0, std::move(fn));
}
void Component::repeatCall(std::string name, float delay, float rate, std::function<void()> fn) {
  world().callLater(*this, std::move(name), delay, rate, std::move(fn));
}
void Component::cancelCall(std::string_view name) { world().cancelCall(*this, name); }
bool Component::callPending(std::string_view name) const { return world().callPending(*this, name); }

}  // namespace ef
