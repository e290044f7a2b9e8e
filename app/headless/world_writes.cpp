/*
 * Finds objects by name and makes a WorldWrite take effect. applyWrite is the way in: a Call goes
 * straight to callOperation, and the other kinds first turn their ObjectRef into an object through
 * resolve, then change it directly or through setField. The lookups by name rest on objectsNamed,
 * whose order, that of allObjects, gives an ObjectRef its meaning. A failed step fills error and
 * returns false.
 */
#include "app/headless/world_writes.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/operations.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/rigidbody.hpp"

namespace app {

std::vector<ef::GameObject*> objectsNamed(ef::World& w, const std::string& name) {
  std::vector<ef::GameObject*> out;
  for (ef::GameObject* g : w.allObjects())
    if (g->name() == name && !g->destroying()) out.push_back(g);
  return out;
}

ef::GameObject* activeNamed(ef::World& w, const std::string& name) {
  for (ef::GameObject* g : objectsNamed(w, name))
    if (g->activeInScene()) return g;
  return nullptr;
}

ef::GameObject* namedObject(ef::World& w, const std::string& name) {
  if (ef::GameObject* g = activeNamed(w, name)) return g;
  auto all = objectsNamed(w, name);
  return all.empty() ? nullptr : all.front();
}

// Counts the live objects of that name ahead of obj, so the third one gets index 2. An object
// being destroyed is not in the list and gets index 0.
ObjectRef refOf(ef::World& w, const ef::GameObject& obj) {
  ObjectRef ref{obj.name(), 0};
  for (ef::GameObject* g : objectsNamed(w, obj.name())) {
    if (g == &obj) return ref;
    ++ref.index;
  }
  return {obj.name(), 0};
}

// The index holds while the live objects of that name stay the same; once an earlier one goes, it
// points at the next.
ef::GameObject* resolve(ef::World& w, const ObjectRef& ref) {
  auto all = objectsNamed(w, ref.name);
  return ref.index < all.size() ? all[ref.index] : nullptr;
}

ComponentField findComponentField(ef::GameObject& obj, const std::string& spec, std::string& error) {
  ComponentField out;
  auto dot = spec.find('.');
  // Without a dot the whole spec is the type, since substr takes npos as up to the end, and the
  // field is empty.
  out.type = spec.substr(0, dot);
  out.field = dot == std::string::npos ? "" : spec.substr(dot + 1);
  for (auto& c : obj.components())
    if (!c->destroying() && ef::componentTypeName(*c) == out.type) {
      out.component = c.get();
      return out;
    }
  error = "'" + obj.name() + "' has no " + out.type;
  return out;
}

namespace {

bool setField(ef::GameObject& obj, const std::string& spec, const std::string& value, std::string& error) {
  ComponentField cf = findComponentField(obj, spec, error);
  if (!cf.component) return false;
  switch (ef::writeField(*cf.component, cf.field, value)) {
    case ef::FieldWrite::Written: return true;
    case ef::FieldWrite::NoField: error = cf.type + " has no field '" + cf.field + "' a script can write"; break;
    case ef::FieldWrite::ReadOnly: error = spec + " can be read but not written"; break;
    case ef::FieldWrite::BadValue: error = "'" + value + "' is not a value for " + spec; break;
    case ef::FieldWrite::NoObject: error = "'" + value + "' is no object " + spec + " can name"; break;
  }
  return false;
}

// Prefers the first live and enabled component with the operation, and falls back on the first one
// that is not.
bool callOperation(ef::World& w, const std::string& op, const std::string& arg, std::string& error) {
  ef::Component* target = nullptr;
  ef::Component* fallback = nullptr;
  for (ef::GameObject* g : w.allObjects()) {
    for (auto& c : g->components()) {
      const ef::OperationTable* t = c->operations();
      if (!t || !t->find(op) || c->destroying()) continue;
      if (c->liveAndEnabled()) {
        target = c.get();
        break;
      }
      if (!fallback) fallback = c.get();
    }
    if (target) break;
  }
  if (!target) target = fallback;
  if (!target) {
    error = "no component in this scene has an operation '" + op + "'";
    return false;
  }
  target->invokeOperation(op, arg);
  return true;
}

}  // namespace

bool applyWrite(ef::World& w, const WorldWrite& write, std::string& error) {
  // A Call carries no object, so it is handled before resolve.
  if (write.kind == WorldWrite::Kind::Call) return callOperation(w, write.what, write.value, error);
  ef::GameObject* obj = resolve(w, write.object);
  if (!obj) {
    error = "no object named '" + write.object.name + "'";
    return false;
  }
  switch (write.kind) {
    case WorldWrite::Kind::SetField: return setField(*obj, write.what, write.value, error);
    case WorldWrite::Kind::SetActive: obj->setActive(write.on); return true;
    case WorldWrite::Kind::SetTag: obj->setTag(write.what); return true;
    case WorldWrite::Kind::Move:
      obj->transform().setPosition(write.position);
      // A body that kept its old velocity would carry on moving from the new place.
      if (auto* rb = obj->getComponent<ef::Rigidbody>(); rb && !rb->isKinematic()) rb->setVelocity(ef::Vec3(0));
      return true;
    // Already handled above; the case is here so that the switch names each kind.
    case WorldWrite::Kind::Call: break;
  }
  return true;
}

}  // namespace app
