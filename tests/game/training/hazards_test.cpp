// What the course does to the runner: hurdles, mud, the finish, and the health bar.
#include "engine/audio/audio.hpp"
#include "tests/game/training/training_fixture.hpp"

using namespace training_test;

namespace {

// Counts the runner's steps of contact with mud, however the physics reports them.
class MudSteps : public Component {
 public:
  int steps = 0;
  // Both callbacks count, because a step of contact may arrive as an enter or as a stay; the bool
  // adds 1 for mud and 0 for another tag.
  void onContactEnter(const Contact& c) override { steps += c.tag() == game::tag::Mud; }
  void onContactStay(const Contact& c) override { steps += c.tag() == game::tag::Mud; }
};

class HazardTest : public TrainingTest {};

}  // namespace

TEST_F(HazardTest, AHurdleKillsAtOnceFailsFourSecondsLaterAndOnlyTheFirstCounts) {
  // Half a bar, neither full nor empty, so that a drain or a refill caused by the hurdle would
  // show when the fill is checked below.
  setFill(0.5f);
  block("Hurdle", game::tag::Hurdle, {0, 0.5f, 0.4f}, {2, 1, 0.4f});
  steps(2);
  EXPECT_TRUE(hazards->hurdleHandled());
  EXPECT_TRUE(health->isDead()) << "120 is more than a full 100";
  EXPECT_EQ(health->lastHitForce(), Vec3(0, 0, 500)) << "always pushed along the world's forward axis";
  EXPECT_EQ(health->lastHitPosition(), Vec3(0, 0, 1));
  EXPECT_FALSE(canvas->enabled()) << "the interface hides";
  EXPECT_FLOAT_EQ(fill(), 0.5f) << "a hurdle does not touch the bar";

  // A second hurdle a second later, before the level has failed: nothing more happens.
  seconds(1);
  block("Hurdle", game::tag::Hurdle, runner->transform().position() + Vec3(0, 0.5f, 0), {2, 1, 2});
  // At 50 steps a second this reaches 0.04 + 1 + 2.8 = 3.84 s, still inside the four-second wait;
  // the next 0.3 s pass its end whichever of the first two steps made the hit.
  seconds(2.8);
  EXPECT_FALSE(GameManager::Instance().gameover);
  seconds(0.3);
  EXPECT_TRUE(GameManager::Instance().gameover) << "4 s after the first hit";
  EXPECT_EQ(fails(), 1);
  world.time().setTimeScale(1);  // let any second routine run out
  // A routine started by the second hurdle about 1 s in would fail the level near 5 s; these three
  // seconds run to about 7 s, so a second fail would be counted.
  seconds(3);
  EXPECT_EQ(fails(), 1) << "the second contact started nothing";
}

TEST_F(HazardTest, FromAFullBarMudDrains167StepsAndThe168thIsFatal) {
  auto* counter = runner->addComponent<MudSteps>();
  block("Floor", game::tag::Mud, {0, -0.05f, 0}, {6, 0.1f, 6});
  while (counter->steps < 166) steps(1);
  // A fill above 0 after 166 steps and at 0 after 167 needs a drain between 1/167 and 1/166 of the
  // bar, roughly 0.006 a step. The tolerance absorbs the float error of 166 subtractions.
  EXPECT_NEAR(fill(), 1 - 166 * HealthController::kMudDrain, 1e-4f);
  EXPECT_GT(fill(), 0);
  while (counter->steps < 167) steps(1);
  EXPECT_EQ(fill(), 0);
  EXPECT_FALSE(hazards->mudHandled()) << "an empty bar is not yet fatal";
  EXPECT_FALSE(health->isDead());
  while (counter->steps < 168) steps(1);
  EXPECT_TRUE(hazards->mudHandled());
  EXPECT_TRUE(health->isDead());
  EXPECT_EQ(health->lastHitForce(), Vec3(0)) << "the mud's hit has no push";
  seconds(4.1);
  EXPECT_EQ(fails(), 1);
}

TEST_F(HazardTest, MudOnAnEmptyBarIsFatalOnTheFirstStepAndOnlyOnce) {
  auto* counter = runner->addComponent<MudSteps>();
  setFill(0);
  block("Floor", game::tag::Mud, {0, -0.05f, 0}, {6, 0.1f, 6});
  while (counter->steps < 1) steps(1);
  EXPECT_TRUE(hazards->mudHandled());
  EXPECT_TRUE(health->isDead());
  seconds(3);
  EXPECT_FALSE(GameManager::Instance().gameover);
  seconds(1.1);
  EXPECT_TRUE(GameManager::Instance().gameover);
  world.time().setTimeScale(1);
  // Longer than the four-second wait, so a routine started by a later mud step would also have
  // ended and raised the count.
  seconds(5);
  EXPECT_EQ(fails(), 1) << "later steps in the mud did nothing";
}

TEST_F(HazardTest, LeavingTheMudKeepsTheBarWhereItWas) {
  GameObject* mud = block("Pool", game::tag::Mud, {0, -0.05f, 0}, {6, 0.1f, 6});
  seconds(1);
  float left = fill();
  EXPECT_LT(left, 1);
  mud->transform().setPosition({20, -0.05f, 0});
  seconds(1);
  EXPECT_NEAR(fill(), left, 2 * HealthController::kMudDrain) << "the step that ends the contact at most";
  // The bar is read again here, after the contact has ended, and this value must hold through 100
  // more steps.
  float kept = fill();
  seconds(2);
  EXPECT_FLOAT_EQ(fill(), kept);
}

