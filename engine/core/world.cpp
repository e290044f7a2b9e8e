/*
 * Runs one game world. frame() advances the clocks, then drives starts, fixed steps, input, posted
 * calls, updates, routines and drawing in a set order, and carries out destruction at the end.
 * objects_ owns the objects, while components_ holds bare pointers whose slots are emptied on
 * destruction and closed up later by compactLists(), so that walks by index stay lined up.
 * destroy() marks and queues; flushDestroys() then runs the hooks and frees through
 * destroyComponentNow() and destroyObjectNow(). The runners_ lists are a cache over components_,
 * rebuilt by runUpdates() once runnersStale_ is set, so code that changes what may run has to set
 * that flag.
 */
#include "engine/core/world.hpp"

// The world itself: the frame, objects and their destruction, subsystems. The scheduler is in
// world_routines.cpp, scene loads in scene_manager.cpp.

#include <algorithm>
#include <atomic>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/prefab.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world_entries.hpp"

namespace ef {

namespace {
// Per thread: each thread that runs a world sees only its own.
thread_local World* g_current = nullptr;
}  // namespace

World::World() : scenes_(*this) { g_current = this; }

World::~World() {
  // The hooks run below may ask for the current world, which could by now be another one made
  // later on this thread.
  g_current = this;
  // Objects go first (with their hooks), while the subsystems they talk to still exist.
  std::vector<GameObject*> roots;
  // Roots are collected first because destroyObjectNow() empties slots in objects_ and its hooks
  // may create objects, either of which would upset a walk over the list.
  for (auto& o : objects_)
    if (o && !o->transform().parent()) roots.push_back(o.get());
  for (GameObject* r : roots) destroyObjectNow(r);
  for (auto& r : routines_)
    if (r->handle) r->handle.destroy();
  routines_.clear();
  delayedCalls_.clear();
  objects_.clear();
  components_.clear();
  // Newest first, so a subsystem that leans on one added before it can still reach it while
  // shutting down.
  for (auto it = subsystems_.rbegin(); it != subsystems_.rend(); ++it) it->reset();
  subsystems_.clear();
  if (g_current == this) g_current = nullptr;
}

World* World::current() { return g_current; }
void World::makeCurrent() { g_current = this; }

// ---------------------------------------------------------------- frame

void World::prepareDrawing() {
  if (!drawingHeld_) runDrawingUpdates();
}

void World::runDrawingUpdates() {
  for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->beforeDrawing();
}

void World::beginPicture() {
  prepareDrawing();
  for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->beforePicture();
}

void World::endPicture() {
  // Reverse order of beginPicture(), so that what was put in place last is taken back first.
  for (size_t i = subsystems_.size(); i-- > 0;) subsystems_[i]->afterPicture();
}

void World::frame(float realDt) {
  makeCurrent();
  if (realDt < 0) realDt = 0;
  if (beforeFrame_) beforeFrame_(realDt);
  time_.realDeltaTime_ = realDt;
  time_.realTime_ += realDt;
  // Only game time is capped and scaled; realTime_ above takes the full length. After a long stall
  // the game therefore moves on by at most kMaxDeltaTime times the time scale.
  float dt = std::min(realDt, Time::kMaxDeltaTime) * time_.timeScale_;
  time_.deltaTime_ = dt;
  time_.time_ += dt;
  time_.fixedTime_ = time_.time_;
  // Moves a fifth of the way to the new length: from 0.010 with a frame of 0.020 it becomes 0.012.
  // Paused frames (dt of 0) are left out so they don't drag the average down.
  if (dt > 0) time_.smoothedFrameTime_ += (dt - time_.smoothedFrameTime_) * 0.2f;
  ++time_.frameCount_;

  scenes_.beginFrame();
  // Subsystems are walked by index throughout: a phase may create a service (a component that
  // wakes mid-phase asks for its registry), which grows the list under the loop.
  for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->beginFrame();
  runPendingStarts();
  runFixedSteps();
  for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->input();
  runPosted();
  // A second pass, so that components queued by the fixed steps, input or posted calls get start()
  // before this frame's update.
  runPendingStarts();
  runUpdates(1);
  runRoutines(false);
  runDelayedCalls();
  for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->afterUpdate();
  runUpdates(2);
  for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->afterMotion();
  for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->draw();
  if (afterFrame_) afterFrame_();

  // End of frame.
  runRoutines(true);
  // Must come before flushDestroys(): a timer that is due only queues its target, and the flush
  // then carries it out in this same frame.
  runTimedDestroys();
  flushDestroys();
  scenes_.endOfFrame();
  for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->endOfFrame();
  compactLists();
  if (frameEnded_) frameEnded_();
}

// Spends the frame's game time in whole steps and carries the rest over. With a step of 0.02,
// nothing carried and a frame of 0.05 that ends at 1.05, stepStart begins at 1.00, the steps run
// with fixedTime_ 1.02 and 1.04, and 0.01 stays in the accumulator.
void World::runFixedSteps() {
  time_.fixedAccumulator_ += time_.deltaTime_;
  double step = time_.fixedDeltaTime_;
  double stepStart = time_.time_ - time_.fixedAccumulator_;
  int guard = 0;
  // The small tolerance lets a step run when rounding leaves the accumulator a hair short of it.
  // At most 50 steps run per frame; time left beyond that stays in the accumulator for later
  // frames.
  while (time_.fixedAccumulator_ + 1e-9 >= step && guard++ < 50) {
    time_.fixedAccumulator_ -= step;
    stepStart += step;
    time_.fixedTime_ = stepStart;
    time_.inFixedStep_ = true;
    runUpdates(0);
    for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->fixedStep();
    time_.inFixedStep_ = false;
  }
  // The tolerance above can take the accumulator slightly below zero.
  if (time_.fixedAccumulator_ < 0) time_.fixedAccumulator_ = 0;
  time_.fixedTime_ = time_.time_;
}

namespace {
bool runsNow(const Component* c) { return c && c->started() && c->enabled() && c->gameObject().activeInScene(); }
}  // namespace

// Phase 0 is the fixed step, 1 the update, 2 after motion; the same number picks the runners_ list
// and the bit in idleHooks_. A set bit means the component has nothing to run in that phase and is
// passed over.
void World::runUpdates(int phase) {
  const unsigned bit = 1u << phase;
  if (runnersStale_) {
    // All three lists are rebuilt together, since the one stale flag covers them all.
    for (auto& list : runners_) list.clear();
    for (size_t i = 0; i < components_.size(); ++i) {
      const Component* c = components_[i];
      if (!runsNow(c)) continue;
      for (unsigned p = 0; p < 3; ++p)
        if (!(c->idleHooks_ & (1u << p))) runners_[p].push_back(uint32_t(i));
    }
    runnersStale_ = false;
  }
  // (A hook may destroy its own component: nothing of it is read after the call.)
  auto run = [phase](Component* c) {
    switch (phase) {
      case 0: c->fixedStep(); break;
      case 1: c->update(); break;
      default: c->afterMotion(); break;
    }
  };
  // Components added during the walk wait for the next one, as they always have.
  const size_t n = components_.size();
  const std::vector<uint32_t>& list = runners_[phase];
  for (size_t k = 0; k < list.size(); ++k) {
    size_t i = list[k];
    // A hook may have led to compactLists(), for example through a scene unload, and left the list
    // shorter than the stored index.
    if (i >= components_.size()) return;
    Component* c = components_[i];
    if (!runsNow(c)) continue;
    run(c);
    if (runnersStale_) {
      // Something changed under the walk: the rest of it looks at every component, so that
      // one switched on further along still runs this time.
      for (size_t j = i + 1; j < n && j < components_.size(); ++j)
        if (Component* d = components_[j]; runsNow(d) && !(d->idleHooks_ & bit)) run(d);
      return;
    }
  }
}

// startQueued_ keeps a component from being queued twice, however often it is switched on before
// its start runs.
void World::queueStart(Component* c) {
  if (c->started_ || c->startQueued_) return;
  c->startQueued_ = true;
  pendingStart_.emplace_back(c);
}

void World::runPendingStarts() {
  // Walked by index with the size read anew each time: start() may create components whose own
  // starts are queued here, and they run in this same pass.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i].get();
    if (!c) continue;
    // Cleared before the checks, so a component skipped now because it is switched off can be
    // queued again later.
    c->startQueued_ = false;
    if (c->started_ || c->destroying() || !c->liveAndEnabled()) continue;
    // Set before the call, so that anything start() does which queues this component again has no
    // effect.
    c->started_ = true;
    runnersStale_ = true;
    c->start();
  }
  pendingStart_.clear();
}

