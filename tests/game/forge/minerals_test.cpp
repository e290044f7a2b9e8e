// The mineral tally: grades and prices of the first three minerals, what later minerals do,
// and what follows the grade (stones stop, the hammer retires, the camera turns to the bowl).
#include <gtest/gtest.h>

#include <optional>

#include "engine/tween/tween.hpp"
#include "engine/ui/graphic.hpp"
#include "game/forge/drag3d.hpp"
#include "game/forge/hammer_effect.hpp"
#include "game/forge/minerals.hpp"
#include "game/forge/stones.hpp"
#include "game/play/game_controller.hpp"
#include "tests/game/forge/forge_fixture.hpp"

using namespace forge_test;

namespace {

// Drops priced minerals into a bowl and reads what the tally leaves in the GameManager singleton,
// the bowl's label, the hammer and the camera. SetUp makes the stone maker and the controller that
// holds the camera, while bowl() wires a tally to its own label, hint and hammer. drop() puts a
// mineral at the bowl's centre, and the tests then run a physics step to have it counted. The
// third mineral decides the grade, and the later tests check what further entries do and how the
// hammer and camera follow.
class TallyTest : public ForgeTest {
 protected:
  StoneMaker* maker = nullptr;

  struct Bowl {
    GameObject* obj = nullptr;
    CountMinerals* tally = nullptr;
    ef::Text* label = nullptr;
    GameObject* hint = nullptr;
    GameObject* hammer = nullptr;
  };

  void SetUp() override {
    ForgeTest::SetUp();
    sound("Metal");
    maker = make("Spawner")->addComponent<StoneMaker>();
    maker->enemyCount = 0;  // switched on, but nothing to spawn
    make("GameController")->addComponent<Game_Controller>()->forgeCamera = &cam->gameObject();
  }

  Bowl bowl(Vec3 at) {
    Bowl b;
    b.obj = box("MineralsBowl", at, Vec3(1), "Untagged", true);
    b.tally = b.obj->addComponent<CountMinerals>();
    b.label = make("SwordText")->addComponent<ef::Text>();
    b.hint = make("Indication");
    // Starts switched off, so that finding it on after the camera move proves something.
    b.hint->setActive(false);
    b.hammer = make("StoneHammer", at + Vec3(0, 0, 3));
    b.hammer->transform().setLocalScale(Vec3(0.5f));
    // This tilt is the rest pose the hammer must be back in once the grade takes it from the
    // player.
    b.hammer->transform().setLocalEulerAngles({20, 0, 0});
    b.hammer->addComponent<ef::MeshCollider>();
    b.hammer->addComponent<Drag3D>();
    b.hammer->addComponent<HammerEffect>()->setEnabled(false);
    b.tally->swordText = b.label;
    b.tally->indication = b.hint;
    b.tally->hammer = b.hammer;
    return b;
  }

