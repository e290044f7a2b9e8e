#pragma once
// World: the objects, clocks, scenes, routines and subsystems of one running game, and the frame
// loop a front end drives. One call of frame(dt) runs one whole frame of real length dt:
//
//   1. clocks advance; background loads progress; pending starts run
//   2. physics steps (each: component fixedStep, then subsystems' fixedStep)
//   3. input (subsystems), then calls posted from other threads, then pending starts
//   4. component update
//   5. routines and delayed calls (game-time and real-time waits, next-frame waits)
//   6. subsystems' afterUpdate (tweens)
//   7. component afterMotion, subsystems' afterMotion
//   8. subsystems' draw
//   9. end of frame: end-of-frame waits, timed and deferred destroys, scene switch
//
//   World w;  w.scenes().setBuildList(...);  w.scenes().loadNow("0_MainMenu");  w.frame(1/60.f);
//   w.createObject(name), w.find(name), w.findWithTag(tag), w.findAllWithTag(tag)
//   w.spawn(prefab, pos, rot, parent), w.destroy(obj, delay), w.keepAcrossLoads(obj)
//   w.time(), w.random(), w.service<T>() (created on first use), w.post(fn) (thread-safe)

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/core_fwd.hpp"
#include "engine/core/instances.hpp"
#include "engine/core/object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/subsystem.hpp"
#include "engine/core/time.hpp"

namespace ef {

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world whose frame is running, or the one made last. For the front ends and the
  // component base (engine/core/instances.hpp); everything else is handed its world.
  static World* current();
  void makeCurrent();

  // ---- the frame ----
  void frame(float realDeltaSeconds);

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  SceneManager& scenes() { return scenes_; }
  Random& random() { return random_; }
  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  // The scene singletons of this world (engine/core/instances.hpp).
  Instances& instances() { return instances_; }
  const Instances& instances() const { return instances_; }

  // ---- objects ----
  GameObject* createObject(std::string name, Transform* parent = nullptr);
  GameObject* find(std::string_view name) const;
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  GameObject* spawn(const Prefab& prefab, const Vec3& position, const Quat& rotation, Transform* parent = nullptr);
  void destroy(GameObject* obj, float delay = 0);
  void destroy(Component* c, float delay = 0);
  void keepAcrossLoads(GameObject* obj);
  // Every object alive (including inactive ones), in creation order.
  std::vector<GameObject*> allObjects() const;
  size_t objectCount() const { return objects_.size(); }
  // Changes whenever objects come or go, change parents or scenes, or are put in another
  // sibling order: what an ordering of objects by hierarchy is kept against.
  uint64_t hierarchyVersion() const { return hierarchyVersion_; }
  // Counts destroy requests (not yet carried out): what is leaving must stop taking part at once.
  uint64_t destroyRequests() const { return destroyRequests_; }
  // The newest version handed to any transform of this world: unchanged means nothing moved.
  uint64_t transformStamp() const { return transformStamp_; }

  // Objects created between beginBuild and the matching endBuild wake together at the end.
  void beginBuild();
  void endBuild();
  bool building() const { return buildDepth_ > 0; }

  // ---- routines and delayed calls ----
  RoutineId startRoutine(Component& owner, Routine routine);
  void stopRoutine(RoutineId id);
  void stopRoutines(const Component& owner);
  void stopRoutines(const GameObject& owner);
  void callLater(Component& owner, std::string name, float delay, float repeatRate, std::function<void()> fn);
  void cancelCall(const Component& owner, std::string_view name);
  [[nodiscard]] bool callPending(const Component& owner, std::string_view name) const;
  [[nodiscard]] size_t routineCount() const;

  // Runs fn on the main thread during the next frame (safe from any thread).
  void post(std::function<void()> fn);

  // ---- subsystems ----
  template <class T>
  T& service() {
    if (T* found = findService<T>()) return *found;
    auto s = std::make_unique<T>();
    T& ref = *s;
    addSubsystem(std::move(s), std::type_index(typeid(T)));
    return ref;
  }
  template <class T>
  T* findService() const {
    // Components ask for services every frame: a slot per type spares the hash.
    size_t slot = serviceSlot<T>();
    if (slot < serviceSlots_.size() && serviceSlots_[slot]) return static_cast<T*>(serviceSlots_[slot]);
    auto it = services_.find(std::type_index(typeid(T)));
    if (it == services_.end()) return nullptr;
    if (slot >= serviceSlots_.size()) serviceSlots_.resize(slot + 1, nullptr);
    serviceSlots_[slot] = it->second;
    return static_cast<T*>(it->second);
  }
  template <class T, class... Args>
  T& addService(Args&&... args) {
    auto s = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *s;
    addSubsystem(std::move(s), std::type_index(typeid(T)));
    return ref;
  }

