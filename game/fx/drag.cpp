/*
 * Moves an object with the pointer by converting screen positions to world points through the main
 * camera. The press must come first, because it records the depth and the offset that each drag
 * step then uses. Listeners are called after the object has moved, and they are called even when
 * there is no camera and it stayed where it was.
 */
#include "game/fx/drag.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/math/math.hpp"
#include "engine/render/camera.hpp"

// ---------------------------------------------------------------- notifications

int Drag::Notification::add(Listener fn) {
  // Each action counts its own ids from 1, so an id means something only together with the action
  // it was given for.
  int id = next_++;
  listeners_.emplace_back(id, std::move(fn));
  return id;
}

void Drag::Notification::remove(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Drag::Notification::raise() const {
  // A copy: a listener may subscribe or unsubscribe while it runs.
  std::vector<std::pair<int, Listener>> now = listeners_;
  // Because the copy is what runs, a listener removed during this round is still called in it, and
  // one added waits for the next.
  for (const auto& l : now)
    if (l.second) l.second();
}

Drag::Notification& Drag::notification(Action action) {
  switch (action) {
    case Action::Down: return ActionDownEvent;
    case Action::Move: return ActionMoveEvent;
    case Action::Up: break;
  }
  return ActionUpEvent;
}

int Drag::subscribe(Action action, Listener fn) { return notification(action).add(std::move(fn)); }

void Drag::unsubscribe(Action action, int id) { notification(action).remove(id); }

// ---------------------------------------------------------------- the drag

bool Drag::pointerWorldPoint(ef::Vec3& out) const {
  ef::Camera* cam = ef::Camera::main(world());
  if (!cam) {
    ef::log::error("FX", "Drag '", name(), "': no main camera to drag through");
    return false;
  }
  ef::Vec2 p = world().service<ef::Input>().pointerPosition();
  out = cam->screenToWorldPoint(ef::Vec3(p, screenPoint.z));
  return true;
}

void Drag::onPointerDown() {
  // The object's own depth: at depth 0 a perspective camera turns every pointer position into
  // its own position, and nothing would move.
  if (ef::Camera* cam = ef::Camera::main(world())) screenPoint = cam->worldToScreenPoint(transform().position());
  ef::Vec3 w;
  // An object at x = 2 grabbed at 1.5 keeps an offset of 0.5, so a pointer at 3 puts it at 3.5.
  if (pointerWorldPoint(w)) offset = transform().position() - w;
  ActionDownEvent.raise();
}

void Drag::onPointerDrag() {
  ef::Vec3 w;
  if (pointerWorldPoint(w)) transform().setPosition(ef::Vec3(w.x + offset.x, w.y + offset.y, 0));
  ActionMoveEvent.raise();
}

void Drag::onPointerUp() {
  world().service<ef::Input>().setCursorVisible(true);
  ActionUpEvent.raise();
}