  // The tally grades by the object's name, tells minerals from stones by the tag, and adds the
  // price to the sword's.
  GameObject* drop(const Bowl& b, const std::string& kind, int price = 20) {
    GameObject* m = box(kind, b.obj->transform().position(), Vec3(0.1f), "Mineral");
    m->addComponent<MineralPrice>()->price = price;
    return m;
  }
};

TEST_F(TallyTest, FirstThreeMineralsDecideGradeAndPrice) {
  struct Case {
    std::vector<std::pair<const char*, int>> minerals;
    // The sword's price before the first mineral. The three prices go on top of it, as in 15 + 10
    // + 25 + 40 = 90.
    int priceBefore;
    const char* grade;
    int price;
  };
  // One each of Daimond, Gold and Glass makes Epic, any other two or more from that group make
  // Rare, and failing that Silver with Steel makes Uncommon. Case matters: Gold, gold, Silver has
  // one mineral of the group, so it is Common. A mineral that helps no grade still adds its price:
  // 20 + 20 + 7 = 47.
  const std::vector<Case> cases = {
      {{{"Daimond", 20}, {"Gold", 20}, {"Glass", 20}}, 0, "Epic", 60},
      {{{"Glass", 10}, {"Daimond", 25}, {"Gold", 40}}, 15, "Epic", 90},
      {{{"Daimond", 20}, {"Daimond", 20}, {"Daimond", 20}}, 0, "Rare", 60},
      {{{"Gold", 20}, {"Glass", 20}, {"Silver", 20}}, 0, "Rare", 60},
      {{{"Gold", 30}, {"Gold", 30}, {"Iron", 5}}, 0, "Rare", 65},
      {{{"Gold", 20}, {"Silver", 20}, {"Steel", 20}}, 0, "Uncommon", 60},
      {{{"Gold", 20}, {"Silver", 20}, {"Tin", 20}}, 0, "Common", 60},
      {{{"Silver", 20}, {"Tin", 20}, {"Iron", 20}}, 0, "Common", 60},
      {{{"Copper", 20}, {"Tin", 20}, {"Iron", 20}}, 0, "Common", 60},
      {{{"Silver", 20}, {"Steel", 20}, {"Mithril", 7}}, 0, "Uncommon", 47},
      {{{"Gold", 20}, {"gold", 20}, {"Glass", 20}}, 0, "Rare", 60},
      {{{"Gold", 20}, {"gold", 20}, {"Silver", 20}}, 0, "Common", 60},
      // A price a script or a stored value started near the top stops there, never wraps.
      {{{"Gold", 20}, {"Silver", 20}, {"Steel", 20}}, INT32_MAX - 30, "Uncommon", INT32_MAX},
  };
  float x = 0;
  for (const Case& c : cases) {
    // Gives each case a fresh GameManager without the last grade, so it has to come before the
    // starting price is written.
    ef::processInstances().reset();
    GameManager::Instance().SwordPrice = c.priceBefore;
    // Earlier bowls and minerals stay in the world, so each new bowl stands 20 units further along
    // x, away from them.
    Bowl b = bowl({x += 20, 0, 10});
    std::string names;
    for (auto& [kind, price] : c.minerals) {
      drop(b, kind, price);
      names += std::string(kind) + " ";
    }
    steps(1);
    const GameManager& gm = GameManager::Instance();
    EXPECT_EQ(gm.SwordType, std::optional<std::string>(c.grade)) << names;
    EXPECT_EQ(gm.SwordPrice, c.price) << names;
    EXPECT_EQ(b.label->text, std::string("Congratulations! You Made a ") + c.grade + " Sword") << names;
  }
}

TEST_F(TallyTest, ReentryCountsAgainAndAfterTheThirdOnlyTheSoundChanges) {
  Bowl b = bowl({0, 0, 10});
  GameObject* gold = drop(b, "Gold");
  steps(1);
  // The step taken up here lets the physics see the mineral leave; without it the move back would
  // not be a new entry.
  gold->transform().setPosition({0, 5, 10});
  steps(1);
  gold->transform().setPosition({0, 0, 10});
  steps(1);
  // One object entered twice, so the count is 2 and the price 20 + 20 = 40.
  EXPECT_EQ(b.tally->mineralCount(), 2);
  EXPECT_EQ(GameManager::Instance().SwordPrice, 40) << "classified and priced again";
  EXPECT_FALSE(GameManager::Instance().SwordType);

  drop(b, "Glass");
  steps(1);
  EXPECT_EQ(GameManager::Instance().SwordType, std::optional<std::string>("Rare"));
  EXPECT_EQ(GameManager::Instance().SwordPrice, 60);
  EXPECT_EQ(plays("Metal"), 3);

  // The price of 500 would show at once in the total of 60 if a fourth mineral were still added.
  drop(b, "Daimond", 500);
  steps(1);
  box("Rock", {0, 0, 10}, Vec3(0.1f), "Stone");
  steps(1);
  EXPECT_EQ(b.tally->mineralCount(), 4);
  EXPECT_EQ(plays("Metal"), 4) << "the fourth rings; a stone does not";
  EXPECT_EQ(GameManager::Instance().SwordPrice, 60);
  EXPECT_EQ(GameManager::Instance().SwordType, std::optional<std::string>("Rare"));
  EXPECT_EQ(b.label->text, "Congratulations! You Made a Rare Sword");
}

TEST_F(TallyTest, GradeStopsStonesRetiresTheHeldHammerAndTurnsTheCameraHalfASecondOfGameTimeLater) {
  Bowl b = bowl({4, 0, 10});
  GameObject* leftover = make("Stone");
  leftover->setTag("StoneParent");

  // The player is holding the hammer when the third mineral lands.
  pressAt(screenOf(b.hammer));
  frames(3);
  ASSERT_TRUE(GameManager::Instance().isHammerPicked);
  drop(b, "Tin");
  drop(b, "Iron");
  drop(b, "Copper");
  steps(1);
  ASSERT_EQ(GameManager::Instance().SwordType, std::optional<std::string>("Common"));
  EXPECT_FALSE(maker->Enabled);
  EXPECT_FALSE(b.hammer->getComponent<ef::MeshCollider>()->enabled());
  // The pointer is still down here, so it is the grade and not a release that ends the hold.
  EXPECT_FALSE(GameManager::Instance().isHammerPicked);
  EXPECT_TRUE(near(angles(b.hammer->transform().localEuler()), {20, 0, 0}, 1e-3f));
  EXPECT_FALSE(ef::tween::isTweening(b.hammer->transform()));
  EXPECT_FALSE(b.hammer->getComponent<Drag3D>());
  EXPECT_FALSE(b.hammer->getComponent<HammerEffect>());

  ef::Transform& c = cam->transform();
  const Vec3 pos0 = c.position();
  const ef::Quat rot0 = c.rotation();
  // Stops just short of the half second, so the camera must not have moved yet.
  seconds(0.45);
  EXPECT_TRUE(near(c.position(), pos0, 1e-6f));
  world.time().setTimeScale(0);
  frames(120);
  EXPECT_TRUE(near(c.position(), pos0, 1e-6f)) << "the wait is in game time";
  world.time().setTimeScale(1);
  // Game time since the grade is now about 0.45 + 0.1 = 0.55 seconds: the turn has begun, but
  // melting waits for its end.
  seconds(0.1);
  EXPECT_FALSE(near(c.position(), pos0, 1e-3f));
  EXPECT_FALSE(ef::sameRotation(c.rotation(), rot0, 1e-3f));
  EXPECT_FALSE(GameManager::Instance().startMelting);
  EXPECT_TRUE(leftover->switchedOn());

  // By about 1.05 seconds the camera has arrived, and only then does melting start, the leftover
  // stone go and the hint appear.
  seconds(0.5);
  EXPECT_TRUE(near(c.position(), {0, 1.05f, -0.45f}));
  EXPECT_TRUE(ef::sameRotation(c.rotation(), ef::eulerToQuat({54, 180, 0}), 1e-4f));
  EXPECT_TRUE(GameManager::Instance().startMelting);
  EXPECT_FALSE(leftover->switchedOn());
  EXPECT_TRUE(b.hint->switchedOn());
  release();
  frames(1);
}

}  // namespace
