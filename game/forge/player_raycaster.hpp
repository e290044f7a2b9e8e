#pragma once
// PlayerRaycaster: on the walking character. Every frame it probes `Range` units straight ahead;
// facing a "Plane" object (the forge station) shows `forge`, facing open space hides it again,
// facing anything else keeps what is shown.

#include "engine/core/component.hpp"

class PlayerRaycaster : public ef::Component {
 public:
  float Range = 2;
  ef::Ref<ef::GameObject> forge;

  void update() override;

  [[nodiscard]] bool showing() const { return once; }
  const ef::FieldTable* fields() const override;

 private:
  bool once = false;
};
