#pragma once
// The real forge scene ("SwordMaking", built by the game's own builders through the program's
// set-up) on a fresh data folder, for the tests of the rack, the slots, the sale and the
// hammering. Object names are the scene's own.
//
//   ForgeSceneTest: load(); seconds(s); press(obj); rackSwords(); slotBytes(n); putSlot(n, rec)
//   startRun()      a forge run started and the cast blade on the anvil (the melting skipped)
//   swing(i)        the anvil hammer's head through bend point i and back
//   bend(i), hit(), hammer(), station()

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/game_setup.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/clips.hpp"
#include "engine/core/transform.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/vibration.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "game/forge/bend_sword.hpp"
#include "game/forge/forge_handler.hpp"
#include "game/forge/forge_tools.hpp"
#include "game/forge/stones.hpp"
#include "game/forge/sword_store.hpp"
#include "game/names.hpp"
#include "game/play/game_controller.hpp"
#include "game/play/game_play_script.hpp"
#include "game/play/level_setup.hpp"
#include "game/screens/fade_script.hpp"
#include "game/state/game_manager.hpp"
#include "game/state/player_prefs.hpp"
#include "tests/support/test_support.hpp"

namespace sword_tests {

using Bytes = std::vector<uint8_t>;

inline Bytes readBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::filesystem::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

inline SwordData fullRecord(int slot, int dye, int number, const char* grade, int price) {
  SwordData d;
  d.id = slot;
  d.swordbool = true;
  d.swordDye = dye;
  d.swordNumber = number;
  d.swordType = grade;
  d.swordPrice = price;
  return d;
}

class ForgeSceneTest : public testing_support::WorldTest {
 protected:
  testing_support::TempDir data;
  int mould = 3;

  void SetUp() override {
    ef::processInstances().reset();
    app::Options opts;
    opts.headless = true;
    opts.dataDir = data.str();
    std::string error;
    ASSERT_TRUE(app::setupGame(world, opts, false, error)) << error;
    GameManager::Instance().Mode = 1;
    _PlayerPrefs::SetDyeNumber(mould);
  }

  void load() { ASSERT_TRUE(world.scenes().loadNow("SwordMaking")); }

  // ---- lookups in the running scene ----
  ef::GameObject* any(const std::string& name) const {
    for (ef::GameObject* g : world.allObjects())
      if (g->name() == name && !g->destroying()) return g;
    return nullptr;
  }
  template <class T>
  T* comp(const std::string& name) const {
    ef::GameObject* g = any(name);
    return g ? g->getComponent<T>() : nullptr;
  }
  ef::Text* label(const std::string& name) const { return comp<ef::Text>(name); }
  std::vector<ef::GameObject*> rackSwords() const {
    std::vector<ef::GameObject*> out;
    for (ef::GameObject* g : world.allObjects())
      if (g->name().rfind("RackSword", 0) == 0 && !g->destroying()) out.push_back(g);
    return out;
  }
  int plays(const char* object) { return world.service<ef::Audio>().playCount(object); }
  const std::vector<int>& vibrations() { return world.service<ef::Vibration>().journal(); }

  // ---- slot files ----
  std::filesystem::path slotFile(int n) const { return data.path() / ("sword.dat" + std::to_string(n)); }
  Bytes slotBytes(int n) const { return readBytes(slotFile(n)); }
  void putSlot(int n, const SwordData& d) const { writeBytes(slotFile(n), sword_record::encode(d)); }
  void putBytes(int n, const Bytes& b) const { writeBytes(slotFile(n), b); }
  SwordData slotRecord(int n) const {
    Bytes b = slotBytes(n);
    SwordData d;
    EXPECT_TRUE(decodeSwordRecord(b.data(), b.size(), d)) << "slot " << n;
    return d;
  }

  // ---- acting ----
  void press(ef::GameObject* obj) {
    auto& in = world.service<ef::Input>();
    in.pressObject(obj);
    frames(1);
    in.pointerRelease();
    frames(1);
  }
  ef::GameObject* station() const { return any("ForgeStation"); }
  ef::GameObject* hammer() const { return any("AnvilHammer" + std::to_string(mould)); }
  // The striking head of the active anvil hammer and its HitSword.
  ef::GameObject* head() const {
    HitSword* h = hit();
    return h ? &h->gameObject() : nullptr;
  }
  HitSword* hit() const { return hammer() ? hammer()->findComponentBelow<HitSword>(true) : nullptr; }
  BendSword* bend(int i) const { return comp<BendSword>("BendPoint" + std::to_string(i)); }

  // A forge run from the forge button, with the cast blade handed straight to the hammering.
  void startRun() {
    load();
    frames(1);
    ASSERT_NE(ForgeHandler::Static, nullptr);
    ForgeHandler::Static->StartForge();
    frames(1);
    ASSERT_NE(SwordObjects::Static, nullptr);
    SwordObjects::Static->EnableColliders();
    frames(1);
    ASSERT_TRUE(hammer() && hammer()->activeInScene());
    ASSERT_TRUE(bend(1) && bend(1)->gameObject().activeInScene());
  }
  // One swing of the active anvil hammer's head through a bend point's place and back to rest.
  void swingAt(ef::GameObject& point) {
    ef::Transform& h = head()->transform();
    ef::Vec3 rest = h.localPosition();
    h.setPosition(point.transform().position());
    frames(3);
    h.setLocalPosition(rest);
    frames(3);
  }
  void swing(int i) { swingAt(bend(i)->gameObject()); }
};

}  // namespace sword_tests
