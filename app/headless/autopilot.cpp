// The autopilot: plays the game by itself through the same pointer and on-screen stick a player
// uses. Forge mode: pick a mould on the display, walk to the station, press the forge button,
// break stones with the hammer until three minerals lie in the bowl, melt, pour, hammer the
// bend points straight, and wait for the new sword on the rack.
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <sstream>

#include "app/front_ends.hpp"
#include "app/headless/runner.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/on_screen_controls.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/forge/bend_sword.hpp"
#include "game/forge/forge_handler.hpp"
#include "game/forge/sword_store.hpp"
#include "game/state/game_manager.hpp"
#include "game/state/player_prefs.hpp"

namespace app {

namespace {

// --verbose: the autopilot says what it presses and steers.
bool g_trace = false;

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

  // A tap on the button bound to `op`.
  bool clickButton(const std::string& op) {
    ef::Button* b = world_.service<ef::UiSystem>().findButton(op);
    if (!b) {
      fail_ = {"no button for " + op + " is shown"};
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
    if (g_trace) {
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
    if (!arrived) fail_ = {"the character did not reach the forge"};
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

ef::Vec2 toScreen(ef::World& w, const ef::Vec3& p) {
  ef::Camera* cam = ef::Camera::main(w);
  ef::Vec3 s = cam ? cam->worldToScreenPoint(p) : ef::Vec3(0);
  return {s.x, s.y};
}

// Holds a dragged tool and steers the pointer until the tool's position reaches `goal`
// (in x and z), or `max` frames pass.
bool steerHeld(Driver& d, ef::World& w, ef::GameObject& tool, const ef::Vec3& goal, int max, float tolerance,
               const std::function<bool()>& done) {
  for (int i = 0; i < max; ++i) {
    if (done && done()) return true;
    ef::Vec3 now = tool.transform().position();
    ef::Vec3 want(goal.x, now.y, goal.z);
    if (glm::length(want - now) < tolerance && !done) return true;
    ef::Vec2 delta = toScreen(w, want) - toScreen(w, now);
    float len = glm::length(delta);
    if (len > 40) delta *= 40 / len;  // a finger moves a little each frame
    d.movePointer(d.pointer() + delta);
    if (g_trace && i % 30 == 0)
      std::fprintf(stderr, "steer %s now (%.3f %.3f) want (%.3f %.3f) delta (%.1f %.1f) pointer (%.0f %.0f) held %d\n",
                   tool.name().c_str(), now.x, now.z, want.x, want.z, delta.x, delta.y, d.pointer().x, d.pointer().y,
                   int(d.input().pointerHeld()));
    if (!d.step()) return false;
  }
  return !done || done();
}

std::vector<ef::GameObject*> landedStones(ef::World& w) {
  std::vector<ef::GameObject*> out;
  for (ef::GameObject* s : w.findAllWithTag("StoneParent")) {
    if (s->getComponent<ef::Rigidbody>()) continue;  // still falling
    bool shell = false;
    for (ef::Transform* c : s->transform().children()) shell = shell || c->gameObject().hasTag("Stone");
    if (shell || s->transform().childCount() > 0) out.push_back(s);
  }
  return out;
}

struct RunResult {
  int slot = 0, mould = 0, price = 0;
  std::string grade;
  int64_t frames = 0;
  bool limit = false;
};

Failure forgeRun(ef::World& w, Driver& d, int mould, RunResult& out) {
  GameManager& gm = GameManager::Instance();
  // The rack fills half a second after the scene wakes.
  if (!d.frames(40)) return d.failure();
  int sceneId = w.scenes().activeSceneId();
  ef::GameObject* player = d.active("Player");
  if (!player) return {"no player in the smithy"};

  // 1. Pick the mould on the display: walk up to it and tap it.
  ef::GameObject* mouldObj = d.active("Mould" + std::to_string(mould));
  if (!mouldObj) return {"no mould " + std::to_string(mould) + " on the display"};
  ef::Vec3 mp = mouldObj->transform().position();
  // In front of the display and a little to the side, so the character stands clear of the view.
  if (!d.walkTo(*player, {mp.x + 0.7f, 0, mp.z + 1.8f}, 0.4f, 900)) return d.failure();
  if (!d.lookToward(mp, 400)) return d.failure();
  if (!d.pressWorld(*mouldObj)) return d.failure();
  d.release();
  if (!d.step()) return d.failure();
  if (_PlayerPrefs::GetDyeNumber() != mould) return {"the mould tap did not choose mould " + std::to_string(mould)};

  // 2. Walk to the forge until its entry shows, then press the forge button.
  if (!d.lookToward({0, 0, -3}, 400)) return d.failure();
  if (!d.walkTo(*player, {0, 0, 5.0f}, 0.5f, 900)) return d.failure();
  if (!d.walkTo(*player, {0, 0, 3.9f}, 0.25f, 600)) return d.failure();
  if (!d.until([&] { return d.active("ForgeEntry") != nullptr; }, 60, "the forge entry to show")) return d.failure();
  if (!d.clickButton("StartForge")) return d.failure();
  if (w.findService<ef::UiSystem>() && d.active("limitPopup")) {
    out.limit = true;
    return {};
  }
  if (!d.active("ForgeStation")) return {"the forge station did not switch on"};

  // 3. Break stones with the hammer until the grade is decided and melting is allowed.
  ef::GameObject* hammer = d.active("StoneHammer");
  if (!hammer) return {"no stone hammer"};
  if (!d.until([&] { return !landedStones(w).empty(); }, 600, "a stone to land")) return d.failure();
  if (!d.pressWorld(*hammer)) return d.failure();
  ef::Ref<ef::GameObject> hammerRef = hammer;
  while (!gm.SwordType) {
    std::vector<ef::GameObject*> stones = landedStones(w);
    if (stones.empty()) {
      if (!d.step()) return d.failure();
      continue;
    }
    ef::Ref<ef::GameObject> target = stones.front();
    ef::Vec3 goal = target->transform().position();
    // Hover over the stone until its shell and minerals are gone or the grade is decided.
    bool ok = steerHeld(d, w, *hammer, goal, 120, 0.03f, [&] { return !target || gm.SwordType.has_value(); });
    if (!ok && d.failure()) return d.failure();
    if (!hammerRef) return {"the hammer went away"};
  }
  d.release();
  if (!d.until([&] { return gm.startMelting; }, 200, "the camera to turn to the bowl")) return d.failure();

  // 4. Hold the crucible to melt, then hold it again to pour.
  ef::GameObject* crucible = d.active("Crucible");
  if (!crucible) return {"no crucible"};
  if (!d.pressWorld(*crucible)) return d.failure();
  if (!d.until([&] { return d.active("indication2") != nullptr; }, 400, "the metal to melt")) return d.failure();
  d.release();
  if (!d.step()) return d.failure();
  if (!d.pressWorld(*crucible)) return d.failure();
  if (!d.until([&] { return d.active("RiggedBlade") != nullptr; }, 400, "the mould to fill")) return d.failure();
  d.release();
  if (!d.until([&] { return d.active("BendPoint1") != nullptr; }, 400, "the sword to reach the anvil"))
    return d.failure();

  // 5. Hammer every bend point straight with this mould's anvil hammer.
  ef::GameObject* anvil = d.active("AnvilHammer" + std::to_string(mould));
  if (!anvil) return {"no anvil hammer for mould " + std::to_string(mould)};
  if (!d.pressWorld(*anvil)) return d.failure();
  for (int i = 1; i <= 4; ++i) {
    ef::GameObject* bp = d.active("BendPoint" + std::to_string(i));
    if (!bp) continue;
    auto* bend = bp->getComponent<BendSword>();
    ef::Vec3 goal = bp->transform().position();
    goal.x = anvil->transform().position().x;
    if (g_trace) {
      ef::Vec3 a = anvil->transform().position();
      ef::GameObject* head = nullptr;
      for (ef::Transform* t = &anvil->transform(); t;) {
        ef::Transform* h = t->find("Swing/Head");
        head = h ? &h->gameObject() : nullptr;
        break;
      }
      ef::Vec3 hp = head ? head->transform().position() : ef::Vec3(0);
      std::fprintf(stderr, "bend %d at (%.3f %.3f %.3f) start %.1f; hammer (%.3f %.3f %.3f) head (%.3f %.3f %.3f)\n", i,
                   goal.x, bp->transform().position().y, goal.z, bend->startValue, a.x, a.y, a.z, hp.x, hp.y, hp.z);
    }
    if (!steerHeld(d, w, *anvil, goal, 900, 0.01f, [&] { return bend->startValue == 0; }))
      return d.failure() ? d.failure() : Failure{"bend point " + std::to_string(i) + " did not straighten"};
  }
  d.release();

  // 6. The finished sword is stored and the smithy reloads with it on the rack.
  int slot = gm.currentSwordNumber;
  if (!d.until([&] { return w.scenes().activeSceneId() != sceneId; }, 900, "the forge run to end")) return d.failure();
  if (!d.frames(45)) return d.failure();
  ef::GameObject* rackSword = d.active("RackSword" + std::to_string(slot));
  if (!rackSword) return {"the new sword is not on the rack at place " + std::to_string(slot)};
  auto* desc = rackSword->getComponent<SwordDescription>();
  out.slot = slot;
  out.mould = desc->dyeNumber;
  out.grade = desc->swordType;
  out.price = desc->swordPrice;
  return {};
}

}  // namespace

int runAutopilot(ef::World& world, ScriptRunner& runner, const std::string& mode, const Options& opts, int line) {
  std::string where = line > 0 ? "line " + std::to_string(line) + ": " : std::string();
  if (mode != "forge") {
    std::cerr << where << "the " << mode
              << " autopilot needs the training courses, which this build does not have yet\n";
    return 2;
  }
  g_trace = opts.verbose;
  if (world.scenes().activeName() != "SwordMaking") world.scenes().loadNow("SwordMaking");
  int runs = line > 0 ? 1 : std::max(1, opts.runs);
  for (int k = 0; k < runs; ++k) {
    Driver d(world, runner, 20000);
    RunResult r;
    int mould = k % 5 + 1;
    Failure f = forgeRun(world, d, mould, r);
    if (f) {
      std::cerr << where << "forge run " << (k + 1) << " stopped: " << f.why << " (after " << d.used() << " frames)\n";
      return 1;
    }
    if (r.limit) {
      std::cout << "limit popup: all 24 places on the rack are taken\n";
      return 0;
    }
    std::cout << "forged slot=" << r.slot << " mould=" << r.mould << " grade=" << r.grade << " price=" << r.price
              << " frames=" << d.used() << "\n";
  }
  return 0;
}

}  // namespace app