void World::post(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(postMutex_);
  posted_.push_back(std::move(fn));
}

void World::runPosted() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(postMutex_);
    // The batch is taken under the lock and run outside it, so a posted function may call post()
    // itself without deadlock. What it posts waits for the next frame.
    batch.swap(posted_);
  }
  for (auto& fn : batch) fn();
}

// ---------------------------------------------------------------- objects

GameObject* World::createObject(std::string name, Transform* parent) {
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* raw = obj.get();
  raw->sceneId_ = scenes_.activeSceneId_;
  objects_.push_back(std::move(obj));
  ++hierarchyVersion_;
  if (parent) raw->transform().setParent(parent, false);
  if (buildDepth_ > 0)
    buildList_.push_back(raw);
  else
    raw->goLive();
  return raw;
}

void World::beginBuild() { ++buildDepth_; }

void World::endBuild() {
  if (buildDepth_ <= 0) return;
  if (--buildDepth_ > 0) return;
  // Held as Refs because one object's goLive() may destroy another of the batch. The list is
  // emptied first, and with the depth back at 0, objects created from those hooks go live at once.
  std::vector<Ref<GameObject>> batch(buildList_.begin(), buildList_.end());
  buildList_.clear();
  for (auto& r : batch)
    if (GameObject* g = r.get()) g->goLive();
}

