#include "app/headless/runner.hpp"

#include "app/game_setup.hpp"
#include "app/headless/runner_detail.hpp"

#include <cmath>
#include <filesystem>

#include "engine/audio/audio.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/input/input.hpp"
#include "engine/input/picking.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/platform/ads.hpp"
#include "engine/platform/app_services.hpp"
#include "engine/platform/data_folder.hpp"
#include "engine/platform/settings.hpp"
#include "engine/platform/vibration.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/on_screen_controls.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/play/game_play_script.hpp"
#include "game/state/game_manager.hpp"

namespace app {

namespace {

// A hit on a descendant counts as a hit on the object, since the collider or graphic that takes
// the press may sit on a child. A null hit counts as a miss.
bool belongsTo(const ef::GameObject* hit, const ef::GameObject& obj) {
  return hit && hit->transform().isChildOf(obj.transform());
}

}  // namespace

// Tries the object's own position first, then the centre of each enabled collider on it or its
// children, and returns at the first point where the pick belongs to the object and no interface
// element lies on top. `out` is written only on success.
bool screenPointOnObject(ef::World& world, ef::GameObject& obj, ef::Vec2& out, ef::Vec2* underUi) {
  // A UI element is pressed at its centre.
  if (auto* rt = obj.getComponent<ef::RectTransform>()) {
    out = rt->screenCenter();
    return true;
  }
  ef::Camera* cam = ef::Camera::main(world);
  if (!cam) return false;
  std::vector<ef::Vec3> points{obj.transform().position()};
  for (ef::Collider* c : obj.getComponentsInChildren<ef::Collider>())
    if (c->enabled()) points.push_back(c->transform().transformPoint(c->center()));
  const ef::Screen& screen = world.screen();
  const float offsets[] = {0, 12, -12, 28, -28};
  for (const ef::Vec3& p : points) {
    ef::Vec3 s = cam->worldToScreenPoint(p);
    // A point behind the camera can still project to x and y values within the screen, so depth
    // has to rule it out before they are used.
    if (s.z <= 0) continue;
    // The exact point comes first. For a projection at (100, 50) the tries are (100, 50), (100,
    // 62), (100, 38), (100, 78), (100, 22), then the same heights at x 112, and so on over 25
    // points.
    for (float dx : offsets)
      for (float dy : offsets) {
        ef::Vec2 q(s.x + dx, s.y + dy);
        if (q.x < 0 || q.y < 0 || q.x >= float(screen.width) || q.y >= float(screen.height)) continue;
        // Presses go to UI first: a point under an interface element does not reach the world.
        bool covered = world.service<ef::UiSystem>().hitTest(q) != nullptr;
        // The pick is tested even when the point is covered, because `underUi` may only report a
        // place where the object itself would be hit if the interface were not there.
        if (!belongsTo(ef::pickObject(world, q), obj)) continue;
        if (!covered) {
          out = q;
          return true;
        }
        if (underUi) {
          *underUi = q;
          underUi = nullptr;  // the first such point is kept
        }
      }
  }
  return false;
}

// Both latches are tested before anything runs, so after a quit or a reached bound further calls
// change nothing in the world and add nothing to the count.
bool ScriptRunner::frame() {
  if (quit_) return false;
  // A negative bound means no limit. With a bound of 10, ten frames run and the eleventh request
  // sets the latch, so a script that ends exactly on the bound still passes.
  if (frameBound_ >= 0 && frames_ >= frameBound_) {
    boundHit_ = true;
    return false;
  }
  // Taken before the frame because the frame itself may switch scenes. The extra frame that a
  // switch causes is counted against the bound like any other, and its result becomes the result
  // of this call.
  int scene = world_.scenes().activeSceneId();
  // With a front end's driver set, the world is not stepped here, as the driver runs the frame
  // itself. A false from it ends the run as a quit, and that last call is not counted.
  if (driver_) {
    if (!driver_()) {
      quit_ = true;  // the window was closed
      return false;
    }
  } else {
    world_.frame(kHeadlessFrame);
  }
  ++frames_;
  // The frame in which the game asks to quit still counts and returns true; the next call is the
  // one that returns false.
  if (world_.service<ef::AppServices>().quitRequested()) quit_ = true;
  // A scene that loaded at the end of this frame starts in the next one; run it, so the step
  // after a scene change sees the new scene started (its start-up popups shown, its fields set).
  if (world_.scenes().activeSceneId() != scene && !quit_) return frame();
  return true;
}

// Stops early on a quit or at the bound. A count of zero or less runs nothing and returns true.
bool ScriptRunner::runFrames(int64_t n) {
  for (int64_t i = 0; i < n; ++i)
    if (!frame()) return false;
  return true;
}

// Reports a check that did not hold and returns its status, so a handler can return this call
// directly.
int ScriptRunner::fail(const Step& s, const std::string& expected, const std::string& got) {
  err_ << "line " << s.line << ": expected " << expected << ", got " << got << "\n";
  return 1;
}

// Reports a script that asks for something the program or scene does not have, with a status
// distinct from that of a failed check.
int ScriptRunner::unknown(const Step& s, const std::string& what) {
  err_ << "line " << s.line << ": " << what << "\n";
  return 2;
}

// The opening frame is skipped if frames were already run through this runner, since the first
// scene has then had its start.
int ScriptRunner::run(const Script& script) {
  // The first scene was loaded before the script: let it start before the first step.
  if (frames_ == 0) frame();
  for (const Step& s : script.steps) {
    // With the sound device's clock, so a recording of the run can be read against the steps.
    ef::log::info("SCRIPT", "line ", s.line, " at ", world_.service<ef::Audio>().clock(), " s, frame ", frames_);
    // The step's own status is looked at before the latches, so a step that fails is reported as
    // failed even if the game quit while it ran.
    int status = step(s);
    if (status != 0) return status;
    // A quit counts as a normal end: the remaining steps are not run and the status is 0.
    if (quit_) {
      out_ << "line " << s.line << ": the game quit\n";
      return 0;
    }
    if (boundHit_) {
      err_ << "line " << s.line << ": stopped at the frame bound of " << frameBound_ << " frames\n";
      return 1;
    }
  }
  return 0;
}

// Presses without releasing. The pointer stays down until a release step, or until the caller
// lifts it, which is how hold and click build on this.
int ScriptRunner::pressObject(const Step& s, const std::string& name) {
  ef::GameObject* obj = activeNamed(world_, name);
  if (!obj) {
    if (objectsNamed(world_, name).empty()) return unknown(s, "no object named '" + name + "'");
    return fail(s, "'" + name + "' active to press it", "inactive");
  }
  auto& input = world_.service<ef::Input>();
  // `covered` starts at -1, which no on-screen point can have, so a value of at least 0 later on
  // shows that a covered point was found.
  ef::Vec2 p, covered(-1);
  if (auto* rt = obj->getComponent<ef::RectTransform>()) {
    // An interface element is pressed at its centre, as a finger would: whatever lies over it
    // there takes the press.
    p = rt->screenCenter();
    // The topmost element at the centre must be the object or one of its descendants; otherwise
    // the step fails before the pointer has moved.
    if (!belongsTo(world_.service<ef::UiSystem>().hitTest(p), *obj))
      return fail(s, "'" + name + "' to take the press", "something above it");
    input.pointerMoveTo(p);
    input.pointerPress();
  } else if (screenPointOnObject(world_, *obj, p, &covered)) {
    input.pointerMoveTo(p);
    input.pointerPress();
  } else if (covered.x >= 0) {
    // In view but under an interface element (a popup, its dim layer): the finger lands on
    // that, as a player's would, and the object is not pressed.
    input.pointerMoveTo(covered);
    input.pointerPress();
  } else {
    // Not reachable through the screen from here (behind another object or out of view):
    // press it directly so a script can still drive it.
    input.pressObject(obj);
  }
  // Whichever way the press was made, one frame lets the world act on it before the next step
  // looks.
  frame();
  return 0;
}

int ScriptRunner::click(const Step& s) {
  const std::string& op = s.args[0];
  std::string arg = s.args.size() > 1 ? s.args[1] : "";
  auto& ui = world_.service<ef::UiSystem>();
  auto& input = world_.service<ef::Input>();
  if (ef::Button* b = ui.findButton(op, arg)) {
    auto* rt = b->getComponent<ef::RectTransform>();
    ef::Vec2 p = rt ? rt->screenCenter() : ef::Vec2(0);
    if (ui.pressTargetAt(p) != b)
      return fail(s, "the button bound to " + op + (arg.empty() ? "" : " " + arg) + " to take the press",
                  "something above it");
    input.pointerMoveTo(p);
    input.pointerPress();
    input.pointerRelease();
    frame();
    return 0;
  }
  auto bound = ui.buttonsBoundTo(op, arg);
  if (!bound.empty())
    return fail(s, "an active, interactable button bound to " + op + (arg.empty() ? "" : " " + arg),
                boundButtonState(bound));
  // No button: a press and release on the object of that name.
  if (objectsNamed(world_, op).empty()) return unknown(s, "no button bound to '" + op + "' and no object of that name");
  if (int st = pressObject(s, op); st != 0) return st;
  input.pointerRelease();
  frame();
  return 0;
}

int ScriptRunner::call(const Step& s) {
  WorldWrite w;
  w.kind = WorldWrite::Kind::Call;
  w.what = s.args[0];
  w.value = s.args.size() > 1 ? s.args[1] : "";
  return write(s, w);
}

// Every write goes through here, so a listener hears each one that took effect, in order.
int ScriptRunner::write(const Step& s, const WorldWrite& w) {
  if (writes_) writes_->writing();
  std::string error;
  if (!applyWrite(world_, w, error)) return unknown(s, error);
  if (writes_) writes_->wrote(w);
  return 0;
}

int ScriptRunner::setOnObject(const Step& s) {
  ef::GameObject* obj = namedObject(world_, s.args[0]);
  if (!obj) return unknown(s, "no object named '" + s.args[0] + "'");
  WorldWrite w;
  w.object = refOf(world_, *obj);
  if (s.kind == StepKind::SetField) {
    w.kind = WorldWrite::Kind::SetField;
    w.what = s.args[1];
    w.value = s.args[2];
  } else if (s.kind == StepKind::SetActive) {
    w.kind = WorldWrite::Kind::SetActive;
    w.on = s.args[1] == "on";
  } else {
    w.kind = WorldWrite::Kind::SetTag;
    w.what = s.args[1];
  }
  return write(s, w);
}

int ScriptRunner::step(const Step& s) {
  auto& input = world_.service<ef::Input>();
  switch (s.kind) {
    case StepKind::Start:
      if (world_.scenes().indexOf(s.args[0]) < 0) return unknown(s, "no scene '" + s.args[0] + "'");
      pickModeFor(s.args[0], false);
      world_.scenes().loadNow(s.args[0]);
      frame();  // the scene starts before the next step
      return 0;
    case StepKind::Wait: runFrames(int64_t(std::llround(s.number * 60.0))); return 0;
    case StepKind::Frames: runFrames(int64_t(s.number)); return 0;
    case StepKind::Click: return click(s);
    case StepKind::Press: return pressObject(s, s.args[0]);
    case StepKind::Release:
      input.pointerRelease();
      frame();
      return 0;
    case StepKind::Hold: {
      if (int st = pressObject(s, s.args[0]); st != 0) return st;
      int64_t n = int64_t(std::llround(s.number * 60.0));
      runFrames(n > 0 ? n - 1 : 0);
      input.pointerRelease();
      frame();
      return 0;
    }
    case StepKind::DragTo: {
      ef::Camera* cam = ef::Camera::main(world_);
      if (!cam) return fail(s, "a main camera to drag with", "none");
      ef::Vec3 p = cam->worldToScreenPoint(ef::Vec3(float(s.x), float(s.y), float(s.z)));
      input.pointerMoveTo(ef::Vec2(p.x, p.y));
      frame();
      return 0;
    }
    case StepKind::Key:
      input.keyEvent(ef::Key::Back, true);
      frame();
      input.keyEvent(ef::Key::Back, false);
      return 0;
    case StepKind::Call: return call(s);
    case StepKind::SetPref: {
      auto& settings = world_.service<ef::Settings>();
      if (!settings.setInt(s.args[0], int32_t(s.number))) return unknown(s, "not stored: " + settings.refusal());
      return 0;
    }
    case StepKind::SetState:
      if (!GameManager::Instance().getField(s.args[0])) return unknown(s, "no state field '" + s.args[0] + "'");
      if (!GameManager::Instance().setField(s.args[0], s.args[1]))
        return unknown(s, "'" + s.args[1] + "' is not a value for " + s.args[0]);
      return 0;
    case StepKind::SetField:
    case StepKind::SetActive:
    case StepKind::SetTag: return setOnObject(s);
    case StepKind::Autopilot:
      if (!autopilot_) return unknown(s, "no autopilot in this program");
      return autopilot_(s.args[0], s.line);
    case StepKind::Stick: return stick(s);
    case StepKind::Move: return move(s);
    case StepKind::Expect: return expect(s);
  }
  return 0;
}

int ScriptRunner::stick(const Step& s) {
  ef::Joystick* stick = nullptr;
  for (ef::GameObject* g : world_.allObjects()) {
    if (!g->activeInScene() || g->destroying()) continue;
    if (auto* j = g->getComponent<ef::Joystick>(); j && j->liveAndEnabled()) {
      stick = j;
      break;
    }
  }
  if (!stick) return fail(s, "an on-screen stick on the screen", "none");
  auto* rt = stick->getComponent<ef::RectTransform>();
  ef::Rect r = rt->screenRect();
  ef::Vec2 centre = rt->screenCenter();
  if (world_.service<ef::UiSystem>().pressTargetAt(centre) != stick)
    return fail(s, "the on-screen stick to take the press", "something above it");
  // A thumb lands in the middle and pushes out; the stick's radius is half its shorter side.
  float radius = std::min(r.width, r.height) * 0.5f;
  auto& input = world_.service<ef::Input>();
  input.pointerMoveTo(centre);
  input.pointerPress();
  input.pointerMoveTo(centre + ef::Vec2(float(s.x), float(s.y)) * radius);
  runFrames(std::max<int64_t>(1, std::llround(s.number * 60.0)));
  input.pointerMoveTo(centre);
  input.pointerRelease();
  frame();
  return 0;
}

int ScriptRunner::move(const Step& s) {
  ef::GameObject* obj = namedObject(world_, s.args[0]);
  if (!obj) return unknown(s, "no object named '" + s.args[0] + "'");
  WorldWrite w;
  w.kind = WorldWrite::Kind::Move;
  w.object = refOf(world_, *obj);
  w.position = ef::Vec3(float(s.x), float(s.y), float(s.z));
  if (s.args.size() == 2) {
    ef::GameObject* other = namedObject(world_, s.args[1]);
    if (!other) return unknown(s, "no object named '" + s.args[1] + "'");
    w.position = other->transform().position();
  }
  return write(s, w);
}

int ScriptRunner::expect(const Step& s) {
  Checked c = check(s);
  if (c.is == Checked::Is::Error) return unknown(s, c.error);
  bool held = c.is == Checked::Is::Held;
  if (s.negated) return held ? fail(s, "not " + c.expected, c.got) : 0;
  return held ? 0 : fail(s, c.expected, c.got);
}

}  // namespace app
