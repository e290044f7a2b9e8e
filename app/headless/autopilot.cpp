// The autopilot: plays the game by itself through the same pointer and on-screen stick a player
// uses. Forge mode: pick a mould on the display, walk to the station, press the forge button,
// break stones with the hammer until three minerals lie in the bowl, melt, pour, hammer the
// bend points straight, and wait for the new sword on the rack. The training courses are run
// by the course pilot (course_pilot.hpp).
#include <cmath>
#include <cstdio>
#include <functional>

#include "app/front_ends.hpp"
#include "app/headless/course_pilot.hpp"
#include "app/headless/driver.hpp"
#include "app/headless/runner.hpp"
#include "engine/core/transform.hpp"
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
#include "game/forge/spot_view.hpp"
#include "game/forge/sword_store.hpp"
#include "game/names.hpp"
#include "game/state/game_manager.hpp"
#include "game/state/player_prefs.hpp"

namespace app {

bool& autopilotTrace() {
  static bool on = false;
  return on;
}

namespace {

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
    if (autopilotTrace() && i % 30 == 0)
      std::fprintf(stderr, "steer %s now (%.3f %.3f) want (%.3f %.3f) delta (%.1f %.1f) pointer (%.0f %.0f) held %d\n",
                   tool.name().c_str(), now.x, now.z, want.x, want.z, delta.x, delta.y, d.pointer().x, d.pointer().y,
                   int(d.input().pointerHeld()));
    if (!d.step()) return false;
  }
  return !done || done();
}

