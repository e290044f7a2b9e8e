// The smithy's cues, wired into the real scene: the pointer over a popup keeps presses from the
// rack, the glow pulses go where the next step is, the progress bar follows the work at the
// station, and the arrow shows the way to the forge while it is out of sight.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/transform.hpp"
#include "engine/input/input.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/forge/bend_sword.hpp"
#include "game/forge/forge_handler.hpp"
#include "game/forge/forge_shake.hpp"
#include "game/forge/forge_tools.hpp"
#include "game/forge/sword_record.hpp"
#include "game/fx/glow.hpp"
#include "game/fx/palette.hpp"
#include "game/play/game_controller.hpp"
#include "game/play/game_play_script.hpp"
#include "game/state/game_manager.hpp"
#include "tests/support/game_fixture.hpp"

using testing_support::GameTest;

namespace {

class ForgeCuesTest : public GameTest {
 protected:
  // A Rare sword of price 60 and the given mould stored in slot 1 of this test's folder.
  void storeRareSwordInSlot1(int dye) {
    SwordData d;
    d.id = 1;
    d.swordbool = true;
    d.swordDye = dye;
    d.swordNumber = 1;
    d.swordType = "Rare";
    d.swordPrice = 60;
    std::vector<uint8_t> bytes = sword_record::encode(d);
    std::ofstream(std::filesystem::path(data.str()) / "sword.dat1", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  void SetUp() override {
    GameTest::SetUp();
    ASSERT_EQ(play("set state Mode 1\nstart SwordMaking\nframes 2"), 0) << lastError();
  }
  EmissionM* emission(const char* object) {
    ef::GameObject* g = findAny(object);
    return g ? g->getComponent<EmissionM>() : nullptr;
  }
  void walkAway() {
    ef::GameObject* p = Game_Controller::Static->player.get();
    p->transform().setPosition({3, 0, 8});
    p->transform().setEulerAngles({0, 0, 0});  // facing the front wall, away from the forge
    frames(3);
  }
  void walkToTheForge() {
    ef::GameObject* p = Game_Controller::Static->player.get();
    p->transform().setPosition({0, 0, -0.8f});
    p->transform().setEulerAngles({0, 180, 0});
    frames(3);
  }
  // Which way the arrow at the player's feet points, on the ground.
  static float facing(ef::GameObject* arrow, ef::GameObject* target) {
    ef::Vec3 to = target->transform().position() - arrow->transform().position();
    to.y = 0;
    return glm::dot(arrow->transform().forward(), glm::normalize(to));
  }
  ef::GameObject* cue(int i) {
    ef::GameObject* point = SwordObjects::Static->colliders[size_t(i)].get();
    ef::Transform* t = point ? point->transform().find("BendCue") : nullptr;
    return t ? &t->gameObject() : nullptr;
  }
};

TEST_F(ForgeCuesTest, TheArrowLeadsAFirstRunToTheMouldsThenToTheForgeWhoseMouthPulsesWithItsButton) {
  EmissionM* mouth = emission("FurnaceMouth");
  ASSERT_NE(mouth, nullptr);
  ef::GameObject* arrow = findAny("ForgeArrow");
  ef::GameObject* point = findAny("ForgePoint");
  ef::GameObject* display = findAny("MouldDisplay");
  ASSERT_TRUE(arrow && point && display);
  ASSERT_TRUE(point->hasTag("point"));
  // A first run starts away from the forge, with no mould chosen yet: the arrow shows the way to
  // the moulds.
  EXPECT_FALSE(ForgeHandler::Static->forgeButton->activeInScene());
  EXPECT_FALSE(mouth->enabled());
  ASSERT_TRUE(arrow->activeInScene());
  EXPECT_GT(facing(arrow, display), 0.99f) << "pointing at the mould display";
  ef::GameObject* hint = findAny("WalkingHint");
  ASSERT_TRUE(hint && hint->activeInScene());

  // A mould chosen: now it points to the forge.
  auto& input = world->service<ef::Input>();
  input.pressObject(findAny("Mould3"));
  frames(1);
  input.pointerRelease();
  frames(2);
  EXPECT_NEAR(point->transform().position().z, -1.6f, 0.01f) << "before the furnace, where its button shows";
  EXPECT_GT(facing(arrow, point), 0.99f) << "pointing at the forge";

  // At the forge the button shows, the mouth pulses and the arrow has done its work.
  walkToTheForge();
  EXPECT_TRUE(ForgeHandler::Static->forgeButton->activeInScene());
  EXPECT_TRUE(mouth->enabled());
  EXPECT_TRUE(mouth->lit()) << "on first";
  EXPECT_FALSE(arrow->activeInScene());

  walkAway();
  EXPECT_FALSE(ForgeHandler::Static->forgeButton->activeInScene());
  EXPECT_FALSE(mouth->enabled());
  EXPECT_FALSE(mouth->lit()) << "no glow left behind";
  ASSERT_TRUE(arrow->activeInScene());
  EXPECT_GT(facing(arrow, point), 0.999f);
}

TEST_F(ForgeCuesTest, EachPanelIsCentredOverADimLayerThatKeepsTheButtonsBehindFromPresses) {
  auto& ui = world->service<ef::UiSystem>();
  ef::Vec2 middle(float(world->screen().width) * 0.5f, float(world->screen().height) * 0.5f);
  struct Case {
    const char* open;
    const char* panel;
  };
  for (const Case& c :
       {Case{"BtnHelp", "HelpPanel"}, Case{"BtnInventory", "InventoryPanel"}, Case{"BtnShop", "ShopPanel"}}) {
    SCOPED_TRACE(c.panel);
    ef::Vec2 pause = ui.findButton("BtnPause")->getComponent<ef::RectTransform>()->screenCenter();
    ef::Vec2 other = ui.findButton(std::string(c.open) == "BtnShop" ? "BtnHelp" : "BtnShop")
                         ->getComponent<ef::RectTransform>()
                         ->screenCenter();
    ASSERT_EQ(play(std::string("click ") + c.open), 0) << lastError();
    ef::GameObject* panel = findAny(c.panel);
    ASSERT_TRUE(panel && panel->activeInScene());
    ef::GameObject& body = panel->transform().find("Body")->gameObject();
    EXPECT_LT(glm::length(body.getComponent<ef::RectTransform>()->screenCenter() - middle), 2.0f) << "centred";
    auto* dim = panel->getComponent<ef::Image>();
    ASSERT_NE(dim, nullptr) << "a layer over the screen";
    EXPECT_GT(dim->color.a, 0.4f) << "what is behind is dimmed";
    // The round buttons under the dim layer take no press while the panel is open.
    for (ef::Vec2 p : {pause, other}) {
      ef::GameObject* hit = ui.hitTest(p);
      ASSERT_NE(hit, nullptr);
      EXPECT_TRUE(&hit->transform() == &panel->transform() || hit->transform().isChildOf(panel->transform()));
      EXPECT_EQ(ui.pressTargetAt(p), nullptr);
    }
    ASSERT_EQ(play("click BtnCancel"), 0) << lastError();
    EXPECT_FALSE(panel->activeInScene());
  }
}

TEST_F(ForgeCuesTest, TheCrucibleGlowsOnceItCanBeHeldAndTheBarShowsTheMelt) {
  EmissionM* cup = emission("Cup");
  ASSERT_NE(cup, nullptr);
  ef::GameObject* bar = findAny("ProgressBar");
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(play("call StartForge\nframes 2"), 0) << lastError();
  EXPECT_FALSE(cup->enabled());
  EXPECT_FALSE(bar->switchedOn());
  ASSERT_EQ(play("set state startMelting true\nframes 2"), 0) << lastError();
  EXPECT_TRUE(cup->enabled());
  EXPECT_TRUE(cup->lit());
  EXPECT_TRUE(bar->switchedOn());
  ef::Text* caption = bar->transform().find("Caption")->gameObject().getComponent<ef::Text>();
  ef::Image* fill = bar->transform().find("Fill")->gameObject().getComponent<ef::Image>();
  EXPECT_EQ(caption->text, "Melting");
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0);
  // Holding the crucible fills the bar; letting go before the metal melts starts it over.
  auto& input = world->service<ef::Input>();
  input.pressObject(findAny("Crucible"));
  frames(36);
  EXPECT_NEAR(fill->fillAmount(), 0.6f * 0.6f / 1.2f, 0.03f);
  input.pointerRelease();
  frames(2);
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0);
  // Others sharing the crucible's iron stay dark.
  ef::GameObject* anvilFace = findAny("Face");
  ASSERT_NE(anvilFace, nullptr);
  EXPECT_FALSE(anvilFace->getComponent<ef::MeshRenderer>()->sharedMaterial()->emits());
}

TEST_F(ForgeCuesTest, OnlyTheNextBendPointToStrikeGlowsAndTheBarCountsTheBends) {
  ASSERT_EQ(play("call StartForge\nframes 2"), 0) << lastError();
  SwordObjects::Static->EnableColliders();
  frames(2);
  ef::GameObject* bar = findAny("ProgressBar");
  ASSERT_TRUE(bar->switchedOn());
  EXPECT_EQ(bar->transform().find("Caption")->gameObject().getComponent<ef::Text>()->text, "Bends left: 4");
  ef::Image* fill = bar->transform().find("Fill")->gameObject().getComponent<ef::Image>();
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0);
  ASSERT_NE(cue(0), nullptr);
  EXPECT_TRUE(cue(0)->activeInScene());
  for (int i = 1; i < 4; ++i) EXPECT_FALSE(cue(i)->activeInScene()) << i;
  // Half-way on the first bend: an eighth of the way.
  BendSword* first = SwordObjects::Static->colliders[0]->getComponent<BendSword>();
  first->startValue *= 0.5f;
  frames(2);
  EXPECT_NEAR(fill->fillAmount(), 0.125f, 1e-3f);
  // Straightened out of order: the first is still the next to strike.
  SwordObjects::Static->colliders[1]->getComponent<BendSword>()->startValue = 0;
  frames(2);
  EXPECT_EQ(bar->transform().find("Caption")->gameObject().getComponent<ef::Text>()->text, "Bends left: 3");
  EXPECT_TRUE(cue(0)->activeInScene());
  EXPECT_NEAR(fill->fillAmount(), 0.375f, 1e-3f);
  SwordObjects::Static->colliders[0]->getComponent<BendSword>()->startValue = 0;
  frames(2);
  EXPECT_FALSE(cue(0)->activeInScene());
  EXPECT_FALSE(cue(1)->activeInScene());
  EXPECT_TRUE(cue(2)->activeInScene());
  EXPECT_NEAR(fill->fillAmount(), 0.5f, 1e-3f);
}

