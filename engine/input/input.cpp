/*
 * Collects pointer, key and touch events as they are fed and turns them into per-frame state and
 * component callbacks. Feeding calls tell the listener first and then mostly just queue an event;
 * pointer presence and virtual axes take effect at once. input() must run once per frame: it
 * clears the one-frame flags, drains the queue in order through press(), release() and
 * touchEvent(), then reports held presses to the UI or drags to the pressed object. A mouse press
 * and the pointer finger share the same held state, so only one of them is in charge at a time.
 */
#include "engine/input/input.hpp"

#include <algorithm>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/input/picking.hpp"

namespace ef {

namespace {
InputFeed feed(InputFeed::Kind kind, Vec2 pos = Vec2(0)) {
  InputFeed f;
  f.kind = kind;
  f.pos = pos;
  return f;
}
}  // namespace

void Input::pointerMoveTo(Vec2 p) {
  heard(feed(InputFeed::Kind::Move, p));
  Event e{EventType::Move};
  e.pos = p;
  queue_.push_back(e);
}
void Input::pointerPress() {
  heard(feed(InputFeed::Kind::Press));
  queue_.push_back(Event{EventType::Press});
}
void Input::pointerRelease() {
  heard(feed(InputFeed::Kind::Release));
  queue_.push_back(Event{EventType::Release});
}

// The event holds a Ref rather than the raw pointer, since the target may go away before input()
// handles the event.
void Input::pressObject(GameObject* target) {
  InputFeed f = feed(InputFeed::Kind::PressObject);
  f.target = target;
  heard(f);
  Event e{EventType::PressObject};
  e.target = target;
  queue_.push_back(e);
}

void Input::setPointerPresent(bool present) {
  InputFeed f = feed(InputFeed::Kind::Present);
  f.down = present;
  heard(f);
  present_ = present;
}

void Input::keyEvent(Key k, bool down) {
  InputFeed f = feed(InputFeed::Kind::Key);
  f.key = k;
  f.down = down;
  heard(f);
  Event e{EventType::Key};
  e.key = k;
  e.down = down;
  queue_.push_back(e);
}

void Input::queueTouch(EventType type, int id, Vec2 p) {
  InputFeed f = feed(type == EventType::TouchDown   ? InputFeed::Kind::TouchDown
                     : type == EventType::TouchMove ? InputFeed::Kind::TouchMove
                                                    : InputFeed::Kind::TouchUp,
                     p);
  f.touch = id;
  heard(f);
  Event e{type};
  e.touch = id;
  e.pos = p;
  queue_.push_back(e);
}

void Input::touchDown(int id, Vec2 p) { queueTouch(EventType::TouchDown, id, p); }
void Input::touchMove(int id, Vec2 p) { queueTouch(EventType::TouchMove, id, p); }
void Input::touchUp(int id, Vec2 p) { queueTouch(EventType::TouchUp, id, p); }

// Replaces the previous value of that name and stays until set again or cleared by releaseAll.
void Input::setVirtualAxis(const std::string& name, float value) {
  InputFeed f = feed(InputFeed::Kind::Axis);
  f.axis = name;
  f.value = value;
  heard(f);
  virtual_[name] = value;
}

// Key, touch and pointer releases are queued and take effect in the next input(), while virtual
// values vanish immediately. Because touchUp only queues, touches_ does not change under the loop.
void Input::releaseAll() {
  heard(feed(InputFeed::Kind::ReleaseAll));
  releasingAll_ = true;
  for (int k = 0; k < int(Key::Count); ++k)
    if (keys_[k]) keyEvent(Key(k), false);
  // Fingers first: the pointer's finger releases the pointer itself.
  for (const Touch& t : touches_) touchUp(t.id, t.pos);
  // Needed only when no finger is the pointer, as with a mouse press or pressObject.
  if (held_ && pointerTouch() < 0) pointerRelease();
  virtual_.clear();
  releasingAll_ = false;
}

int Input::pointerTouch() const {
  for (const Touch& t : touches_)
    if (t.role == TouchRole::Pointer) return t.id;
  return -1;
}

// The result points into touches_, so adding or erasing a touch invalidates it.
Input::Touch* Input::findTouch(int id) {
  for (Touch& t : touches_)
    if (t.id == id) return &t;
  return nullptr;
}

float Input::virtualAxis(std::string_view name) const {
  auto it = virtual_.find(std::string(name));
  return it == virtual_.end() ? 0.0f : it->second;
}

// Two keys for the same direction count once and opposite keys cancel: Left with A gives -1, Left
// with D gives 0.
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
  // A held Right key with a virtual 0.5 sums to 1.5 and reads 1; with a virtual -0.5 it reads 0.5.
  return std::clamp(keyboardAxis(name) + virtualAxis(name), -1.0f, 1.0f);
}

// Hook 0 is down, 1 is drag and 2 is up. The components are gathered as Refs first, because a
// callback may add or remove components while the list is being walked.
void Input::deliver(GameObject* obj, int hook) {
  if (!obj) return;
  std::vector<Ref<Component>> comps;
  for (auto& c : obj->components()) comps.emplace_back(c.get());
  for (auto& r : comps) {
    Component* c = r.get();
    if (!c || !c->enabled() || c->destroying()) continue;
    // A press needs a live, active object; the release reaches it wherever it went meanwhile.
    if (hook != 2 && !obj->activeInScene()) continue;
    switch (hook) {
      case 0: c->onPointerDown(); break;
      case 1: c->onPointerDrag(); break;
      default: c->onPointerUp(); break;
    }
  }
}