std::vector<ef::GameObject*> landedStones(ef::World& w) {
  std::vector<ef::GameObject*> out;
  for (ef::GameObject* s : w.findAllWithTag(game::tag::StoneParent)) {
    if (s->getComponent<ef::Rigidbody>()) continue;  // still falling
    bool shell = false;
    for (ef::Transform* c : s->transform().children()) shell = shell || c->gameObject().hasTag(game::tag::Stone);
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

Failure forgeRun(ef::World& w, Driver& d, int mould, RunResult& out, const AutopilotWatch& watch) {
  GameManager& gm = GameManager::Instance();
  auto look = [&](std::string_view step, std::initializer_list<const char*> names) {
    if (autopilotTrace())
      std::fprintf(stderr, "step '%.*s' at frame %lld\n", int(step.size()), step.data(), (long long)d.used());
    if (!watch) return;
    std::vector<ef::GameObject*> work;
    for (const char* n : names)
      if (ef::GameObject* g = w.find(n)) work.push_back(g);
    watch(step, work);
  };
  const std::string mouldName = "Mould" + std::to_string(mould);
  const std::string stationMould = "StationMould" + std::to_string(mould);
  // The rack fills half a second after the scene wakes.
  if (!d.frames(40)) return d.failure();
  int sceneId = w.scenes().activeSceneId();
  ef::GameObject* player = d.active(std::string(game::object::Player));
  if (!player) return {"no player in the smithy"};

  // 1. Pick the mould on the display: the smithy opens in the display's view (back from a run,
  // by the rack: walk over until the view takes it), then tap it.
  ef::GameObject* mouldObj = d.active("Mould" + std::to_string(mould));
  if (!mouldObj) return {"no mould " + std::to_string(mould) + " on the display"};
  ef::GameObject* viewObj = d.active("MouldDisplayView");
  SpotView* view = viewObj ? viewObj->getComponent<SpotView>() : nullptr;
  if (!view) return {"no view of the mould display"};
  if (!view->inView() && !d.walkTo(*player, view->spot, 0.6f, 1500)) return d.failure();
  if (!d.until([&] { return view->weight() >= 1; }, 120, "the display's view")) return d.failure();
  look("mould display", {mouldName.c_str()});
  if (!d.pressWorld(*mouldObj)) return d.failure();
  d.release();
  if (!d.step()) return d.failure();
  if (_PlayerPrefs::GetDyeNumber() != mould) return {"the mould tap did not choose mould " + std::to_string(mould)};
  look("mould chosen", {mouldName.c_str()});

  // 2. Walk toward the furnace until the forge's entry shows, then press the forge button.
  if (!d.walkTo(*player, {0, 0, 0.4f}, 0.4f, 900)) return d.failure();
  if (!d.lookToward({0, 0, -3}, 400)) return d.failure();
  if (!d.walkTo(*player, {0, 0, -1.2f}, 0.3f, 600)) return d.failure();
  if (!d.until([&] { return d.active("ForgeEntry") != nullptr; }, 60, "the forge entry to show")) return d.failure();
  look("forge entry", {});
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
  // The grate as the third mineral drops, with the grade just announced over it.
  look("stones", {"Grate"});
  if (!d.until([&] { return gm.startMelting; }, 200, "the camera to turn to the bowl")) return d.failure();

  // 4. Hold the crucible to melt, then hold it again to pour.
  ef::GameObject* crucible = d.active("Crucible");
  if (!crucible) return {"no crucible"};
  if (!d.pressWorld(*crucible)) return d.failure();
  // Well into the hold, before the metal is molten (that takes some three seconds).
  if (!d.frames(50)) return d.failure();
  look("melting", {"Crucible"});
  if (!d.until([&] { return d.active("indication2") != nullptr; }, 400, "the metal to melt")) return d.failure();
  d.release();
  if (!d.step()) return d.failure();
  if (!d.pressWorld(*crucible)) return d.failure();
  // The crucible tilted and the stream running (the mould fills two seconds later).
  if (!d.frames(80)) return d.failure();
  look("pouring", {"Crucible", stationMould.c_str()});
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
    if (autopilotTrace()) {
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
    if (i == 1) look("hammering", {"RiggedBlade"});
  }
  d.release();
  // The finished sword shows with its card until the run ends (4 s after the show began).
  if (!d.until([&] { return d.active("SwordReady") != nullptr || w.scenes().activeSceneId() != sceneId; }, 300,
               "the finished sword to show"))
    return d.failure();
  if (!d.frames(20)) return d.failure();
  if (w.scenes().activeSceneId() == sceneId) look("finished", {"ForgedSword"});

  // 6. The finished sword is stored and the smithy reloads with it on the rack.
  int slot = gm.currentSwordNumber;
  if (!d.until([&] { return w.scenes().activeSceneId() != sceneId; }, 900, "the forge run to end")) return d.failure();
  if (!d.frames(45)) return d.failure();
  ef::GameObject* rackSword = d.active(std::string(game::object::RackSwordPrefix) + std::to_string(slot));
  if (!rackSword) return {"the new sword is not on the rack at place " + std::to_string(slot)};
  if (watch) {
    // Once it has grown in (it appears with a bounce some two seconds after the load).
    if (!d.frames(90)) return d.failure();
    watch("rack", {rackSword});
  }
  auto* desc = rackSword->getComponent<SwordDescription>();
  out.slot = slot;
  out.mould = desc->dyeNumber;
  out.grade = desc->swordType;
  out.price = desc->swordPrice;
  return {};
}

}  // namespace

int runAutopilot(ef::World& world, ScriptRunner& runner, const std::string& mode, const Options& opts, int line,
                 const AutopilotWatch& watch) {
  std::string where = line > 0 ? "line " + std::to_string(line) + ": " : std::string();
  autopilotTrace() = opts.verbose;
  if (mode == "training" || mode == "all-levels") return runCoursePilot(world, runner, mode, opts, line);
  if (mode != "forge") {
    ef::standardError() << where << "there is no " << mode << " autopilot\n";
    return 2;
  }
  if (world.scenes().activeName() != game::scene::SwordMaking) world.scenes().loadNow(game::scene::SwordMaking);
  int runs = line > 0 ? 1 : std::max(1, opts.runs);
  for (int k = 0; k < runs; ++k) {
    Driver d(world, runner, 20000);
    RunResult r;
    int mould = k % 5 + 1;
    Failure f = forgeRun(world, d, mould, r, watch);
    if (f) {
      ef::standardError() << where << "forge run " << (k + 1) << " stopped: " << f.why << " (after " << d.used()
                          << " frames)\n";
      return 1;
    }
    if (r.limit) {
      // A full rack ends the runs as it should; slots that could not be read are no full rack.
      int unknown = 0;
      for (int slot = 1; slot <= sword_record::kSlotCount; ++slot) unknown += SaveData::unknown(slot) ? 1 : 0;
      if (unknown > 0) {
        ef::standardError() << where << "forge run " << (k + 1) << ": no free place on the rack, and " << unknown
                            << " of its slot files could not be read\n";
        return 1;
      }
      ef::standardOut() << "limit popup: all 24 places on the rack are taken\n";
      return 0;
    }
    ef::standardOut() << "forged slot=" << r.slot << " mould=" << r.mould << " grade=" << r.grade
                      << " price=" << r.price << " frames=" << d.used() << "\n";
  }
  return 0;
}

}  // namespace app
