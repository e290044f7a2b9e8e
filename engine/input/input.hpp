#pragma once
// Input: one pointer (mouse or first touch), keys and named axes, routed once per frame.
//
// Front ends, scripts and tests feed it; game code reads it:
//   feed:  pointerMoveTo(p), pointerPress(), pointerRelease(), keyEvent(k, down),
//          touchDown(id, p), touchMove(id, p), touchUp(id, p) (a touch screen's fingers),
//          setVirtualAxis(name, v) (on-screen controls)
//   read:  pointerPosition(), pointerHeld(), pointerPressedThisFrame(),
//          key(k), keyDown(k) (went down this frame), axis(name), touchCount(), pointerTouch()
//   cursor: setCursorVisible(b) / cursorVisible()   whether the system pointer is drawn (the
//          window front end applies it; touch screens have none)
//   listen: setFeedListener(fn)   fn(feed) hears every feeding call above as it is made (a
//          recording of a session keeps them); releaseAll is heard as itself, not as the
//          releases it makes
//
// Touches: a finger that lands while the pointer is free becomes the pointer (it presses,
// drags and releases exactly as the mouse does, buttons and world objects included). Any other
// finger goes only to the UI, which hands it to an on-screen control under it that takes a
// finger of its own (the stick, the look pad) and is not already following one; that control
// follows that finger until it lifts. Elsewhere a second finger does nothing, so two thumbs
// can walk and look at once without a stray press.
//
// Routing (input phase of the frame, events in the order they came): a press goes to the UI
// handler first (the topmost UI element that takes presses); if it declines, to the object that
// the world picker finds under the pointer (the nearest collider seen from the main camera). The
// pressed object's components get onPointerDown, onPointerDrag every later frame while held
// (moved or not) and onPointerUp wherever the pointer is released.
//
// Axes: "Move X" and "Move Y" are fed by the arrow keys and WASD and by any virtual value
// of the same name; other names ("Camera X", "Camera Y") only by virtual values. A read is the
// sum, clamped to [-1, 1].
//
// Screen points are pixels from the bottom-left corner, y up.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/subsystem.hpp"
#include "engine/math/math.hpp"

namespace ef {

class GameObject;

enum class Key { Back, Left, Right, Up, Down, W, A, S, D, Space, Enter, F12, Count };

// What the UI module offers the router.
class UiPointerHandler {
 public:
  virtual ~UiPointerHandler() = default;
  // A press at p; true when a UI element took it (then the world never sees it).
  virtual bool pointerDown(Vec2 p) = 0;
  // Every frame while a press the UI took is held (on-screen sticks follow the pointer).
  virtual void pointerHeld(Vec2 /*p*/) {}
  // Release of a press the UI took.
  virtual void pointerUp(Vec2 p) = 0;
  // The pointer is at p this frame (enter and exit tracking).
  virtual void pointerAt(Vec2 /*p*/, bool /*present*/) {}
  // Whether a UI element that takes presses lies under p.
  virtual bool blocksPointer(Vec2 /*p*/) const { return false; }
  // A finger other than the pointer's went down at p; true when a UI element took it (it then
  // gets touchHeld every frame and touchUp once, with that id).
  virtual bool touchDown(int /*id*/, Vec2 /*p*/) { return false; }
  virtual void touchHeld(int /*id*/, Vec2 /*p*/) {}
  virtual void touchUp(int /*id*/, Vec2 /*p*/) {}
};

using WorldPicker = std::function<GameObject*(Vec2 screenPoint)>;

// One feeding call, as a listener hears it.
struct InputFeed {
  enum class Kind { Move, Press, Release, PressObject, Key, TouchDown, TouchMove, TouchUp, Axis, ReleaseAll, Present };
  Kind kind = Kind::Move;
  Vec2 pos{0};                   // Move and the touches
  Key key = Key::Back;           // Key
  bool down = false;             // Key (down or up), Present (present or not)
  int touch = 0;                 // the touches' id
  GameObject* target = nullptr;  // PressObject
  std::string_view axis;         // Axis: its name and value
  float value = 0;
};
using InputFeedListener = std::function<void(const InputFeed&)>;

class Input : public Subsystem {
 public:
  // ---- feeding ----
  void pointerMoveTo(Vec2 p);
  void pointerPress();
  void pointerRelease();
  // A press that goes straight to `target` (scripts and tests use it when the object cannot be
  // reached through the screen); it is held, dragged and released like any other press.
  void pressObject(GameObject* target);
  // The pointer is over the window or not (a touch screen has it only while touching).
  void setPointerPresent(bool present);
  void keyEvent(Key k, bool down);
  // A finger of a touch screen, by the id the front end keeps for it while it is down. A
  // cancelled touch is lifted with touchUp where it last was.
  void touchDown(int id, Vec2 p);
  void touchMove(int id, Vec2 p);
  void touchUp(int id, Vec2 p);
  void setVirtualAxis(const std::string& name, float value);
  // Drops every held key, press, touch and virtual value (focus loss).
  void releaseAll();

