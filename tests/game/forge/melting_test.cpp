// Melting and pouring: holding the crucible through its states, the chain that carries the
// cast sword to the anvil, and the mould choice on the selection display.
#include <gtest/gtest.h>

#include "engine/render/outline.hpp"
#include "engine/render/render_world.hpp"
#include "engine/render/renderer.hpp"
#include "game/forge/dye_selection.hpp"
#include "game/forge/forge_tools.hpp"
#include "game/forge/melting.hpp"
#include "game/play/game_controller.hpp"
#include "game/state/player_prefs.hpp"
#include "tests/game/forge/forge_fixture.hpp"

using namespace forge_test;

namespace {

// An x angle of 270 is the same turn as -90, so the tests compare rotations and not the angles
// read back.
const ef::Vec3 kUpright{270, 0, 0};

// Walks one crucible through melting and pouring by holding and releasing the pointer on it. SetUp
// builds the parts that MeltingProcess, ToolsHandler and SwordObjects work on, and the tests then
// let set times pass and look at scales, positions, sounds and switches. A melt needs the
// startMelting flag, and a pour needs a finished melt, which meltAll supplies. The times are
// chosen to fall on either side of the points where a release stops having an effect.
class CrucibleTest : public ForgeTest {
 protected:
  GameObject* crucible = nullptr;
  MeltingProcess* melt = nullptr;
  GameObject* liquid = nullptr;
  GameObject* hint1 = nullptr;
  GameObject* hint2 = nullptr;
  std::shared_ptr<ef::Material> mat = ef::Material::create("Molten");
  ef::ParticleSystem* stream = nullptr;
  ef::ParticleSystem* steam = nullptr;
  std::vector<GameObject*> minerals;
  ToolsHandler* tools = nullptr;
  std::vector<GameObject*> moulds;
  GameObject* sword = nullptr;
  GameObject* rigged = nullptr;
  GameObject* blade = nullptr;
  std::vector<GameObject*> points;

  void SetUp() override {
    ForgeTest::SetUp();
    sound("Melting");
    sound("Pour");
    // The forge camera is the fixture's main camera, so the camera moves can be read from cam.
    make("GameController")->addComponent<Game_Controller>()->forgeCamera = &cam->gameObject();
    // Mould 2 is index 1 in the lists, which is why the sword hangs under moulds[1] and the tests
    // look at midCameraPosition[1].
    _PlayerPrefs::SetDyeNumber(2);

    GameObject* station = make("ForgeStation");
    // The station stays off while its tools are filled in, and is switched on once the lists are
    // complete.
    station->setActive(false);
    tools = station->addComponent<ToolsHandler>();
    tools->hammer = make("StoneHammer");
    tools->table = make("Table");
    tools->burner = make("Burner");
    tools->mineralsBowl = make("MineralsBowl");
    for (int i = 1; i <= 5; ++i) {
      GameObject* m = make("Dye" + std::to_string(i), {0, 0.5f, 0.1f * float(i)});
      m->setActive(false);
      moulds.push_back(m);
      tools->dyes.emplace_back(m);
      // Each mould gets a different height, so a view taken from the wrong entry is noticed: mould
      // 2 gives y = 1.5 + 0.2 = 1.7.
      tools->midCameraPosition.push_back({0, 1.5f + 0.1f * float(i), 0.9f});
    }
    station->setActive(true);

    sword = make("Sword", {0, 0.52f, 0.2f}, moulds[1]);
    rigged = make("RiggedBlade", {0, 0.52f, 0.2f}, sword);
    rigged->setActive(false);
    blade = make("Blade", {0, 0.52f, 0.2f}, sword);
    auto* parts = make("SwordParts")->addComponent<SwordObjects>();
    parts->sword = sword;
    parts->riggedBlade = rigged;
    parts->blade = blade;
    for (int i = 0; i < 2; ++i) {
      points.push_back(make("BendPoint" + std::to_string(i), Vec3(0), sword));
      // Bend points start switched off, so finding them on later shows that the sword has reached
      // the anvil.
      points.back()->setActive(false);
      parts->colliders.emplace_back(points.back());
    }

    auto plain = ef::Material::create("Ore");
    for (const char* kind : {"Gold", "Tin", "Iron"}) {
      GameObject* m = make(kind, {0.3f, 0.9f, -0.9f});
      // The melt is handed no list of minerals here; the tag is what marks these objects out.
      m->setTag("Mineral");
      // The minerals start on a material other than mat, so a swap to the glowing one can be seen.
      m->addComponent<ef::MeshRenderer>(ef::Primitive::Sphere, plain);
      minerals.push_back(m);
    }

    crucible = box("Crucible", {0.3f, 0.8f, -0.9f}, Vec3(0.3f));
    crucible->transform().setEulerAngles(kUpright);
    liquid = make("Liquid", {0.3f, 0.85f, -0.9f}, crucible);
    // A flat, narrow start that differs from full size on each axis, so both growth and the lack
    // of it can be measured.
    liquid->transform().setLocalScale({0.8f, 0.1f, 0.8f});
    hint1 = make("HoldToMelt");
    hint2 = make("HoldToPour");
    hint2->setActive(false);
    stream = particles("Stream");
    steam = particles("Steam");
    // Switched on beforehand so that a test can tell that the melt itself turns the glow off at
    // the start.
    mat->enableKeyword(ef::Material::kEmission);
    melt = crucible->addComponent<MeltingProcess>();
    melt->liquid = liquid;
    melt->indication1 = hint1;
    melt->indication2 = hint2;
    melt->mat = mat;
    melt->part = stream;
    melt->steamPar = steam;
    // One frame lets the new components start before a test presses anything.
    frames(1);
  }

