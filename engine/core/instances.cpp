/*
 * Finds objects by their type in flat lists. A world's list holds unowned pointers, one per type,
 * while the process-wide list owns its records.
 */
#include "engine/core/instances.hpp"

#include <algorithm>

#include "engine/core/world.hpp"

namespace ef {

void* Instances::find(std::type_index type) const {
  for (const auto& [t, p] : entries_)
    if (t == type) return p;
  return nullptr;
}

void Instances::put(std::type_index type, void* p) {
  // A second instance of a type replaces the first in its entry.
  for (auto& [t, q] : entries_)
    if (t == type) {
      q = p;
      return;
    }
  entries_.emplace_back(type, p);
}

void Instances::drop(std::type_index type, const void* p) {
  // The pointer must match too: if B has replaced A, dropping A leaves B published.
  auto it =
      std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == type && e.second == p; });
  if (it != entries_.end()) entries_.erase(it);
}

void* ProcessInstances::find(std::type_index type) const {
  for (const auto& e : entries_)
    if (e.type == type) return e.object.get();
  return nullptr;
}

ProcessInstances& processInstances() {
  // Made on the first call, so it is ready even during static initialisation.
  static ProcessInstances records;
  return records;
}

World* currentWorld() { return World::current(); }

const Instances& instancesOf(const World& world) { return world.instances(); }

Instances* currentInstances() {
  World* w = World::current();
  return w ? &w->instances() : nullptr;
}

}  // namespace ef