  // ---- reading ----
  Vec2 pointerPosition() const { return pos_; }
  // Pointer as a screen point with depth 0, the form camera conversions take.
  Vec3 mousePosition() const { return Vec3(pos_, 0); }
  bool pointerHeld() const { return held_; }
  bool pointerPressedThisFrame() const { return pressedThisFrame_; }
  bool pointerReleasedThisFrame() const { return releasedThisFrame_; }
  bool key(Key k) const { return keys_[int(k)]; }
  bool keyDown(Key k) const { return keysDown_[int(k)]; }
  bool keyUp(Key k) const { return keysUp_[int(k)]; }
  [[nodiscard]] float axis(std::string_view name) const;
  [[nodiscard]] float virtualAxis(std::string_view name) const;
  [[nodiscard]] float keyboardAxis(std::string_view name) const;
  // Fingers down (after this frame's events).
  [[nodiscard]] int touchCount() const { return int(touches_.size()); }
  // The id of the finger that is the pointer, or -1 (no finger, or the mouse has it).
  [[nodiscard]] int pointerTouch() const;

  void setCursorVisible(bool visible) { cursorVisible_ = visible; }

  void setFeedListener(InputFeedListener fn) { listener_ = std::move(fn); }
  [[nodiscard]] bool cursorVisible() const { return cursorVisible_; }

  // ---- routing ----
  void setUiHandler(UiPointerHandler* h) { ui_ = h; }
  UiPointerHandler* uiHandler() const { return ui_; }
  void setWorldPicker(WorldPicker p) { picker_ = std::move(p); }
  GameObject* pressedObject() const { return pressed_.get(); }
  bool uiHasPress() const { return uiPress_; }

  void input() override;
  void sceneUnloading() override;

 private:
  enum class EventType { Move, Press, PressObject, Release, Key, TouchDown, TouchMove, TouchUp };
  struct Event {
    explicit Event(EventType t) : type(t) {}
    EventType type;
    Vec2 pos{};
    Key key = Key::Back;
    bool down = false;
    int touch = 0;
    Ref<GameObject> target;
  };
  void queueTouch(EventType type, int id, Vec2 p);
  // What a finger is doing: being the pointer, held by a UI control, or nothing at all.
  enum class TouchRole { Pointer, Ui, Ignored };
  struct Touch {
    int id = 0;
    Vec2 pos{};
    TouchRole role = TouchRole::Ignored;
  };
  void deliver(GameObject* obj, int hook);
  void press(const Event& e);
  void release();
  void touchEvent(const Event& e);
  Touch* findTouch(int id);

  std::vector<Event> queue_;
  Vec2 pos_{0, 0};
  bool present_ = true;
  bool cursorVisible_ = true;
  bool held_ = false;
  bool pressedThisFrame_ = false;
  bool releasedThisFrame_ = false;
  bool uiPress_ = false;
  bool dragEligible_ = false;
  Ref<GameObject> pressed_;
  bool keys_[int(Key::Count)] = {};
  bool keysDown_[int(Key::Count)] = {};
  bool keysUp_[int(Key::Count)] = {};
  std::unordered_map<std::string, float> virtual_;
  std::vector<Touch> touches_;  // fingers down, in the order they landed
  UiPointerHandler* ui_ = nullptr;
  WorldPicker picker_;
  InputFeedListener listener_;
  bool releasingAll_ = false;  // releaseAll's own calls are not heard apart from it
  void heard(const InputFeed& f) const {
    if (listener_ && !releasingAll_) listener_(f);
  }
};

}  // namespace ef
