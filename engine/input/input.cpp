#include "engine/input/input.hpp"

#include <algorithm>

#include "engine/core/world.hpp"
#include "engine/input/picking.hpp"

namespace ef {

void Input::pointerMoveTo(Vec2 p) {
  Event e{EventType::Move};
  e.pos = p;
  queue_.push_back(e);
}
void Input::pointerPress() { queue_.push_back(Event{EventType::Press}); }
void Input::pointerRelease() { queue_.push_back(Event{EventType::Release}); }

void Input::pressObject(GameObject* target) {
  Event e{EventType::PressObject};
  e.target = target;
  queue_.push_back(e);
}

void Input::keyEvent(Key k, bool down) {
  Event e{EventType::Key};
  e.key = k;
  e.down = down;
  queue_.push_back(e);
}

void Input::setVirtualAxis(const std::string& name, float value) { virtual_[name] = value; }

void Input::releaseAll() {
  for (int k = 0; k < int(Key::Count); ++k)
    if (keys_[k]) keyEvent(Key(k), false);
  if (held_) pointerRelease();
  virtual_.clear();
}

float Input::virtualAxis(std::string_view name) const {
  auto it = virtual_.find(std::string(name));
  return it == virtual_.end() ? 0.0f : it->second;
}

float Input::keyboardAxis(std::string_view name) const {
  auto pair = [&](Key neg1, Key neg2, Key pos1, Key pos2) {
    float v = 0;
    if (keys_[int(neg1)] || keys_[int(neg2)]) v -= 1;
    if (keys_[int(pos1)] || keys_[int(pos2)]) v += 1;
    return v;
  };
  if (name == "Move X") return pair(Key::Left, Key::A, Key::Right, Key::D);
  if (name == "Move Y") return pair(Key::Down, Key::S, Key::Up, Key::W);
  return 0;
}

float Input::axis(std::string_view name) const {
  return std::clamp(keyboardAxis(name) + virtualAxis(name), -1.0f, 1.0f);
}

void Input::deliver(GameObject* obj, int hook) {
  if (!obj) return;
  std::vector<Ref<Component>> comps;
  for (auto& c : obj->components()) comps.emplace_back(c.get());
  for (auto& r : comps) {
    Component* c = r.get();
    if (!c || !c->enabled() || c->destroying()) continue;
    // A press needs a live, active object; the release reaches it wherever it went meanwhile.
    if (hook != 2 && !obj->activeInHierarchy()) continue;
    switch (hook) {
      case 0: c->onPointerDown(); break;
      case 1: c->onPointerDrag(); break;
      default: c->onPointerUp(); break;
    }
  }
}

void Input::input() {
  pressedThisFrame_ = releasedThisFrame_ = false;
  std::fill(std::begin(keysDown_), std::end(keysDown_), false);
  std::fill(std::begin(keysUp_), std::end(keysUp_), false);
  // A press made in an earlier frame drags from this frame on.
  if (held_ && !uiPress_ && pressed_) dragEligible_ = true;

  std::vector<Event> events;
  events.swap(queue_);
  for (const Event& e : events) {
    switch (e.type) {
      case EventType::Move: pos_ = e.pos; break;
      case EventType::Key: {
        bool& state = keys_[int(e.key)];
        if (e.down && !state) keysDown_[int(e.key)] = true;
        if (!e.down && state) keysUp_[int(e.key)] = true;
        state = e.down;
        break;
      }
      case EventType::Press:
      case EventType::PressObject: {
        if (held_) break;  // one pointer: a second press without a release is ignored
        held_ = true;
        pressedThisFrame_ = true;
        dragEligible_ = false;
        if (e.type == EventType::PressObject) {
          uiPress_ = false;
          pressed_ = e.target.get();
          deliver(e.target.get(), 0);
          break;
        }
        uiPress_ = ui_ && ui_->pointerDown(pos_);
        if (!uiPress_) {
          GameObject* hit = picker_ ? picker_(pos_) : pickObject(world(), pos_);
          pressed_ = hit;
          deliver(hit, 0);
        }
        break;
      }
      case EventType::Release: {
        if (!held_) break;
        held_ = false;
        releasedThisFrame_ = true;
        dragEligible_ = false;
        if (uiPress_) {
          uiPress_ = false;
          if (ui_) ui_->pointerUp(pos_);
        } else if (GameObject* obj = pressed_.get()) {
          pressed_.reset();
          deliver(obj, 2);
        }
        pressed_.reset();
        break;
      }
    }
  }

  if (ui_) {
    ui_->pointerAt(pos_, present_);
    if (held_ && uiPress_) ui_->pointerHeld(pos_);
  }
  if (held_ && !uiPress_ && dragEligible_) deliver(pressed_.get(), 1);
}

void Input::sceneUnloading() {
  // A press does not carry into the next scene; the pointer stays held until released.
  pressed_.reset();
  uiPress_ = false;
  dragEligible_ = false;
}

}  // namespace ef