  // For drawing back ends, just before a picture is drawn: subsystems bring up to date what
  // only a picture needs (Subsystem::beforeDrawing). A replay holds the back ends' calls
  // (holdDrawingUpdates) and makes the updates itself where the recorded session drew
  // (runDrawingUpdates), so a picture drawn or not drawn changes nothing it plays.
  void prepareDrawing();
  void holdDrawingUpdates(bool held) { drawingHeld_ = held; }
  void runDrawingUpdates();
  // Around the drawing of one picture, always in pairs: beginPicture makes the drawing updates
  // (prepareDrawing) and lets subsystems put in place what the picture alone shows
  // (Subsystem::beforePicture: bodies between their physics poses); endPicture takes it back
  // (Subsystem::afterPicture). Nothing of it outlives the picture, so a replay need not know.
  void beginPicture();
  void endPicture();

  // Frame hooks for front ends and tests: before anything of a frame happens (with the real
  // length it was given), after the late updates (like drawing), and once the frame is over
  // (its end-of-frame work and scene switch done).
  void setBeforeFrameHook(std::function<void(float realDeltaSeconds)> fn) { beforeFrame_ = std::move(fn); }
  void setAfterFrameHook(std::function<void()> fn) { afterFrame_ = std::move(fn); }
  void setFrameEndedHook(std::function<void()> fn) { frameEnded_ = std::move(fn); }

  static constexpr int kKeptSceneId = -1;

 private:
  friend class GameObject;
  friend class Component;
  friend class SceneManager;
  friend class Transform;

  void noteReparented(GameObject& obj);
  int rootSiblingIndex(const GameObject& obj) const;
  void setRootSiblingIndex(GameObject& obj, int index);

  struct RoutineEntry;
  struct DelayedCall;
  struct TimedDestroy {
    Ref<Object> target;
    GameObject* obj = nullptr;
    Component* comp = nullptr;
    double at = 0;
  };

  void addSubsystem(std::unique_ptr<Subsystem> s, std::type_index type);
  void registerComponent(Component* c);
  void queueStart(Component* c);
  void runPendingStarts();
  void runFixedSteps();
  void runUpdates(int phase);
  void runRoutines(bool endOfFramePass);
  void runDelayedCalls();
  void runPosted();
  void runTimedDestroys();
  void flushDestroys();
  void destroyObjectNow(GameObject* obj);
  void destroyComponentNow(Component* c);
  void unloadScene(int sceneId);
  void resumeRoutine(RoutineEntry& e);
  void compactLists();

  Time time_;
  Instances instances_;
  SceneManager scenes_;
  Random random_;
  Screen screen_;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;  // every live component, in the order added
  std::vector<Ref<Component>> pendingStart_;
  std::vector<GameObject*> pendingDestroyObjects_;
  std::vector<Component*> pendingDestroyComponents_;
  std::vector<TimedDestroy> timedDestroys_;
  std::vector<GameObject*> buildList_;
  int buildDepth_ = 0;
  // Set while the end-of-frame pass resumes routines: an end-of-frame wait begun there belongs
  // to the next frame.
  bool inEndPass_ = false;
  bool componentsDirty_ = false;
  bool objectsDirty_ = false;  // a destroyed object's slot is empty
  uint64_t hierarchyVersion_ = 0;
  uint64_t destroyRequests_ = 0;
  uint64_t transformStamp_ = 0;
  // Per frame hook (fixed step, update, after motion): the indices in components_ of those that
  // would run it, as of the last look. Anything that can change the answer (a component added,
  // removed, enabled, started, an object switched on or off) marks them stale; a walk that sees
  // them go stale mid-way finishes over every component.
  std::vector<uint32_t> runners_[3];
  bool runnersStale_ = true;

  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::vector<std::unique_ptr<DelayedCall>> delayedCalls_;
  RoutineId nextRoutineId_ = 1;

  std::mutex postMutex_;
  std::vector<std::function<void()>> posted_;

  std::vector<std::unique_ptr<Subsystem>> subsystems_;
  std::unordered_map<std::type_index, Subsystem*> services_;
  mutable std::vector<Subsystem*> serviceSlots_;  // by serviceSlot<T>(), filled as asked
  static size_t nextServiceSlot();
  template <class T>
  static size_t serviceSlot() {
    static const size_t slot = nextServiceSlot();
    return slot;
  }
  bool drawingHeld_ = false;
  std::function<void(float)> beforeFrame_;
  std::function<void()> afterFrame_;
  std::function<void()> frameEnded_;
};

}  // namespace ef
