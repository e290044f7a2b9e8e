#pragma once
// The forge station's registries.
//
// ToolsHandler knows the station's tools and, each time the station is switched on, shows the
// anvil hammer and the mould of the stored mould choice ("Dye", 1..5; arrays index at n - 1).
// SwordObjects knows the sword being forged: the whole sword, its cast blade, its bendable blade
// and its bend points (inactive until EnableColliders).
//
//   ToolsHandler::Static     set each time the station is switched on (null before the first)
//   SwordObjects::Static     set when it starts
//   SwordObjects::EnableColliders()   activates every bend point, in order (also an operation)

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/singleton.hpp"
#include "engine/math/math.hpp"

class ToolsHandler : public ef::Singleton<ToolsHandler> {
 public:
  ef::Ref<ef::GameObject> table;
  ef::Ref<ef::GameObject> hammer;  // the stone hammer
  ef::Ref<ef::GameObject> burner;
  ef::Ref<ef::GameObject> mineralsBowl;
  std::vector<ef::Ref<ef::GameObject>> anvilHammers;  // one per mould kind
  std::vector<ef::Ref<ef::GameObject>> dyes;          // the moulds, one per kind
  std::vector<ef::Vec3> midCameraPosition;            // forge camera for hammering, per mould
  std::vector<ef::Vec3> finalCameraPosition;          // forge camera for the show, per mould
  ef::Ref<ef::GameObject> popup;                      // shown when the sword is finished

  void onEnable() override;
  const ef::FieldTable* fields() const override;
};

class SwordObjects : public ef::Singleton<SwordObjects> {
 public:
  ef::Ref<ef::GameObject> sword;
  ef::Ref<ef::GameObject> riggedBlade;
  ef::Ref<ef::GameObject> blade;
  std::vector<ef::Ref<ef::GameObject>> colliders;  // the bend points

  void EnableColliders();
  const ef::FieldTable* fields() const override;

  const ef::OperationTable* operations() const override;
};