void Input::press(const Event& e) {
  if (held_) return;  // one pointer: a second press without a release is ignored
  // Set even if nothing is hit, so a press on empty space still occupies the pointer until
  // release.
  held_ = true;
  pressedThisFrame_ = true;
  dragEligible_ = false;
  if (e.type == EventType::PressObject) {
    uiPress_ = false;
    pressed_ = e.target.get();
    deliver(e.target.get(), 0);
    return;
  }
  // pos_ reflects just the moves queued before this press, so the hit test uses the point where
  // the press happened.
  uiPress_ = ui_ && ui_->pointerDown(pos_);
  if (!uiPress_) {
    GameObject* hit = picker_ ? picker_(pos_) : pickObject(world(), pos_);
    pressed_ = hit;
    deliver(hit, 0);
  }
}

void Input::release() {
  if (!held_) return;
  held_ = false;
  releasedThisFrame_ = true;
  dragEligible_ = false;
  if (uiPress_) {
    uiPress_ = false;
    if (ui_) ui_->pointerUp(pos_);
  } else if (GameObject* obj = pressed_.get()) {
    // Cleared before delivery, so pressedObject() is already null inside onPointerUp.
    pressed_.reset();
    deliver(obj, 2);
  }
  pressed_.reset();
}

void Input::touchEvent(const Event& e) {
  Touch* t = findTouch(e.touch);
  switch (e.type) {
    case EventType::TouchDown: {
      if (t) {  // already down (a repeated report): only a move
        t->pos = e.pos;
        if (t->role == TouchRole::Pointer) pos_ = e.pos;
        break;
      }
      Touch fresh{e.touch, e.pos, TouchRole::Ignored};
      if (!held_ && pointerTouch() < 0) {
        fresh.role = TouchRole::Pointer;
        // Recorded before press(), so callbacks asking pointerTouch() already get this finger's
        // id.
        touches_.push_back(fresh);
        pos_ = e.pos;
        press(Event{EventType::Press});
      } else {
        if (ui_ && ui_->touchDown(e.touch, e.pos)) fresh.role = TouchRole::Ui;
        touches_.push_back(fresh);
      }
      break;
    }
    case EventType::TouchMove:
      if (!t) break;
      t->pos = e.pos;
      if (t->role == TouchRole::Pointer) pos_ = e.pos;
      break;
    case EventType::TouchUp: {
      if (!t) break;
      // Copied because the erase below invalidates t; the finger is also out of touchCount()
      // before any release callback runs.
      Touch done = *t;
      done.pos = e.pos;
      touches_.erase(touches_.begin() + (t - touches_.data()));
      if (done.role == TouchRole::Pointer) {
        pos_ = done.pos;
        release();
      } else if (done.role == TouchRole::Ui && ui_) {
        ui_->touchUp(done.id, done.pos);
      }
      break;
    }
    default: break;
  }
}

void Input::input() {
  pressedThisFrame_ = releasedThisFrame_ = false;
  std::fill(std::begin(keysDown_), std::end(keysDown_), false);
  std::fill(std::begin(keysUp_), std::end(keysUp_), false);
  // A press made in an earlier frame drags from this frame on.
  if (held_ && !uiPress_ && pressed_) dragEligible_ = true;

  std::vector<Event> events;
  // Events fed by callbacks land in the emptied queue_ and wait for the next frame, leaving this
  // loop's list untouched.
  events.swap(queue_);
  for (const Event& e : events) {
    switch (e.type) {
      case EventType::Move: pos_ = e.pos; break;
      case EventType::Key: {
        bool& state = keys_[int(e.key)];
        // Only a change of state raises a flag, so a repeated down report is ignored. A tap within
        // one frame sets both keyDown and keyUp though key() reads false.
        if (e.down && !state) keysDown_[int(e.key)] = true;
        if (!e.down && state) keysUp_[int(e.key)] = true;
        state = e.down;
        break;
      }
      case EventType::Press:
      case EventType::PressObject: press(e); break;
      case EventType::Release: release(); break;
      case EventType::TouchDown:
      case EventType::TouchMove:
      case EventType::TouchUp: touchEvent(e); break;
    }
  }

  if (ui_) {
    ui_->pointerAt(pos_, present_);
    if (held_ && uiPress_) ui_->pointerHeld(pos_);
    for (const Touch& t : touches_)
      if (t.role == TouchRole::Ui) ui_->touchHeld(t.id, t.pos);
  }
  // If a held press is released and a new one made in the same frame, press() has cleared
  // dragEligible_, so the new object gets its first drag a frame later.
  if (held_ && !uiPress_ && dragEligible_) deliver(pressed_.get(), 1);
}

void Input::sceneUnloading() {
  // A press does not carry into the next scene; the pointer stays held until released, and a
  // finger a control followed now follows nothing until it lifts.
  pressed_.reset();
  // The release that comes later then only ends the hold, calling neither the UI's pointerUp nor
  // an object's onPointerUp.
  uiPress_ = false;
  dragEligible_ = false;
  for (Touch& t : touches_)
    if (t.role == TouchRole::Ui) t.role = TouchRole::Ignored;
}

}  // namespace ef