// An object under a parent belongs to the parent's scene, so the parent's id is written over the
// whole subtree. An object that has become a root keeps the id it had.
void World::noteReparented(GameObject& obj) {
  ++hierarchyVersion_;
  Transform* p = obj.transform().parent();
  if (!p) return;
  int id = p->gameObject().sceneId_;
  std::vector<Transform*> stack{&obj.transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    t->gameObject().sceneId_ = id;
    for (Transform* c : t->children()) stack.push_back(c);
  }
}

// Roots have no parent to hold their order, so it is their order in objects_, counted among roots
// of the same scene.
int World::rootSiblingIndex(const GameObject& obj) const {
  int index = 0;
  for (auto& o : objects_) {
    if (!o || o->transform().parent() || o->sceneId_ != obj.sceneId_) continue;
    if (o.get() == &obj) return index;
    ++index;
  }
  return index;
}

void World::setRootSiblingIndex(GameObject& obj, int index) {
  auto it = std::find_if(objects_.begin(), objects_.end(),
                         [&](const std::unique_ptr<GameObject>& p) { return p.get() == &obj; });
  if (it == objects_.end()) return;
  std::unique_ptr<GameObject> moving = std::move(*it);
  objects_.erase(it);
  // Walk to the index-th root of the same scene and insert before it.
  int seen = 0;
  // The object is already out of the list, so index is its final place: with roots A, B, C, moving
  // A to 1 leaves B, C and inserts before C, giving B, A, C. An index past the last root, such as
  // 1 << 30, never matches and puts it at the end.
  auto pos = objects_.begin();
  for (; pos != objects_.end(); ++pos) {
    auto& o = *pos;
    if (!o || o->transform().parent() || o->sceneId_ != moving->sceneId_) continue;
    if (seen == index) break;
    ++seen;
  }
  objects_.insert(pos, std::move(moving));
  ++hierarchyVersion_;
  obj.transform().touch();
}