  ef::ParticleSystem* particles(const std::string& name) {
    auto* ps = make(name)->addComponent<ef::ParticleSystem>();
    // Stopped by hand, so a system found playing later was started by the melt or the pour.
    ps->stop(true);
    return ps;
  }

  void press() { input().pressObject(crucible); }
  // Tells whether the source is sounding at this moment, while plays() counts how often it was
  // started.
  bool soundOn(const std::string& name) { return world.find(name)->getComponent<ef::AudioSource>()->isPlaying(); }
  // Compares material identity, not looks, and holds only if all three minerals use that same
  // object.
  bool mineralsGlowWith(const std::shared_ptr<ef::Material>& m) {
    for (GameObject* g : minerals)
      if (g->getComponent<ef::MeshRenderer>()->sharedMaterial() != m) return false;
    return true;
  }
  bool uprightCrucible() {
    return ef::sameRotation(crucible->transform().rotation(), ef::eulerToQuat(kUpright), 1e-4f);
  }

  // From a decided grade to molten metal with the pouring view in place.
  void meltAll() {
    GameManager::Instance().startMelting = true;
    press();
    seconds(2);
    release();
    seconds(1.1);
    ASSERT_TRUE(melt->molten());
    ASSERT_TRUE(hint2->switchedOn());
  }
};

TEST_F(CrucibleTest, BeforeTheGradeAPressOnlyTurnsTheCrucibleUprightOnRelease) {
  EXPECT_FALSE(mat->emits()) << "the glow starts switched off";
  // Turned away from upright first, as the return on release would otherwise change nothing that
  // could be seen.
  crucible->transform().setEulerAngles({0, 0, 0});
  press();
  // Long enough for a melt to have passed its point of no return, had the missing grade not held
  // it back.
  seconds(2);
  EXPECT_TRUE(melt->held());
  EXPECT_FALSE(steam->isPlaying());
  EXPECT_TRUE(hint1->switchedOn());
  EXPECT_EQ(plays("Melting"), 0);
  EXPECT_FALSE(mineralsGlowWith(mat));
  release();
  seconds(1.05);
  EXPECT_FALSE(melt->held());
  EXPECT_TRUE(uprightCrucible());
}

TEST_F(CrucibleTest, MeltingRestartsWhenReleasedBeforeItsTweensAndRunsOnOnceTheyStart) {
  GameManager::Instance().startMelting = true;
  press();
  seconds(0.5);
  EXPECT_TRUE(steam->isPlaying());
  EXPECT_FALSE(hint1->switchedOn());
  EXPECT_EQ(plays("Melting"), 1);
  EXPECT_TRUE(mineralsGlowWith(mat));
  // After half a second the minerals already carry the glowing material, but its emission is still
  // off; it comes on later in the hold.
  EXPECT_FALSE(mat->emits());
  release();
  // Waits far longer than the melt's delays, so a delayed step that had survived the release would
  // have run by now.
  seconds(3);
  EXPECT_TRUE(near(minerals[0]->transform().localScale(), Vec3(1)));
  EXPECT_FALSE(mat->emits()) << "the stopped melt never reached the glow";

  // A second hold starts over: a whole second (over 1.2 s in all) glows but shrinks nothing.
  press();
  // The two holds add up to 1.5 s, so if held time were summed the minerals would shrink here. The
  // glow shows that this hold got further than the first.
  seconds(1.0);
  EXPECT_EQ(plays("Melting"), 2);
  EXPECT_TRUE(mat->emits());
  release();
  seconds(3);
  EXPECT_TRUE(near(minerals[0]->transform().localScale(), Vec3(1)));
  EXPECT_TRUE(near(liquid->transform().localScale(), {0.8f, 0.1f, 0.8f}));
  EXPECT_FALSE(melt->molten());

  // Past 1.2 s of holding there is no way back.
  press();
  // 1.3 s in one hold passes the 1.2 s limit by a tenth, so the minerals have just begun to
  // shrink.
  seconds(1.3);
  EXPECT_LT(minerals[0]->transform().localScale().x, 1.0f);
  release();
  frames(2);
  press();  // a quick grab while the minerals shrink starts no second melt
  seconds(2.5);
  // One start for each of the three real holds; a fourth would mean that the quick grab had begun
  // another melt.
  EXPECT_EQ(plays("Melting"), 3);
  release();
  seconds(1.05);
  for (GameObject* m : minerals) EXPECT_TRUE(near(m->transform().localScale(), Vec3(0)));
  EXPECT_TRUE(near(liquid->transform().localScale(), Vec3(1)));
  EXPECT_TRUE(melt->molten());
  EXPECT_FALSE(soundOn("Melting"));
  EXPECT_FALSE(tools->hammer->switchedOn());
  EXPECT_FALSE(tools->table->switchedOn());
  EXPECT_FALSE(tools->burner->switchedOn());
  EXPECT_TRUE(near(crucible->transform().position(), {0, 0.6f, -0.545f}));
  EXPECT_TRUE(near(cam->transform().position(), {0, 1.27f, 0.537f}));
  EXPECT_TRUE(ef::sameRotation(cam->transform().rotation(), ef::eulerToQuat({46, 180, 0}), 1e-4f));
  EXPECT_TRUE(hint2->switchedOn());
  EXPECT_TRUE(uprightCrucible());
}

TEST_F(CrucibleTest, ReleasingDuringTheTiltOrThePoursWaitPoursNothingAndASecondTiltNoSecondPour) {
  meltAll();
  press();
  // Half a second ends inside the tilt, before the check that starts a pour.
  seconds(0.5);
  release();
  seconds(1.5);
  EXPECT_FALSE(stream->isPlaying());
  EXPECT_EQ(stream->particleCount(), 0u);
  EXPECT_EQ(plays("Pour"), 0);
  EXPECT_TRUE(hint2->switchedOn());
  EXPECT_TRUE(uprightCrucible());

  press();
  // This hold outlasts the tilt but not the wait after it: the stream runs and the hint is gone,
  // yet liquid and sword keep their size.
  seconds(1.5);
  EXPECT_TRUE(stream->isPlaying());
  EXPECT_FALSE(hint2->switchedOn());
  EXPECT_EQ(plays("Pour"), 1);
  EXPECT_TRUE(ef::sameRotation(crucible->transform().rotation(), ef::eulerToQuat({-45, 0, 0}), 1e-4f));
  release();
  seconds(2);
  EXPECT_FALSE(stream->isPlaying());
  // Both are still at full size after 2 s, so the release also cancelled the drain and the growth
  // that were due.
  EXPECT_TRUE(near(liquid->transform().localScale(), Vec3(1)));
  EXPECT_TRUE(near(sword->transform().localScale(), Vec3(1)));
  EXPECT_FALSE(melt->filled());

  // Let go and grab again within the tilt: the first tilt's check starts the pour, the second
  // finds it under way.
  press();
  seconds(0.5);
  release();
  frames(3);
  press();
  seconds(1.2);
  // One start came from the earlier hold and one from this pair of grabs.
  EXPECT_EQ(plays("Pour"), 2);
  seconds(1.0);  // 0.7 s into the sword's growth; a second pour would have flattened it again
  EXPECT_EQ(plays("Pour"), 2);
  // The growth began about 2.0 s after the first grab, and this is about 2.7 s. Started over by
  // the second tilt, some 0.5 s later, it would be only about 0.2 s along and well below 0.8.
  EXPECT_GT(sword->transform().localScale().y, 0.8f);
  seconds(0.4);
  EXPECT_TRUE(melt->filled());
  release();
  frames(1);
}

TEST_F(CrucibleTest, FilledMouldSendsTheSwordToTheAnvilAndLaterPressesChangeNothing) {
  meltAll();
  press();
  seconds(2.1);  // tilt, then the pour's wait: the liquid drains and the sword grows
  EXPECT_LT(liquid->transform().localScale().x, 1.0f);
  // The sword was at full scale before, so a small y shows that it was flattened and has just
  // begun to grow from the mould.
  EXPECT_LT(sword->transform().localScale().y, 0.3f);
  release();
  frames(2);
  press();  // a quick second grab: its tilt ends after the mould is full
  // The pointer was let go once the drain had begun, and the mould still fills: from there the
  // pour runs to its end.
  seconds(1.0);
  ASSERT_TRUE(melt->filled());
  EXPECT_FALSE(stream->isPlaying());
  EXPECT_FALSE(soundOn("Pour"));
  // The sword has to leave its mould here, because the mould slides away and is switched off later
  // and would take a child with it.
  EXPECT_EQ(sword->transform().parent(), nullptr);
  EXPECT_TRUE(near(sword->transform().localScale(), Vec3(1)));
  EXPECT_TRUE(rigged->switchedOn());
  EXPECT_FALSE(blade->switchedOn());

  seconds(1.0);
  EXPECT_TRUE(near(sword->transform().position(), {0, 0.59f, 0.088f}));
  seconds(0.5);
  EXPECT_TRUE(near(moulds[1]->transform().position(), {-1.4f, 0.5f, 0}));
  // The mould has moved aside but the sword is not yet in place, so there must be nothing to
  // hammer.
  EXPECT_FALSE(points[0]->switchedOn());
  seconds(1.05);
  EXPECT_FALSE(tools->mineralsBowl->switchedOn());
  for (GameObject* m : moulds) EXPECT_FALSE(m->switchedOn());
  // Entry 1 belongs to mould 2, at (0, 1.7, 0.9).
  EXPECT_TRUE(near(cam->transform().position(), tools->midCameraPosition[1]));
  EXPECT_TRUE(ef::sameRotation(cam->transform().rotation(), ef::eulerToQuat({80, 180, 0}), 1e-4f));
  EXPECT_TRUE(near(sword->transform().position(), {0, 0.5f, 0.9f}));
  for (GameObject* p : points) EXPECT_TRUE(p->switchedOn());
  EXPECT_EQ(plays("Pour"), 1);

  release();
  seconds(1);
  press();
  // Longer than the whole tilt and wait of a first pour, so a second one would have had time to
  // begin.
  seconds(3);
  release();
  seconds(2);
  EXPECT_TRUE(near(sword->transform().position(), {0, 0.5f, 0.9f}));
  EXPECT_TRUE(near(sword->transform().localScale(), Vec3(1)));
  EXPECT_EQ(plays("Pour"), 1);
  EXPECT_FALSE(stream->isPlaying());
  EXPECT_TRUE(uprightCrucible()) << "the release still turns it back";
}

// Puts five moulds in front of the camera, each with a label, a stand and its own DyeSelection. A
// press on one stores its number and moves the outline, which the tests read back from the render
// world.
class MouldChoiceTest : public ForgeTest {
 protected:
  std::vector<GameObject*> dyes, texts, stands;

