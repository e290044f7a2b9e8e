// The world's scheduler: routines (C++20 coroutines waiting on game time, real time, the next
// frame or the end of the frame) and delayed calls by name.
#include <algorithm>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/core/world_entries.hpp"

namespace ef {

// Runs the routine at once up to its first wait, before the id is returned, so a short routine may
// already be finished when the caller gets its id. An empty routine or an inactive or dying owner
// gives 0.
RoutineId World::startRoutine(Component& owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return 0;
  if (!owner.gameObject().activeInScene() || owner.destroying()) {
    log::warn("CORE", "startRoutine on inactive object '", owner.name(), "' ignored");
    h.destroy();
    return 0;
  }
  auto e = std::make_unique<RoutineEntry>();
  e->id = nextRoutineId_++;
  e->owner = Ref<Component>(&owner);
  e->ownerKey = &owner;
  e->ownerObject = &owner.gameObject();
  e->handle = h;
  // The entry lives on the heap, so this pointer holds even if the resumed routine starts others
  // and the list reallocates.
  RoutineEntry* raw = e.get();
  routines_.push_back(std::move(e));
  RoutineId id = raw->id;
  resumeRoutine(*raw);
  return id;
}

// While running is set, the stop methods only mark the entry dead. The coroutine frame is
// destroyed here once control is back, because a coroutine that is not suspended must not be
// destroyed.
void World::resumeRoutine(RoutineEntry& e) {
  e.running = true;
  e.handle.resume();
  e.running = false;
  if (e.dead || e.handle.done()) {
    e.handle.destroy();
    e.handle = {};
    e.dead = true;
    return;
  }
  e.wait = std::move(e.handle.promise().wait);
  e.handle.promise().wait = {};
  switch (e.wait.kind) {
    // The deadline counts from the clock at the moment of suspension: a 4 s wait begun at 10 s is
    // due at 14 s.
    case WaitKind::GameTime: e.deadline = time_.time_ + e.wait.seconds; break;
    case WaitKind::RealTime: e.deadline = time_.realTime_ + e.wait.seconds; break;
    // A wait made during the end pass of frame 7 is due at the end of frame 8; one made earlier in
    // frame 7 is due at the end of that same frame.
    case WaitKind::EndOfFrame: e.frame = time_.frameCount_ + (inEndPass_ ? 1 : 0); break;
    default: e.frame = time_.frameCount_; break;
  }
}

void World::runRoutines(bool endPass) {
  inEndPass_ = endPass;
  // The count is fixed up front, so routines started during the pass are not visited until a later
  // one.
  size_t n = routines_.size();
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    RoutineEntry& e = *routines_[i];
    if (e.dead || e.running) continue;
    // With the owner gone the coroutine is destroyed where it stands, without being resumed.
    if (!e.owner) {
      if (e.handle) e.handle.destroy();
      e.handle = {};
      e.dead = true;
      continue;
    }
    bool ready = false;
    if (endPass) {
      ready = e.wait.kind == WaitKind::EndOfFrame && time_.frameCount_ >= e.frame;
    } else {
      switch (e.wait.kind) {
        case WaitKind::GameTime: ready = time_.time_ + kTimeEpsilon >= e.deadline; break;
        case WaitKind::RealTime: ready = time_.realTime_ + kTimeEpsilon >= e.deadline; break;
        case WaitKind::NextFrame: ready = time_.frameCount_ > e.frame; break;
        // The condition is first tested in the frame after the wait began, and an empty one counts
        // as met.
        case WaitKind::Until: ready = time_.frameCount_ > e.frame && (!e.wait.until || e.wait.until()); break;
        case WaitKind::None: ready = true; break;
        case WaitKind::EndOfFrame: break;
      }
    }
    if (ready) resumeRoutine(e);
  }
  inEndPass_ = false;
}

// A suspended coroutine is freed right away, while a routine stopping itself is left to
// resumeRoutine. The dead entry stays in the list.
void World::stopRoutine(RoutineId id) {
  for (auto& e : routines_) {
    if (e->id != id || e->dead) continue;
    e->dead = true;
    if (!e->running && e->handle) {
      e->handle.destroy();
      e->handle = {};
    }
  }
}

void World::stopRoutines(const Component& owner) {
  for (auto& e : routines_) {
    if (e->ownerKey != &owner || e->dead) continue;
    e->dead = true;
    if (!e->running && e->handle) {
      e->handle.destroy();
      e->handle = {};
    }
  }
}

void World::stopRoutines(const GameObject& owner) {
  for (auto& e : routines_) {
    if (e->ownerObject != &owner || e->dead) continue;
    e->dead = true;
    if (!e->running && e->handle) {
      e->handle.destroy();
      e->handle = {};
    }
  }
}

size_t World::routineCount() const {
  size_t n = 0;
  for (auto& e : routines_)
    if (!e->dead) ++n;
  return n;
}

void World::callLater(Component& owner, std::string name, float delay, float repeatRate, std::function<void()> fn) {
  auto e = std::make_unique<DelayedCall>();
  e->owner = Ref<Component>(&owner);
  e->ownerKey = &owner;
  e->name = std::move(name);
  e->at = time_.time_ + std::max(0.0f, delay);
  e->rate = repeatRate;
  e->fn = std::move(fn);
  delayedCalls_.push_back(std::move(e));
}

// An empty name matches every call of this owner.
void World::cancelCall(const Component& owner, std::string_view name) {
  for (auto& e : delayedCalls_)
    if (e->ownerKey == &owner && (name.empty() || e->name == name)) e->dead = true;
}

bool World::callPending(const Component& owner, std::string_view name) const {
  for (auto& e : delayedCalls_)
    if (!e->dead && e->ownerKey == &owner && (name.empty() || e->name == name)) return true;
  return false;
}

void World::runDelayedCalls() {
  size_t n = delayedCalls_.size();
  for (size_t i = 0; i < n && i < delayedCalls_.size(); ++i) {
    DelayedCall* e = delayedCalls_[i].get();
    if (e->dead) continue;
    if (!e->owner) {
      e->dead = true;
      continue;
    }
    if (time_.time_ + kTimeEpsilon < e->at) continue;
    // Rescheduled or retired before the call runs, so a cancelCall from inside it holds. A repeat
    // due at 2 s with rate 0.5 and first seen at 3 s runs once and moves to 2.5, so missed repeats
    // catch up one per pass.
    if (e->rate > 0)
      e->at += e->rate;
    else
      e->dead = true;
    auto fn = e->fn;  // the call may add invokes and move the list
    fn();
  }
}

}  // namespace ef
