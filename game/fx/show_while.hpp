#pragma once
// Switching parts of a scene on and off as the game goes, for what no game component does itself.
//
// ShowWhile: shows objects and switches components on while a condition holds, and hides and
// switches them off while it does not. The game's state has no notifications, so the condition
// is asked once a frame; targets are touched only when the answer changes (and on the first
// frame), and onHidden runs after each switch-off.
//   link->condition = [] { return ...; };  link->objects / link->components;  link->onHidden
//
// HidePanel: a button operation "BtnClose" that hides its target (a popup nothing else closes).

#include <functional>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/operations.hpp"

namespace ef {
class GameObject;
}

class ShowWhile : public ef::Component {
 public:
  std::function<bool()> condition;
  std::vector<ef::Ref<ef::GameObject>> objects;
  std::vector<ef::Ref<ef::Component>> components;
  std::function<void()> onHidden;  // after the objects and components are switched off

  void update() override;

 private:
  int last_ = -1;
};

class HidePanel : public ef::Component {
 public:
  ef::Ref<ef::GameObject> target;

  void BtnClose();
  const ef::OperationTable* operations() const override;
};
