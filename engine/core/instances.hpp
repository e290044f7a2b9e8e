#pragma once
// "The one T": scene singletons of one world, and the few records that live as long as the
// process. A scene singleton is published when it wakes and forgotten when it is destroyed, by
// the engine itself, so who can see whom never depends on which hook a component chose, and two
// worlds (two tests, a test and the web build) never see each other's.
//
//   class ForgeHandler : public ef::Singleton<ForgeHandler> { ... };
//   ForgeHandler::Static->StartForge();    the instance of the running world (null when none)
//   ForgeHandler::Static.in(world)         the instance of a given world
//   world.instances().get<T>() / publish(p) / forget(p)    the registry itself
//
//   ef::processInstances().obtain<T>(make)  a process-wide record, made on first use
//   ef::processInstances().reset()          drops every process-wide record (one call, for tests)

#include <cassert>
#include <functional>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace ef {

class World;

// Type-keyed pointers, not owned: the registry of one world.
class Instances {
 public:
  template <class T>
  [[nodiscard]] T* get() const {
    return static_cast<T*>(find(typeid(T)));
  }
  template <class T>
  void publish(T* p) {
    put(typeid(T), p);
  }
  // Forgets p only while it is still the published one (a newer instance stays).
  template <class T>
  void forget(const T* p) {
    drop(typeid(T), p);
  }

  [[nodiscard]] void* find(std::type_index type) const;
  void put(std::type_index type, void* p);
  void drop(std::type_index type, const void* p);
  void clear() { entries_.clear(); }

 private:
  // A handful of types per scene: a flat list beats a map.
  std::vector<std::pair<std::type_index, void*>> entries_;
};

// Type-keyed records owned for the whole process. reset() puts every record back to a freshly
// made one in place, so a reference taken before stays valid (T must be move-assignable).
class ProcessInstances {
 public:
  template <class T, class Make>
  T& obtain(Make make) {
    if (void* p = find(typeid(T))) return *static_cast<T*>(p);
    std::unique_ptr<T> made(make());
    T& ref = *made;
    Entry e{typeid(T), std::shared_ptr<void>(made.release(), [](void* q) { delete static_cast<T*>(q); }), {}};
    e.renew = [make](void* q) {
      std::unique_ptr<T> fresh(make());
      *static_cast<T*>(q) = std::move(*fresh);
    };
    entries_.push_back(std::move(e));
    return ref;
  }
  void reset() {
    for (auto& e : entries_) e.renew(e.object.get());
  }

 private:
  struct Entry {
    std::type_index type;
    std::shared_ptr<void> object;
    std::function<void(void*)> renew;
  };
  [[nodiscard]] void* find(std::type_index type) const;
  std::vector<Entry> entries_;
};

ProcessInstances& processInstances();

// The world whose frame is running on this thread (or the one made or made current last): the
// one door below the front ends to it, for what the game reaches at class level (T::Static, and
// its static facades over the stored settings and the save files). Everything else is handed
// its world (a component has its own).
World* currentWorld();
Instances* currentInstances();
const Instances& instancesOf(const World& world);

// T::Static: reads the instance of the running world each time, so it is never stale.
template <class T>
class InstanceOf {
 public:
  [[nodiscard]] T* get() const {
    Instances* in = currentInstances();
    return in ? in->get<T>() : nullptr;
  }
  [[nodiscard]] T* in(const World& w) const { return instancesOf(w).template get<T>(); }
  T* operator->() const {
    T* p = get();
    assert(p && "no instance of this type in the running world");
    return p;
  }
  operator T*() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
};

}  // namespace ef
