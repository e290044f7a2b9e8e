#pragma once
// Prefab: an object template, a function that builds a fresh object tree and returns its root.
// World::spawn runs it, places the root, and only then lets the tree wake, so a
// template sees its final pose in its wake hooks.
//
//   Prefab stone{"Stone", [](World& w) { auto* root = w.createObject("Stone"); ...; return root; }};

#include <functional>
#include <string>

namespace ef {

class GameObject;
class World;

struct Prefab {
  std::string name;
  std::function<GameObject*(World&)> build;
  explicit operator bool() const { return bool(build); }
};

}  // namespace ef
