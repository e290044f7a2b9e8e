#pragma once
// Dragging the forge station's hammers with the pointer.
//
// Drag3D (stone hammer): the press remembers where the pointer was relative to the hammer's
// screen point, so the grab point stays under the finger; every frame while held the hammer
// follows the pointer over the table in x and z (x in [-0.7, 0.7], z in [-2, -0.4]) at its own
// height. Its HammerEffect swings from press to release.
// Drag3DZ (anvil hammer): the same along z only, within [zMin, zMax]; swings its HammerEffect1.
// Both convert through the main camera.
//
//   onPointerDown()   grab, switch the swing on
//   onPointerDrag()   follow the pointer (held, moved or not)
//   onPointerUp()     switch the swing off

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

class HammerEffect1;

class Drag3D : public ef::Component {
 public:
  static constexpr float kMinX = -0.7f, kMaxX = 0.7f;
  static constexpr float kMinZ = -2.0f, kMaxZ = -0.4f;

  void onPointerDown() override;
  void onPointerDrag() override;
  void onPointerUp() override;
  const ef::FieldTable* fields() const override;

 private:
  ef::Vec3 dist{0};
  ef::Vec3 startPos{0};
  float posX = 0;
  float posZ = 0;
  float posY = 0;
};

class Drag3DZ : public ef::Component {
 public:
  float zMin = 0;
  float zMax = 0;

  void onPointerDown() override;
  void onPointerDrag() override;
  void onPointerUp() override;
  const ef::FieldTable* fields() const override;

 private:
  ef::Vec3 dist{0};
  ef::Vec3 startPos{0};
  float posX = 0;
  float posZ = 0;
  float posY = 0;
  ef::Ref<HammerEffect1> swing;  // the one switched on at the press
};