// The squelch of the mud: started once when the drain starts and going on while it lasts (not
// started again each of the 50 steps a second), stopped when the runner leaves the mud and at
// the step that empties the bar for good.
TEST_F(HazardTest, TheMudSquelchStartsOnceForASecondOfMudAndStopsWhenTheDrainEnds) {
  auto* squelch = world.find(game::sound::Mud)->getComponent<AudioSource>();
  // 4000 samples at 8000 a second last half a second, so the source can still be playing after a
  // second of mud only because it loops.
  squelch->clip = makeClip("squelch", std::vector<float>(4000, 0.1f), 8000);
  squelch->loop = true;
  Audio& audio = world.service<Audio>();
  GameObject* mud = block("Pool", game::tag::Mud, {0, -0.05f, 0}, {6, 0.1f, 6});
  seconds(1);
  EXPECT_LT(fill(), 0.75f) << "a second of drain";
  EXPECT_EQ(audio.playCount("Mud"), 1) << "one start for the whole second";
  EXPECT_TRUE(squelch->isPlaying());
  mud->transform().setPosition({20, -0.05f, 0});
  steps(8);
  EXPECT_FALSE(squelch->isPlaying()) << "off the mud, the squelch stops";
  mud->transform().setPosition({0, -0.05f, 0});
  seconds(0.5);
  EXPECT_EQ(audio.playCount("Mud"), 2) << "back in the mud: one more start";
  EXPECT_TRUE(squelch->isPlaying());
  // Less than one step's drain: the next mud step empties the bar and the one after it kills, both
  // within the three steps that follow.
  setFill(0.003f);
  steps(3);
  EXPECT_TRUE(hazards->mudHandled());
  EXPECT_FALSE(squelch->isPlaying()) << "the drain is over";
  seconds(1);
  EXPECT_EQ(audio.playCount("Mud"), 2);
}

TEST_F(HazardTest, TheFinishRunsOnceAndReportsTheWinSixPointFourSecondsAfterTheEntry) {
  GameObject* line = block("Line", game::tag::Finish, {0, 1, 0}, {4, 2, 1}, true);
  GameObject* view = world.createObject("FinishCamera", &line->transform());
  auto* finishCam = view->addComponent<Camera>();
  finishCam->isMain = true;
  GameObject* flag = world.createObject("Flag", &line->transform());
  // Both children start off, so the checks after the entry pass only if the finish switched them
  // on.
  view->setActive(false);
  flag->setActive(false);
  steps(1);
  ASSERT_TRUE(hazards->finishHandled());
  EXPECT_TRUE(view->switchedOn() && flag->switchedOn()) << "every child switches on";
  EXPECT_TRUE(controller->ZeroAlphaImage->switchedOn());
  EXPECT_FALSE(canvas->enabled());

  seconds(0.42);
  EXPECT_FALSE(camera->getComponent<Camera>()->enabled()) << "the main camera is off 0.4 s in";
  EXPECT_EQ(Camera::main(world), finishCam);
  EXPECT_FALSE(runner->getComponent<Rigidbody>()->isKinematic());
  seconds(1.0);
  EXPECT_TRUE(runner->getComponent<Rigidbody>()->isKinematic()) << "and the body frozen 1 s after that";

  // Out of the trigger and in again: the sequence does not start again.
  line->transform().setPosition({0, 1, 30});
  steps(2);
  line->transform().setPosition(runner->transform().position() + Vec3(0, 1, 0));
  steps(2);
  seconds(4.8);  // 6.3 s after the entry
  EXPECT_FALSE(GameManager::Instance().win);
  seconds(0.15);
  EXPECT_TRUE(GameManager::Instance().win);
  // Cleared by hand so that a second report would show. The re-entry came about 1.5 s in, so a
  // restarted sequence would report near 7.9 s, before these two seconds end at about 8.5 s.
  GameManager::Instance().win = false;
  seconds(2);
  EXPECT_FALSE(GameManager::Instance().win) << "no second report";
}

TEST_F(HazardTest, TagsAreComparedExactly) {
  for (const char* tag : {"hurdle", "mud", "finish", "HURDLE", "Hurdles"}) {
    GameObject* solid = block(std::string("Not") + tag, tag, {0, 0.5f, 0.3f}, {2, 1, 0.4f});
    // Each near-miss tag is tried as a solid and as a trigger volume, since hurdles and mud act by
    // contact and the finish by trigger.
    GameObject* volume = block(std::string("Volume") + tag, tag, {0, 1, 0}, {3, 2, 3}, true);
    steps(3);
    world.destroy(solid);
    world.destroy(volume);
    steps(1);
  }
  EXPECT_FALSE(hazards->hurdleHandled() || hazards->mudHandled() || hazards->finishHandled());
  EXPECT_FALSE(health->isDead());
  EXPECT_FLOAT_EQ(fill(), 1);
}

TEST_F(HazardTest, TheBarLosesTheMudsDrainAndStopsAtEmpty) {
  bar->DecreaseHealth();
  EXPECT_FLOAT_EQ(fill(), 1 - HealthController::kMudDrain);
  // 0.004 is less than one drain, so a plain subtraction would go below 0; the exact comparison
  // with 0 shows the clamp.
  setFill(0.004f);
  bar->DecreaseHealth();
  EXPECT_EQ(fill(), 0);
  bar->decreaseBy(0.3f);
  EXPECT_EQ(fill(), 0);
}