// The counter is a field scripts may set to anything: the bar and the count stop at its ends.
TEST_F(ForgeCuesTest, AStraightBendCounterSetToItsEndsNeitherWrapsNorUpsetsTheBar) {
  ASSERT_EQ(play("call StartForge\nframes 2"), 0) << lastError();
  SwordObjects::Static->EnableColliders();
  ASSERT_EQ(play("set state StraightSwordCounter -2147483648\nframes 2"), 0) << lastError();
  ef::GameObject* bar = findAny("ProgressBar");
  ASSERT_TRUE(bar->switchedOn());
  EXPECT_EQ(bar->transform().find("Caption")->gameObject().getComponent<ef::Text>()->text, "Bends left: 4");
  ASSERT_EQ(play("set state StraightSwordCounter 2147483647"), 0);
  SwordObjects::Static->colliders[0]->getComponent<BendSword>()->startValue = 0;
  EXPECT_EQ(play("frames 2\nexpect state StraightSwordCounter 2147483647"), 0) << lastError();
}

TEST_F(ForgeCuesTest, AFirstRunSaysWhatToDoAtEachStepAndTheBowlCountsItsMinerals) {
  auto shown = [&](const char* name) {
    ef::GameObject* g = findAny(name);
    return g && g->activeInScene();
  };
  auto text = [&](const char* name) {
    ef::Transform* t = findAny(name)->transform().find("Text");
    return t->gameObject().getComponent<ef::Text>()->text;
  };
  ef::GameObject* entry = findAny("ForgeEntry");
  ef::Text* mouldLine = entry->transform().find("MouldLine")->gameObject().getComponent<ef::Text>();
  EXPECT_EQ(mouldLine->text, "You will cast a Short Sword") << "no mould picked: the stored default";
  ASSERT_EQ(play("call StartForge\nframes 2"), 0) << lastError();
  EXPECT_FALSE(entry->activeInScene()) << "the entry panel goes with its button";
  ASSERT_TRUE(shown("StepHint"));
  EXPECT_EQ(text("StepHint"), "Drag the hammer over the stones to break them");
  ASSERT_TRUE(shown("MineralCounter"));
  EXPECT_EQ(text("MineralCounter"), "Minerals in the bowl: 0/3");
  // The grade decided: the counter and the hint give way to the grade's banner.
  ASSERT_EQ(play("set state SwordType Epic\nframes 2"), 0) << lastError();
  EXPECT_FALSE(shown("MineralCounter"));
  EXPECT_FALSE(shown("StepHint"));
  ASSERT_TRUE(shown("GradeBanner"));
  ef::Text* grade = findAny("GradeText")->getComponent<ef::Text>();
  EXPECT_EQ(grade->text, "Epic");
  EXPECT_EQ(grade->color, game::gradeColor("Epic"));
  // On the anvil: the last hint.
  SwordObjects::Static->EnableColliders();
  frames(2);
  EXPECT_EQ(text("StepHint"), "Drag the anvil hammer along the blade");
  // The banner goes after a few seconds and comes back with the finished sword's card.
  ASSERT_EQ(play("wait 4"), 0) << lastError();
  EXPECT_FALSE(shown("GradeBanner"));
  ASSERT_EQ(play("set state SwordPrice 135\nset pref Dye 2"), 0) << lastError();
  ToolsHandler::Static->popup->setActive(true);
  frames(2);
  EXPECT_TRUE(shown("GradeBanner"));
  ef::GameObject* card = ToolsHandler::Static->popup.get();
  auto cardText = [&](const char* n) { return card->transform().find(n)->gameObject().getComponent<ef::Text>()->text; };
  EXPECT_EQ(cardText("SwordName"), "Excalibur");
  EXPECT_EQ(cardText("SwordGrade"), "Epic");
  EXPECT_EQ(cardText("SwordPrice"), "135 coins");
}

