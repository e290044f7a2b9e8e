#pragma once
// Objects by name, and the writes a script makes to a world between two frames: shared by the
// runner (app/headless/runner.hpp), which makes them, and replays (app/replay/), which keep them
// and make them again in the same order.
//
//   objectsNamed(world, name)   every live object of that name, active or not, in creation order
//   activeNamed(world, name)    the first active one, or null
//   namedObject(world, name)    the active one, else the first; null when there is none
//   refOf(world, obj) / resolve(world, ref)   an object as its name and its place among the
//                               objects of that name, and back (null when there is none)
//
//   WorldWrite: set field / set active / set tag / move / call, as data
//   applyWrite(world, write, error)   makes it; false (and nothing written) with why in error
//   WriteListener                     hears each write: writing() before, wrote(w) after it
//                                     took effect
//   ComponentField found = findComponentField(obj, "Image.fillAmount", error)

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/math/math.hpp"

namespace app {

[[nodiscard]] std::vector<ef::GameObject*> objectsNamed(ef::World& w, const std::string& name);
[[nodiscard]] ef::GameObject* activeNamed(ef::World& w, const std::string& name);
[[nodiscard]] ef::GameObject* namedObject(ef::World& w, const std::string& name);

struct ObjectRef {
  std::string name;
  uint32_t index = 0;  // among the live objects of that name, in creation order
  bool operator==(const ObjectRef&) const = default;
};
[[nodiscard]] ObjectRef refOf(ef::World& w, const ef::GameObject& obj);
[[nodiscard]] ef::GameObject* resolve(ef::World& w, const ObjectRef& ref);

struct WorldWrite {
  enum class Kind { SetField, SetActive, SetTag, Move, Call };
  Kind kind = Kind::Call;
  ObjectRef object;   // all but Call
  std::string what;   // SetField: COMPONENT.FIELD; SetTag: the tag; Call: the operation
  std::string value;  // SetField: the value as text; Call: the argument
  ef::Vec3 position{0};
  bool on = false;  // SetActive
  bool operator==(const WorldWrite&) const = default;
};

bool applyWrite(ef::World& w, const WorldWrite& write, std::string& error);

class WriteListener {
 public:
  virtual ~WriteListener() = default;
  virtual void writing() {}
  virtual void wrote(const WorldWrite& write) = 0;
};

// The component of that type name on obj and the field's name; null component (with why in
// error) when "COMPONENT.FIELD" names no component of obj.
struct ComponentField {
  ef::Component* component = nullptr;
  std::string type, field;
};
[[nodiscard]] ComponentField findComponentField(ef::GameObject& obj, const std::string& spec, std::string& error);

}  // namespace app