GameObject* World::find(std::string_view name) const {
  for (auto& o : objects_)
    if (o && o->activeInScene_ && o->name_ == name) return o.get();
  return nullptr;
}

GameObject* World::findWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (o && o->activeInScene_ && o->tag_ == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o && o->activeInScene_ && o->tag_ == tag) out.push_back(o.get());
  return out;
}

std::vector<GameObject*> World::allObjects() const {
  std::vector<GameObject*> out;
  out.reserve(objects_.size());
  for (auto& o : objects_)
    if (o) out.push_back(o.get());
  return out;
}

// The build bracket delays waking until the parent and pose are set, so the first hooks see the
// object in its final place. Position and rotation are in world space even when a parent is given.
// Inside an outer build the waking waits for that one's end.
GameObject* World::spawn(const Prefab& prefab, const Vec3& position, const Quat& rotation, Transform* parent) {
  if (!prefab.build) {
    log::error("CORE", "spawn: empty prefab '", prefab.name, "'");
    return nullptr;
  }
  beginBuild();
  GameObject* root = prefab.build(*this);
  if (root) {
    if (parent) root->transform().setParent(parent, false);
    root->transform().setPosition(position);
    root->transform().setRotation(rotation);
  } else {
    log::error("CORE", "spawn: prefab '", prefab.name, "' built nothing");
  }
  // Reached when the prefab built nothing as well, since beginBuild() has to be matched or later
  // objects would never go live.
  endBuild();
  return root;
}

void World::keepAcrossLoads(GameObject* obj) {
  if (!obj) {
    log::warn("CORE", "keepAcrossLoads: no object");
    return;
  }
  // The whole tree is kept, not just the given object, because unloadScene() picks what to destroy
  // by the scene id of the roots.
  GameObject& root = obj->transform().root().gameObject();
  std::vector<Transform*> stack{&root.transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    t->gameObject().sceneId_ = kKeptSceneId;
    ++hierarchyVersion_;
    for (Transform* c : t->children()) stack.push_back(c);
  }
}

void World::destroy(GameObject* obj, float delay) {
  if (!obj) {
    log::warn("CORE", "destroy: the object is already gone");
    return;
  }
  if (delay > 0) {
    // The delay runs on game time, so it stands still while the time scale is 0. Until it is over
    // the object isn't marked as being destroyed.
    timedDestroys_.push_back({Ref<Object>(obj), obj, nullptr, time_.time_ + delay});
    return;
  }
  if (obj->destroying_) {
    log::debug("CORE", "destroy: '", obj->name_, "' is already being destroyed");
    return;
  }
  // The whole subtree is marked at once, but only its top is queued, as destroyObjectNow() takes
  // the children along.
  std::vector<Transform*> stack{&obj->transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    t->gameObject().destroying_ = true;
    for (Transform* c : t->children()) stack.push_back(c);
  }
  pendingDestroyObjects_.push_back(obj);
  ++destroyRequests_;
}

void World::destroy(Component* c, float delay) {
  if (!c) {
    log::warn("CORE", "destroy: the component is already gone");
    return;
  }
  if (delay > 0) {
    timedDestroys_.push_back({Ref<Object>(c), nullptr, c, time_.time_ + delay});
    return;
  }
  if (c->destroying_) {
    log::debug("CORE", "destroy: a component of '", c->owner_->name_, "' is already being destroyed");
    return;
  }
  c->destroying_ = true;
  pendingDestroyComponents_.push_back(c);
  ++destroyRequests_;
}