TEST_F(ForgeCuesTest, LaterRunsAreNotCoachedButTheRunStillSaysWhichSwordItMakes) {
  ASSERT_EQ(play("set pref Swords 1\nset pref GameStart 1\nset pref Dye 4\nstart SwordMaking\nframes 2"), 0)
      << lastError();
  EXPECT_FALSE(findAny("WalkingHint")->activeInScene());
  EXPECT_EQ(findAny("MouldLine")->getComponent<ef::Text>()->text, "You will cast a Claymore");
  ASSERT_EQ(play("call StartForge\nframes 2"), 0) << lastError();
  EXPECT_FALSE(findAny("StepHint")->activeInScene());
  EXPECT_TRUE(findAny("MineralCounter")->activeInScene()) << "the count is no coaching";
}

// The mould's note and the entry panel put the article the sword's name takes.
TEST_F(ForgeCuesTest, TheMouldsNoteSaysAnExcaliburAndAJian) {
  struct Case {
    int mould;
    const char* note;
    const char* line;
  };
  for (const Case& c : {Case{2, "This mould makes an Excalibur", "You will cast an Excalibur"},
                        Case{1, "This mould makes a Jian", "You will cast a Jian"},
                        Case{3, "This mould makes a Long Sword", "You will cast a Long Sword"}}) {
    auto& input = world->service<ef::Input>();
    input.pressObject(findAny("Mould" + std::to_string(c.mould)));
    frames(1);
    input.pointerRelease();
    frames(2);
    ef::GameObject* hint = findAny("WalkingHint");
    ASSERT_TRUE(hint->activeInScene());
    EXPECT_EQ(hint->transform().find("Text")->gameObject().getComponent<ef::Text>()->text, c.note);
    EXPECT_EQ(findAny("MouldLine")->getComponent<ef::Text>()->text, c.line);
  }
}

