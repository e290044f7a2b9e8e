#pragma once
// A small forge scene for the sword tests: the forge controller, the slot store, the rack with
// 24 places and five templates, the description and limit popups, the forge station (inactive
// until a run starts) with five anvil hammers, four bend points and the sword, the sound
// objects, the fade and the level setup. Registered as "SwordMaking" so a reload rebuilds it.
//
//   ForgeSceneTest: load(); startForge(); swing(bend); seconds(s); rackSwords(); slotBytes(n)

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/clips.hpp"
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

inline const ef::Vec3 kHammerRest{0, 5, 0};
inline ef::Vec3 bendPosition(int i) { return ef::Vec3(float(i) * 0.5f, 0, 0); }
inline ef::Vec3 cameraShowPosition(int dye) { return ef::Vec3(float(dye), 2, -1); }

class ForgeSceneTest : public testing_support::WorldTest {
 protected:
  testing_support::TempDir data;
  // Bend points of the blade: (start angle, step).
  std::vector<std::pair<float, float>> bends{{30, 10}, {30, 10}, {30, 10}, {30, 10}};
  int mould = 3;

  void SetUp() override {
    ef::processInstances().reset();
    world.makeCurrent();
    world.service<ef::Platform>().dataFolder = data.str();
    world.scenes().setBuildList({{"SwordMaking", [this](ef::World& w) { build(w); }}});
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
  ef::GameObject* hammer() const { return any("AnvilHammer" + std::to_string(mould)); }
  // One swing of the active anvil hammer through bend point i and back to rest.
  void swing(int i) {
    hammer()->transform().setPosition(bendPosition(i));
    frames(3);
    hammer()->transform().setPosition(kHammerRest);
    frames(3);
  }

 private:
  static ef::AudioSource* addSound(ef::World& w, const char* name) {
    auto* src = w.createObject(name)->addComponent<ef::AudioSource>();
    src->clip = ef::clips::click();
    return src;
  }

  void build(ef::World& w) {
    w.createObject("Reset")->addComponent<ResetVariables>();
    addSound(w, "AudioSource");
    for (const char* s : {"Limit", "SwordHit", "Victory"}) addSound(w, s);

    auto* gps = w.createObject("GamePlay")->addComponent<GamePlayScript>();
    gps->click = addSound(w, "Click");

    auto* fade = w.createObject("Fade")->addComponent<FadeScript>();
    ef::GameObject* cover = w.createObject("FadeImage");
    cover->addComponent<ef::CanvasGroup>()->alpha = 0;
    cover->addComponent<ef::Image>();
    fade->fadeImg = cover;

    auto* gc = w.createObject("LevelSetup")->addComponent<Game_Controller>();
    gc->player = w.createObject("Player");
    gc->mainCamera = w.createObject("Camera");
    gc->forgeCamera = w.createObject("Forge Camera");

    w.createObject("SwordStore")->addComponent<Sword>();

    // The forge station and what it holds.
    ef::GameObject* station = w.createObject("Forge");
    station->setActive(false);
    auto* tools = station->addComponent<ToolsHandler>();
    for (int d = 1; d <= 5; ++d) {
      ef::GameObject* h = w.createObject("AnvilHammer" + std::to_string(d), &station->transform());
      h->transform().setPosition(kHammerRest);
      h->addComponent<ef::BoxCollider>(ef::Vec3(0.2f))->setTrigger(true);
      auto* hit = h->addComponent<HitSword>();
      hit->part = h->addComponent<ef::ParticleSystem>();
      hit->part->playWhenEnabled = false;
      h->setActive(d == mould);
      tools->anvilHammers.push_back(h);
      tools->dyes.push_back(w.createObject("Dye" + std::to_string(d), &station->transform()));
      tools->midCameraPosition.push_back(ef::Vec3(0, 1, -1));
      tools->finalCameraPosition.push_back(cameraShowPosition(d));
    }
    ef::GameObject* popup = w.createObject("SwordPopup", &station->transform());
    popup->setActive(false);
    tools->popup = popup;

    ef::GameObject* sword = w.createObject("ForgedSword", &station->transform());
    sword->transform().setPosition(ef::Vec3(0, 0.3f, 0));
    auto* blade = sword->addComponent<ef::SkinnedMeshRenderer>();
    auto* body = sword->addComponent<ef::MeshRenderer>();
    auto* registry = w.createObject("SwordObjects", &station->transform())->addComponent<SwordObjects>();
    registry->sword = sword;
    registry->riggedBlade = sword;
    registry->blade = sword;
    for (size_t i = 0; i < bends.size(); ++i) {
      ef::GameObject* seg = w.createObject("Segment" + std::to_string(i + 1), &sword->transform());
      blade->bones.push_back(seg);
      ef::GameObject* pt = w.createObject("Bend" + std::to_string(i + 1), &station->transform());
      pt->setTag("BendSword");
      pt->transform().setPosition(bendPosition(int(i) + 1));
      pt->addComponent<ef::BoxCollider>(ef::Vec3(0.2f));
      auto* bend = pt->addComponent<BendSword>();
      bend->obj = seg;
      bend->startValue = bends[i].first;
      bend->decreaseValue = bends[i].second;
    }
    for (auto& h : tools->anvilHammers) {
      auto* hit = h->getComponent<HitSword>();
      hit->smr = blade;
      hit->mr = body;
      hit->mat = ef::Material::create("Blade Finished");
      hit->mats = {ef::Material::create("Guard Finished"), ef::Material::create("Grip Finished")};
    }

    // Stones fall in their own tests; here the spawner is only switched on and off.
    auto* stones = station->addComponent<StoneMaker>();
    stones->Enabled = false;
    stones->setEnabled(false);

    // The walking side: controller, popups, rack.
    auto* fh = w.createObject("ForgeController")->addComponent<ForgeHandler>();
    fh->forge = station;
    fh->forgeButton = w.createObject("ForgeButton");
    fh->joystick = w.createObject("Joystick");
    ef::GameObject* descPopup = w.createObject("SwordDescriptionPopup");
    fh->nameText = w.createObject("NameText", &descPopup->transform())->addComponent<ef::Text>("Sword");
    fh->rankText = w.createObject("RankText", &descPopup->transform())->addComponent<ef::Text>();
    fh->priceText = w.createObject("PriceText", &descPopup->transform())->addComponent<ef::Text>();
    descPopup->setActive(false);
    fh->swordSpecification = descPopup;
    fh->limitPopup = w.createObject("LimitPopup");
    fh->limitPopup->setActive(false);

    ef::GameObject* rack = w.createObject("Rack");
    rack->transform().setPosition(ef::Vec3(0, 0, 4));
    auto* pop = rack->addComponent<PopulateSwords>();
    for (int d = 1; d <= 5; ++d)
      pop->swords.push_back(ef::Prefab{"RackTemplate" + std::to_string(d), [d](ef::World& pw) {
                                         ef::GameObject* g = pw.createObject("RackTemplate" + std::to_string(d));
                                         g->transform().setLocalScale(ef::Vec3(0.1f));
                                         g->addComponent<ef::BoxCollider>(ef::Vec3(0.1f, 1, 0.1f));
                                         g->addComponent<SwordDescription>();
                                         pw.createObject("Model" + std::to_string(d), &g->transform());
                                         return g;
                                       }});
    for (int s = 1; s <= 24; ++s) {
      ef::GameObject* place = w.createObject("Place" + std::to_string(s), &rack->transform());
      place->transform().setPosition(ef::Vec3(float(s) * 0.3f, 1, 4));
      pop->postions.push_back(place);
    }
  }
};

}  // namespace sword_tests