  void SetUp() override {
    ForgeTest::SetUp();
    sound("DyeSelection");
    for (int id = 1; id <= 5; ++id) {
      // Ids 1 to 5 stand at x = -2 to 2, one unit apart, and a box 0.6 wide leaves gaps, so a
      // press meets a single mould.
      GameObject* d = box("Dye" + std::to_string(id), {float(id - 3), 0, 6}, Vec3(0.6f));
      dyes.push_back(d);
      texts.push_back(make("Label" + std::to_string(id), {float(id - 3), 0.8f, 6}));
      stands.push_back(make("Stand" + std::to_string(id), {float(id - 3), -0.8f, 6}));
    }
    // A second loop, because each selector is given all fifteen objects and these must exist
    // first.
    for (int id = 1; id <= 5; ++id) {
      auto* sel = dyes[size_t(id - 1)]->addComponent<DyeSelection>();
      sel->id = id;
      for (size_t i = 0; i < 5; ++i) {
        sel->dyes.emplace_back(dyes[i]);
        sel->texts.emplace_back(texts[i]);
        sel->cylinders.emplace_back(stands[i]);
      }
    }
  }

  // Mould numbers whose model, label and stand are all outlined; -1 for a half-outlined one.
  std::vector<int> outlined() {
    auto& rw = world.service<ef::RenderWorld>();
    std::vector<int> out;
    for (size_t i = 0; i < 5; ++i) {
      // Each isOutlined counts as 0 or 1, so 3 means a complete set and 1 or 2 a partial one.
      int n = rw.isOutlined(*dyes[i]) + rw.isOutlined(*texts[i]) + rw.isOutlined(*stands[i]);
      if (n == 3) out.push_back(int(i) + 1);
      // The -1 makes a comparison with a one-element list fail, so an outline left behind on a
      // single part is caught.
      if (n == 1 || n == 2) out.push_back(-1);
    }
    return out;
  }