TEST_F(ForgeCuesTest, ASaleCountsTheCoinsUpWhileTheControllersLabelKeepsTheBalance) {
  storeRareSwordInSlot1(3);
  ASSERT_EQ(play("set pref Swords 1\nset pref GameStart 1\nset pref Coins 40\nstart SwordMaking\nwait 1"), 0)
      << lastError();
  // The shop's sword page says what the rack's sword fetches.
  ASSERT_EQ(play("click BtnShop\nclick BtnSellItems"), 0) << lastError();
  ef::Transform* row = findAny("sellItemsPopup")->transform().find("Row0");
  ASSERT_TRUE(row && row->gameObject().activeInScene());
  EXPECT_EQ(row->find("Name")->gameObject().getComponent<ef::Text>()->text, "Long Sword, Rare");
  EXPECT_EQ(row->find("Price")->gameObject().getComponent<ef::Text>()->text, "60 coins");
  EXPECT_FALSE(findAny("sellItemsPopup")->transform().find("Row1")->gameObject().switchedOn());
  ASSERT_EQ(play("click BtnCancel"), 0) << lastError();

  ef::Text* coins = GamePlayScript::Static->coinsText.get();
  ef::Text* running = findAny("CoinsRunning")->getComponent<ef::Text>();
  ef::GameObject* gain = findAny("CoinsGain");
  ForgeHandler::Static->currentSword = find("RackSword1");
  ForgeHandler::Static->swordSpecification->setActive(true);
  ForgeHandler::Static->SellSword();
  frames(12);
  ASSERT_TRUE(gain->activeInScene());
  EXPECT_EQ(gain->getComponent<ef::Text>()->text, "+60");
  EXPECT_EQ(coins->text, "100") << "the stored balance all along";
  int mid = std::stoi(running->text);
  EXPECT_GT(mid, 40);
  EXPECT_LT(mid, 100);
  EXPECT_EQ(coins->color.a, 0) << "the running figure is the one seen";
  frames(60);
  EXPECT_FALSE(gain->activeInScene());
  EXPECT_FALSE(running->gameObject().activeInScene());
  EXPECT_EQ(coins->text, "100");
  EXPECT_GT(coins->color.a, 0.9f);
}