void World::runTimedDestroys() {
  for (size_t i = 0; i < timedDestroys_.size();) {
    auto& td = timedDestroys_[i];
    if (!td.target) {
      timedDestroys_.erase(timedDestroys_.begin() + long(i));
      continue;
    }
    if (time_.time_ + kTimeEpsilon >= td.at) {
      // Copied out before the erase, because td refers to the element being removed.
      GameObject* o = td.obj;
      Component* c = td.comp;
      timedDestroys_.erase(timedDestroys_.begin() + long(i));
      if (o)
        destroy(o);
      else
        destroy(c);
      continue;
    }
    ++i;
  }
}

// Components go before objects in each round. Both queues are copied into Refs and cleared first,
// so hooks can queue more for the next round, and an entry freed by an earlier one is skipped.
void World::flushDestroys() {
  // Hooks may destroy more; loop until nothing is pending.
  for (int guard = 0; guard < 64; ++guard) {
    if (pendingDestroyComponents_.empty() && pendingDestroyObjects_.empty()) break;
    std::vector<Ref<Component>> comps(pendingDestroyComponents_.begin(), pendingDestroyComponents_.end());
    pendingDestroyComponents_.clear();
    for (auto& r : comps)
      if (Component* c = r.get()) destroyComponentNow(c);
    std::vector<Ref<GameObject>> objs(pendingDestroyObjects_.begin(), pendingDestroyObjects_.end());
    pendingDestroyObjects_.clear();
    for (auto& r : objs)
      if (GameObject* o = r.get()) destroyObjectNow(o);
  }
}

