#pragma once
// The mould choice.
//
// DyeSelection (on each mould of the selection display, `id` = its mould number from 1): when it
// starts, an absent choice ("Dye" reads 0) becomes 5, and the stored mould's model, label and
// stand get the outline. Pressing it (not while the pointer is over a popup) plays
// "DyeSelection", stores `id` under "Dye" and moves the outline to this mould's entries.
// DyeObjects: a marker that publishes itself as DyeObjects::Static.
//
//   sel->picks()      presses this mould took since the scene started (the smithy's cues ask)

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/singleton.hpp"

class DyeSelection : public ef::Component {
 public:
  std::vector<ef::Ref<ef::GameObject>> dyes;       // mould models, in mould-number order
  std::vector<ef::Ref<ef::GameObject>> texts;      // their labels
  std::vector<ef::Ref<ef::GameObject>> cylinders;  // their stands
  int id = 1;

  void start() override;
  void onPointerDown() override;

  [[nodiscard]] int picks() const { return picks_; }
  const ef::FieldTable* fields() const override;

 private:
  void outline(int mould);

  int picks_ = 0;
};

class DyeObjects : public ef::Singleton<DyeObjects> {
 public:
};
