/*
 * Turns objects each frame, toward a target or along a camera's view. BillboardBar holds on to a
 * camera and replaces it once it is unusable, Look_At uses a target it is given, and ArrowLookAt
 * searches by tag every time.
 */
#include "game/fx/facing.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"
#include "game/names.hpp"
#include "game/play/game_controller.hpp"

// ---------------------------------------------------------------- BillboardBar

void BillboardBar::useCamera(ef::Camera* cam) {
  m_Camera = cam;
  if (auto* canvas = getComponent<ef::Canvas>())
    canvas->worldCamera = cam;
  else
    ef::log::error("FX", "BillboardBar '", name(), "' has no canvas");
}

void BillboardBar::start() {
  // With no controller or no camera on its object, the bar starts with none, and its first update
  // falls back to the main camera.
  ef::GameObject* camObj = Game_Controller::Static ? Game_Controller::Static->mainCamera.get() : nullptr;
  useCamera(camObj ? camObj->getComponent<ef::Camera>() : nullptr);
}

void BillboardBar::update() {
  ef::Camera* cam = m_Camera.get();
  if (cam && cam->gameObject().activeInScene()) {
    const ef::Transform& view = cam->transform();
    // Looks along the camera's direction rather than at its position, so bars anywhere on screen
    // stay parallel to the view.
    transform().lookAt(transform().position() + view.forward(), view.up());
    return;
  }
  useCamera(ef::Camera::main(world()));
}

const ef::FieldTable* BillboardBar::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<BillboardBar>().add("m_Camera", &BillboardBar::m_Camera);
  return &table;
}

// ---------------------------------------------------------------- Look_At

void Look_At::update() {
  // The slide comes before the target check, so an object without a target still moves but does
  // not turn.
  transform().translate(ef::Vec3(speed * world().time().smoothedFrameTime(), 0, 0), ef::Space::Local);
  if (!target) {
    // Reported once per component, not on every frame.
    if (!missingLogged) ef::log::error("FX", "Look_At '", name(), "' has no target");
    missingLogged = true;
    return;
  }
  transform().lookAt(target->transform().position(), ef::kUp);
}

const ef::FieldTable* Look_At::fields() const {
  static const ef::FieldTable table =
      ef::FieldTable::of<Look_At>().add("target", &Look_At::target).add("speed", &Look_At::speed);
  return &table;
}

// ---------------------------------------------------------------- ArrowLookAt

void ArrowLookAt::update() {
  if (ef::GameObject* point = world().findWithTag(game::tag::Point))
    transform().lookAt(point->transform().position(), ef::kUp);
}
