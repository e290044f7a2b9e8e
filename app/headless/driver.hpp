#pragma once
// What the autopilots play with: one frame at a time under a frame budget, taps on buttons,
// presses on world objects, the look pad and the on-screen stick, exactly as a player would.
//
//   Driver d(world, runner, frameBudget);
//   d.step(), frames(n), until(pred, max, what)     false (with failure()) once the budget is spent
//   d.clickButton(op, arg), pressWorld(obj), release(), movePointer(p)
//   d.lookToward(point, maxFrames), walkTo(player, target, within, maxFrames)
//   autopilotTrace()     --verbose: the autopilots say what they press and steer

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "app/headless/runner.hpp"
#include "engine/core/transform.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_system.hpp"

namespace app {

bool& autopilotTrace();

// Why a run stopped short; empty while it goes on.
struct Failure {
  std::string why;
  explicit operator bool() const { return !why.empty(); }
};

class Driver {
 public:
  Driver(ef::World& w, ScriptRunner& r, int64_t limit) : world_(w), runner_(r), limit_(limit) {}

  ef::Input& input() { return world_.service<ef::Input>(); }
  int64_t used() const { return used_; }

  // One frame; false (with a reason) once the run's frame budget is spent or the game ended.
  bool step() {
    if (used_ >= limit_) {
      fail_ = {"it did not finish within " + std::to_string(limit_) + " frames"};
      return false;
    }
    if (!runner_.frame()) {
      fail_ = {runner_.quit() ? "the game quit" : "the frame bound was reached"};
      return false;
    }
    ++used_;
    return true;
  }
  bool frames(int n) {
    for (int i = 0; i < n; ++i)
      if (!step()) return false;
    return true;
  }
  // Runs frames until pred() holds; false if the budget (or `max` frames) ran out first.
  bool until(const std::function<bool()>& pred, int max, const std::string& what) {
    for (int i = 0; i < max; ++i) {
      if (pred()) return true;
      if (!step()) return false;
    }
    if (pred()) return true;
    fail_ = {"gave up waiting for " + what};
    return false;
  }
  const Failure& failure() const { return fail_; }
  void setFailure(std::string why) { fail_ = {std::move(why)}; }

  ef::GameObject* active(const std::string& name) { return world_.find(name); }

  // A tap on the button bound to `op` (and `arg`).
  bool clickButton(const std::string& op, const std::string& arg = {}) {
    ef::Button* b = world_.service<ef::UiSystem>().findButton(op, arg);
    if (!b) {
      fail_ = {"no button for " + op + (arg.empty() ? "" : " " + arg) + " is shown"};
      return false;
    }
    ef::Vec2 p = b->getComponent<ef::RectTransform>()->screenCenter();
    input().pointerMoveTo(p);
    input().pointerPress();
    input().pointerRelease();
    return step();
  }

  // A press on a world object, where the screen shows it.
  bool pressWorld(ef::GameObject& obj) {
    ef::Vec2 p;
    if (!screenPointOnObject(world_, obj, p)) {
      fail_ = {"cannot reach " + obj.name() + " on the screen"};
      return false;
    }
    input().pointerMoveTo(p);
    input().pointerPress();
    pointer_ = p;
    bool ok = step();
    if (autopilotTrace()) {
      ef::GameObject* got = input().pressedObject();
      std::fprintf(stderr, "press %s at (%.0f %.0f) -> %s\n", obj.name().c_str(), p.x, p.y,
                   got ? got->name().c_str() : "nothing");
    }
    return ok;
  }
  void release() { input().pointerRelease(); }
  void movePointer(ef::Vec2 p) {
    pointer_ = p;
    input().pointerMoveTo(p);
  }
  ef::Vec2 pointer() const { return pointer_; }

  // Turns the follow camera with the look pad until it faces `target` (within a few degrees).
  bool lookToward(const ef::Vec3& target, int maxFrames) {
    ef::GameObject* pad = world_.find("LookPad");
    if (!pad) {
      fail_ = {"no look pad"};
      return false;
    }
    ef::Vec2 start = pad->getComponent<ef::RectTransform>()->screenCenter();
    input().pointerMoveTo(start);
    input().pointerPress();
    if (!step()) return false;
    ef::Vec2 p = start;
    bool faced = false;
    for (int i = 0; i < maxFrames; ++i) {
      ef::Camera* cam = ef::Camera::main(world_);
      if (!cam) break;
      ef::Vec3 f = cam->transform().forward();
      ef::Vec3 to = target - cam->transform().position();
      float angle = ef::deltaAngle(std::atan2(f.x, f.z) * ef::kRad2Deg, std::atan2(to.x, to.z) * ef::kRad2Deg);
      if (std::abs(angle) < 6) {
        faced = true;
        break;
      }
      // Dragging right turns the view right (toward a larger heading).
      p.x += angle > 0 ? std::min(12.0f, angle) : std::max(-12.0f, angle);
      input().pointerMoveTo(p);
      if (!step()) return false;
    }
    input().pointerRelease();
    if (!step()) return false;
    if (!faced) fail_ = {"the camera did not turn toward the target"};
    return faced;
  }

  // Walks the character to `target` on the ground with the on-screen stick; true on arrival.
  bool walkTo(ef::GameObject& player, const ef::Vec3& target, float within, int maxFrames) {
    ef::GameObject* stickObj = world_.find("Stick");
    if (!stickObj) {
      fail_ = {"no on-screen stick"};
      return false;
    }
    auto* rt = stickObj->getComponent<ef::RectTransform>();
    ef::Vec2 centre = rt->screenCenter();
    float radius = rt->screenRect().width * 0.5f;
    input().pointerMoveTo(centre);
    input().pointerPress();
    bool arrived = false;
    for (int i = 0; i < maxFrames; ++i) {
      ef::Vec3 pos = player.transform().position();
      ef::Vec3 to = target - pos;
      to.y = 0;
      float dist = glm::length(to);
      if (dist < within) {
        arrived = true;
        break;
      }
      ef::Camera* cam = ef::Camera::main(world_);
      ef::Vec3 fwd = cam ? cam->transform().forward() : ef::kForward;
      fwd.y = 0;
      fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : ef::kForward;
      ef::Vec3 right(fwd.z, 0, -fwd.x);
      ef::Vec3 dir = to / dist;
      // Slow down near the target so the character stops facing where it went.
      float speed = std::min(1.0f, 0.35f + dist * 0.5f);
      ef::Vec2 stick(glm::dot(dir, right), glm::dot(dir, fwd));
      input().pointerMoveTo(centre + stick * radius * 0.9f * speed);
      if (!step()) return false;
    }
    input().pointerMoveTo(centre);
    input().pointerRelease();
    if (!step()) return false;
    if (!arrived) fail_ = {"the character did not reach where it walked to"};
    return arrived;
  }

 private:
  ef::World& world_;
  ScriptRunner& runner_;
  int64_t limit_;
  int64_t used_ = 0;
  Failure fail_;
  ef::Vec2 pointer_{0};
};

}  // namespace app
