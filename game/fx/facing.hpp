#pragma once
// Components that keep an object turned toward something.
//
// BillboardBar (on a world-space canvas, a bar drawn in the world): takes the camera of
// Game_Controller's mainCamera when the scene starts and turns every frame to face the way that
// camera looks, its up as up, so the bar is seen square-on. While that camera's object is
// switched off (or there is none) it takes the scene's main camera instead, facing it from the
// frame after.
// Look_At: every frame slides along its own right axis by speed x the smoothed frame time, then
// turns to face `target` (world up as up), so it circles the target while facing it.
// ArrowLookAt: every frame turns to face the first active object tagged "point" (world up as
// up); with none it keeps its direction.
//
//   bar->m_Camera       the camera it faces (filled in at start and when unusable)
//   fields for scripts: BillboardBar m_Camera (its object's name); Look_At target, speed

#include "engine/core/component.hpp"
#include "engine/render/camera.hpp"

class BillboardBar : public ef::Component {
 public:
  ef::Ref<ef::Camera> m_Camera;

  void start() override;
  void update() override;

  const ef::FieldTable* fields() const override;

 private:
  void useCamera(ef::Camera* cam);
};

class Look_At : public ef::Component {
 public:
  ef::Ref<ef::GameObject> target;
  float speed = 0;

  void update() override;

  const ef::FieldTable* fields() const override;

 private:
  bool missingLogged = false;
};

class ArrowLookAt : public ef::Component {
 public:
  void update() override;
};