void World::destroyComponentNow(Component* c) {
  GameObject* owner = c->owner_;
  // Watches for a hook that frees the component: it is tested after each hook, and nothing of c is
  // touched once it is empty.
  Ref<Component> r(c);
  if (c->enableHookActive_) {
    c->enableHookActive_ = false;
    c->onDisable();
  }
  if (r && c->awoken_) {
    c->onDestroy();
    if (r) c->publishInstance(instances_, false);
  }
  if (!r) return;
  stopRoutines(*c);
  cancelCall(*c, {});
  // Subsystems are told while the component is still whole; the erase from its owner's list below
  // is what frees it.
  for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->componentDestroyed(*c);
  // The slot is emptied rather than erased, since runUpdates() may be walking components_ by index
  // further up the call stack.
  auto itc = std::find(components_.begin(), components_.end(), c);
  if (itc != components_.end()) {
    *itc = nullptr;
    componentsDirty_ = true;
    runnersStale_ = true;
  }
  auto& list = owner->components_;
  auto it = std::find_if(list.begin(), list.end(), [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
  if (it != list.end()) {
    list.erase(it);
    ++owner->componentsVersion_;
  }
}

void World::destroyObjectNow(GameObject* obj) {
  // The whole subtree goes, parents before children.
  std::vector<GameObject*> order;
  std::vector<Transform*> stack{&obj->transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    order.push_back(&t->gameObject());
    t->gameObject().destroying_ = true;
    const auto& kids = t->children();
    // Pushed in reverse so that the first child is popped first. For A with children B and C, and
    // D under B, the order is A, B, D, C.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  std::vector<Ref<GameObject>> refs(order.begin(), order.end());
  for (auto& r : refs) {
    GameObject* g = r.get();
    if (!g) continue;
    std::vector<Ref<Component>> comps;
    // Hooks may add or remove components, so the walk goes over a copy made of Refs. Within one
    // object all onDisable() calls come before the first onDestroy().
    for (auto& c : g->components_) comps.emplace_back(c.get());
    for (auto& rc : comps) {
      Component* c = rc.get();
      if (c && c->enableHookActive_) {
        c->enableHookActive_ = false;
        c->onDisable();
      }
    }
    for (auto& rc : comps) {
      Component* c = rc.get();
      if (c && c->awoken_) {
        c->onDestroy();
        if (rc) c->publishInstance(instances_, false);
      }
    }
  }
  // A hook may already have destroyed the top object through a nested call, which leaves nothing
  // to do here.
  if (!refs.front()) return;
  obj->transform().detachFromParent();
  // The hooks of the whole subtree have run by now, so this pass can cut each object's ties to
  // routines, calls and subsystems without game code meeting a half-removed tree.
  for (auto& r : refs) {
    GameObject* g = r.get();
    if (!g) continue;
    stopRoutines(*g);
    for (auto& c : g->components_) {
      cancelCall(*c, {});
      for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->componentDestroyed(*c);
      auto itc = std::find(components_.begin(), components_.end(), c.get());
      if (itc != components_.end()) *itc = nullptr;
    }
    for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->objectDestroyed(*g);
  }
  componentsDirty_ = true;
  runnersStale_ = true;
  ++hierarchyVersion_;
  // Free children before parents so no transform outlives its parent's bookkeeping.
  for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
    GameObject* g = it->get();
    if (!g) continue;
    g->transform().children_.clear();
    g->transform().parent_ = nullptr;
    auto pos = std::find_if(objects_.begin(), objects_.end(),
                            [g](const std::unique_ptr<GameObject>& p) { return p.get() == g; });
    if (pos != objects_.end()) {
      pos->reset();
      objectsDirty_ = true;
    }
  }
}

void World::unloadScene(int sceneId) {
  // Sent before anything is destroyed, so subsystems can still look at the old scene's objects.
  for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->sceneUnloading();
  std::vector<GameObject*> roots;
  for (auto& o : objects_)
    if (o && o->sceneId_ == sceneId && !o->transform().parent()) roots.push_back(o.get());
  // Destroying one root may take another with it through its hooks, and the Refs let those be
  // skipped.
  std::vector<Ref<GameObject>> refs(roots.begin(), roots.end());
  for (auto& r : refs)
    if (GameObject* g = r.get()) destroyObjectNow(g);
  // Anything queued for destruction in the old scene is gone already.
  pendingDestroyObjects_.erase(std::remove_if(pendingDestroyObjects_.begin(), pendingDestroyObjects_.end(),
                                              [&](GameObject* g) {
                                                // Compares addresses only, as g may point to an
                                                // object already freed and must not be read.
                                                return std::none_of(
                                                    objects_.begin(), objects_.end(),
                                                    [g](const std::unique_ptr<GameObject>& p) { return p.get() == g; });
                                              }),
                               pendingDestroyObjects_.end());
  compactLists();
}

void World::registerComponent(Component* c) {
  components_.push_back(c);
  runnersStale_ = true;
}

void World::compactLists() {
  if (objectsDirty_) {
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    objectsDirty_ = false;
  }
  if (componentsDirty_) {
    // Closing the gaps shifts the positions that the runners_ lists store.
    runnersStale_ = true;
    components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
    componentsDirty_ = false;
  }
  // A routine stopped from inside its own body is dead but still running, and its entry has to
  // outlive that call. It goes in a later pass.
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const std::unique_ptr<RoutineEntry>& e) { return e->dead && !e->running; }),
                  routines_.end());
  delayedCalls_.erase(std::remove_if(delayedCalls_.begin(), delayedCalls_.end(),
                                     [](const std::unique_ptr<DelayedCall>& e) { return e->dead; }),
                      delayedCalls_.end());
}

// ---------------------------------------------------------------- subsystems

size_t World::nextServiceSlot() {
  static std::atomic<size_t> next{0};
  return next++;
}

void World::addSubsystem(std::unique_ptr<Subsystem> s, std::type_index type) {
  s->world_ = this;
  services_[type] = s.get();
  // Slots cache pointers from services_, so they are dropped here and filled again by
  // findService(); otherwise a replaced service would still be handed out.
  serviceSlots_.clear();  // a service put in place of another
  // The place in this list sets the order in which the frame's phases reach the subsystem, and the
  // reverse order of shutdown.
  subsystems_.push_back(std::move(s));
}

}  // namespace ef