TEST_F(ForgeCuesTest, AShakeMovesTheForgeCameraOnlyForAMomentAndLeavesItWhereItsTweensPutIt) {
  ASSERT_EQ(play("call StartForge\nframes 2"), 0) << lastError();
  ef::Transform& cam = Game_Controller::Static->forgeCamera->transform();
  const ef::Vec3 rest = cam.position();
  ASSERT_NE(ForgeShake::Static, nullptr);
  ForgeShake::Static->kick(0.03f);
  float moved = 0;
  for (int i = 0; i < 10; ++i) {
    frames(1);
    moved = std::max(moved, glm::length(cam.position() - rest));
  }
  EXPECT_GT(moved, 0.005f) << "the shake is seen";
  frames(30);
  EXPECT_LT(glm::length(cam.position() - rest), 1e-5f) << "settled where it was";
  // A shake during a move of the camera leaves the move's end as it was.
  ef::tween::move(cam, rest + ef::Vec3(0, 0.2f, 0), 0.3f);
  ForgeShake::Static->kick(0.03f);
  frames(40);
  EXPECT_LT(glm::length(cam.position() - (rest + ef::Vec3(0, 0.2f, 0))), 1e-5f);
}

TEST_F(ForgeCuesTest, APageHiddenMidTurnLiesStillWhenItComesBack) {
  // Forward twice in quick succession, the first turn cut short; then back to the first spread.
  ASSERT_EQ(play("click BtnHelp\nclick BtnRight\nframes 5\nclick BtnRight\nframes 60\nclick BtnLeft\nframes 8"), 0)
      << lastError();
  ef::GameObject* left = findAny("LeftPage2");
  ef::GameObject* right = findAny("RightPage2");
  ASSERT_TRUE(left->activeInScene() && right->activeInScene());
  // The left page turns (its leaf folds); the right page waits edge-on to unfold, and nothing
  // of the cut-short forward turn plays again.
  EXPECT_NEAR(ef::deltaAngle(0, left->transform().localEuler().y), 0, 0.5f);
  EXPECT_FLOAT_EQ(right->transform().find("Leaf")->localScale().x, 0) << "the right page's leaf stays folded away";
  frames(60);
  EXPECT_NEAR(ef::deltaAngle(0, right->transform().localEuler().y), 0, 0.5f) << "both flat at the end";
  EXPECT_NEAR(ef::deltaAngle(0, left->transform().localEuler().y), 0, 0.5f);
}

TEST_F(ForgeCuesTest, APressOnARackSwordIsIgnoredWhileThePointerIsOverAPanel) {
  // A sword in slot 1, then the scene again so the rack shows it.
  storeRareSwordInSlot1(2);
  ASSERT_EQ(play("set pref Swords 1\nset pref GameStart 1\nstart SwordMaking\nwait 1\nclick BtnHelp"), 0)
      << lastError();
  ef::GameObject* sword = find("RackSword1");
  ASSERT_NE(sword, nullptr);
  auto& input = world->service<ef::Input>();
  ef::GameObject& body = findAny("HelpPanel")->transform().find("Body")->gameObject();
  input.pointerMoveTo(body.getComponent<ef::RectTransform>()->screenCenter());
  frames(1);
  ASSERT_TRUE(GameManager::Instance().isOverPopup);
  input.pressObject(sword);
  frames(1);
  input.pointerRelease();
  frames(1);
  EXPECT_FALSE(ForgeHandler::Static->swordSpecification->switchedOn()) << "the press meant the panel";
  // Off the panel the same press opens the sword's description.
  input.pointerMoveTo({5, 5});
  frames(1);
  ASSERT_FALSE(GameManager::Instance().isOverPopup);
  input.pressObject(sword);
  frames(1);
  input.pointerRelease();
  frames(1);
  EXPECT_TRUE(ForgeHandler::Static->swordSpecification->switchedOn());
}

}  // namespace