  // Goes through the mould's screen point, not straight to the object, so camera and collider take
  // part. The frame between press and release lets the press be handled.
  void click(GameObject* d) {
    pressAt(screenOf(d));
    frames(1);
    release();
    frames(1);
  }
};

TEST_F(MouldChoiceTest, FirstStartStoresFiveThenAPressStoresAndMovesTheOutlineButNotOverAPopup) {
  auto* marker = make("Display")->addComponent<DyeObjects>();
  frames(1);
  EXPECT_EQ(DyeObjects::Static, marker);
  // Nothing was stored before, so the default 5 must be written and outlined without any press.
  EXPECT_EQ(_PlayerPrefs::GetDyeNumber(), 5);
  EXPECT_EQ(outlined(), std::vector<int>{5});

  click(dyes[1]);
  EXPECT_EQ(_PlayerPrefs::GetDyeNumber(), 2);
  EXPECT_EQ(plays("DyeSelection"), 1);
  EXPECT_EQ(outlined(), std::vector<int>{2});
  click(dyes[1]);
  EXPECT_EQ(outlined(), std::vector<int>{2}) << "pressing the chosen mould again keeps one outline";
  // The outline must be reused or replaced: a second component on the same object would not show
  // in outlined().
  EXPECT_EQ(dyes[1]->getComponents<ef::Outline>().size(), 1u);

  GameManager::Instance().isOverPopup = true;
  click(dyes[3]);
  EXPECT_EQ(_PlayerPrefs::GetDyeNumber(), 2);
  // The two sounds are from the earlier clicks, the repeated one included; the press made over the
  // popup adds none.
  EXPECT_EQ(plays("DyeSelection"), 2);
  EXPECT_EQ(outlined(), std::vector<int>{2});
}

}  // namespace
