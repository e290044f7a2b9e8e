// A run of a real course: the countdown, time running out, shots, falling off, the level chosen
// when the stored one does not exist, the run's time, the first course's how-to and what the end
// panels say.
#include "engine/character/character_health.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/graphic.hpp"
#include "game/play/time_handler.hpp"
#include "game/training/course_record.hpp"
#include "game/training/health_controller.hpp"
#include "game/training/training_run.hpp"
#include "tests/support/game_fixture.hpp"

namespace {

// Plays whole courses through the step scripts of the game fixture and compares what the player
// would see, and what is stored, with the state of the components. A test calls level() first or
// plays its own start steps, then drives the run with steps such as stick, move and wait, and
// reads the rest directly in C++. level() looks up `runner` in the scene just started, and
// health() and the direct reads depend on it. clock() goes through TimeHandler::Static instead and
// needs a scene that has set it.
class RunTest : public testing_support::GameTest {
 protected:
  // Opens course n with M2Level at 10. It returns void because the ASSERT macros need that, and a
  // failed one leaves just this helper, not the test that called it.
  void level(int n) {
    ASSERT_EQ(play("set state Mode 2\nset pref M2Level 10\nset pref M2levelConditions " + std::to_string(n) +
                   "\nstart Training"),
              0)
        << lastError();
    runner = find("Player");
    ASSERT_NE(runner, nullptr);
  }
  ef::CharacterHealth& health() const { return *runner->getComponent<ef::CharacterHealth>(); }
  static TimeHandler& clock() { return *TimeHandler::Static; }
  // Looked up anew by each level() call, so a test that starts a second course goes on with the
  // runner of that scene.
  ef::GameObject* runner = nullptr;
};

}  // namespace

TEST_F(RunTest, TheCountdownStartsWhenTheRunnerSetsOffAndStopsAtTheFinish) {
  level(1);
  // Two seconds pass before the first push and the label still has its full 00:59, so waiting at
  // the start costs nothing.
  ASSERT_EQ(play("wait 2\nexpect text timer \"00:59\"\nexpect field TrainingRun TrainingRun.started false"), 0)
      << lastError();
  // The last number of a stick step is its length in seconds, so the count has had a second to
  // fall below 59.
  ASSERT_EQ(play("stick 0 1 1\nexpect field TrainingRun TrainingRun.started true"), 0) << lastError();
  EXPECT_TRUE(clock().startTime);
  EXPECT_LT(clock().countForTests(), 59);
  // Two frames of 1/60 s cover at least one physics step of 1/50 s, which a single frame may not,
  // and the contact with the finish comes from physics.
  ASSERT_EQ(play("move Player Finish\nframes 2\nexpect field Player PlayerCollision.isFinish true"), 0) << lastError();
  // Taken after the finish and compared two seconds later: a clock that still ran would be about 2
  // lower by then.
  float left = clock().countForTests();
  ASSERT_EQ(play("wait 2"), 0);
  EXPECT_FALSE(clock().startTime);
  EXPECT_FLOAT_EQ(clock().countForTests(), left) << "the time that was left stays on the label";
}

TEST_F(RunTest, WhenTimeRunsOutTheBannerShowsAndTheLevelFails) {
  level(2);
  ASSERT_EQ(play("stick 0 1 0.3"), 0) << lastError();
  // Set after the push, as the clock must already be running. At one count a second 0.6 s leaves
  // about 0.9, so the banner is due while the count is still above zero.
  clock().setCountForTests(1.5f);
  ASSERT_EQ(play("wait 0.6\nexpect active timerPopup\nexpect text TimesUpText \"Time's up\"\nexpect popup 1 shown\n"
                 "expect state gameover true\nexpect state timeover false\nexpect timescale 0"),
            0)
      << lastError();
}

TEST_F(RunTest, ShotsCostTheirShareOfTheBarAndTheOneThatEmptiesItIsFatal) {
  level(4);
  ASSERT_EQ(play("frames 2"), 0);
  ef::Vec3 at = runner->transform().position();
  // A hit of 10 takes a tenth of the bar, from 1 to 0.9.
  health().damage(10, at, ef::Vec3(0, 0, -60));
  ASSERT_EQ(play("frames 1\nexpect field HealthBar Image.fillAmount 0.9 1e-4"), 0) << lastError();
  // Leaves 0.9 - 0.85 = 0.05, less than the 0.1 the next hit takes. The bar must then read exactly
  // 0, not -0.05, and the runner must be dead.
  HealthController::Static->decreaseBy(0.85f);
  health().damage(10, at, ef::Vec3(0));
  ASSERT_EQ(play("frames 2\nexpect field HealthBar Image.fillAmount 0\nexpect field Player CharacterHealth.dead true"),
            0)
      << lastError();
  // The two waits bracket the delay of the fail panel: still hidden about 3.8 s after the fatal
  // shot, shown by about 4.1 s.
  EXPECT_EQ(play("wait 3.8\nexpect popup 1 hidden"), 0) << lastError();
  EXPECT_EQ(play("wait 0.3\nexpect popup 1 shown"), 0) << lastError();
}

TEST_F(RunTest, ARunnerWhoFallsOffTheCourseStopsUnderTheWaterAndFails) {
  level(3);
  // The point lies beside the course and already below the water, so no long fall has to be played
  // first.
  ASSERT_EQ(play("move Player 80 -6 10\nframes 2\nexpect field TrainingRun TrainingRun.fallen true\n"
                 "expect field Player CharacterHealth.dead true"),
            0)
      << lastError();
  EXPECT_TRUE(runner->getComponent<ef::Rigidbody>()->isKinematic()) << "it does not fall for ever";
  // Read once the body is kinematic. The same height 1.1 s later shows that nothing has moved the
  // runner since.
  float y = runner->transform().position().y;
  ASSERT_EQ(play("wait 1.1\nexpect popup 1 shown"), 0) << lastError();
  EXPECT_FLOAT_EQ(runner->transform().position().y, y);
}

TEST_F(RunTest, AStoredLevelThatDoesNotExistPlaysLevelOne) {
  // One value just under the range of 1 to 10, one just over it and a negative one. The pref is
  // set again in each round because the start before it has put 1 there.
  for (const char* stored : {"0", "11", "-4"}) {
    ASSERT_EQ(play(std::string("set state Mode 2\nset pref M2levelConditions ") + stored +
                   "\nstart Training\nexpect active Level1\nexpect inactive Level10\n"
                   "expect pref M2levelConditions 1\nexpect text LevelText \"Level 1\""),
              0)
        << stored << ": " << lastError();
  }
}

TEST_F(RunTest, TheFirstCoursesHowToGoesAtTheFirstPushAndOnceWonIsNotShownAgain) {
  ASSERT_EQ(play("set state Mode 2\nset pref M2levelConditions 1\nstart Training\nwait 1\nexpect active CourseIntro"),
            0)
      << lastError();
  // It takes no presses: nothing under it is kept from the finger.
  for (ef::Image* img : find("CourseIntro")->getComponentsInChildren<ef::Image>()) EXPECT_FALSE(img->takesPresses);
  for (ef::Text* txt : find("CourseIntro")->getComponentsInChildren<ef::Text>()) EXPECT_FALSE(txt->takesPresses);
  // The first push has a length of about 0.22 and leaves the how-to up. The second, 0.6 on both
  // axes, has about 0.85 and takes it away.
  EXPECT_EQ(play("stick 0 0.1 0.2\nexpect active CourseIntro\nstick 0.6 0.6 0.1\nexpect inactive CourseIntro"), 0)
      << lastError() << "a push, not a brush of the stick";
  // Sending the how-to away counts for that run alone. The press must reach PauseButton while the
  // how-to is still up, which popup 0 proves.
  ASSERT_EQ(
      play("start Training\nframes 2\nexpect active CourseIntro\npress PauseButton\nrelease\nexpect popup 0 shown"), 0)
      << lastError() << "shown again until the course is won; the buttons under it work";
  // Best times are kept in milliseconds, so this is a win in 15 s.
  ASSERT_EQ(play("set pref BestTime1 15000\nstart Training\nframes 2\nexpect inactive CourseIntro"), 0) << lastError();
  // The best time goes back to 0 first, so that the open second course is the one sign left that
  // the first was won.
  ASSERT_EQ(play("set pref BestTime1 0\nset pref M2Level 2\nstart Training\nframes 2\nexpect inactive CourseIntro"), 0)
      << lastError() << "an older save that has the second course open has won the first";
  // M2Level returns to 1 and the best time is still 0, so nothing but the choice of course 2 can
  // keep the how-to away.
  ASSERT_EQ(play("set pref M2Level 1\nset pref M2levelConditions 2\nstart Training\nframes 2\n"
                 "expect inactive CourseIntro"),
            0)
      << lastError() << "the other courses have none";
}

TEST_F(RunTest, TheFailPanelNamesTheClockOrTheCourseAndTheRateUsWordsFitTheMode) {
  // Reads a label under the panel's Body, which also works for a panel that no step has opened,
  // such as RateUsPanel below.
  auto words = [&](const char* panel, const char* part) {
    return findAny(panel)->transform().find(std::string("Body/") + part)->gameObject().getComponent<ef::Text>()->text;
  };
  level(2);
  ASSERT_EQ(play("stick 0 1 0.3"), 0) << lastError();
  clock().setCountForTests(1.2f);
  ASSERT_EQ(play("wait 0.6\nexpect popup 1 shown"), 0) << lastError();
  EXPECT_EQ(words("FailPanel", "Title"), "Out of time!");
  // One word of the message is enough here, so the rest of the sentence can be reworded without
  // breaking the test.
  EXPECT_NE(words("FailPanel", "Message").find("countdown"), std::string::npos);
  level(2);
  // The same course now ends on a hurdle with time left, so the words must follow the cause and
  // not the course. The wait of 4.2 s outlasts the delay of about four seconds before the panel.
  ASSERT_EQ(play("move Player Hurdle1\nwait 4.2\nexpect popup 1 shown"), 0) << lastError();
  EXPECT_EQ(words("FailPanel", "Title"), "Ouch!");
  EXPECT_EQ(words("FailPanel", "Message"), "The course got the better of you this time.");
  EXPECT_EQ(words("RateUsPanel", "Title"), "Enjoying the courses?");
  ASSERT_EQ(play("set state Mode 1\nstart SwordMaking"), 0) << lastError();
  EXPECT_EQ(words("RateUsPanel", "Title"), "Enjoying the forge?");
}

TEST_F(RunTest, TheRunsTimeRunsFromTheCountdownsStartToTheFinish) {
  level(3);
  // The run time should be 0.5 + 2 = 2.5 s. Counted from the start of the scene it would be 3.5 s,
  // well outside the tolerance of 0.35.
  ASSERT_EQ(play("wait 1\nstick 0 1 0.5\nwait 2"), 0) << lastError();
  TrainingRun* run = find("TrainingRun")->getComponent<TrainingRun>();
  float before = run->runTime();
  EXPECT_NEAR(before, 2.5f, 0.35f) << "from the push, not from the scene's start";
  ASSERT_EQ(play("move Player Finish\nframes 1"), 0) << lastError();
  float at = run->runTime();
  EXPECT_TRUE(run->finished());
  // Long enough for the win panel to come up, so the time is checked after the result has been
  // reported.
  ASSERT_EQ(play("wait 6.5\nexpect popup 2 shown"), 0) << lastError();
  EXPECT_FLOAT_EQ(run->runTime(), at) << "held from the finish on";
  EXPECT_EQ(play("expect pref BestTime3 " + std::to_string(toMillis(at))), 0) << lastError();
  // A fall is no finish: the time stops there and nothing is kept.
  level(3);
  ASSERT_EQ(play("stick 0 1 0.3\nmove Player 80 -6 10\nwait 1.5\nexpect popup 1 shown"), 0) << lastError();
  EXPECT_FALSE(find("TrainingRun")->getComponent<TrainingRun>()->finished());
  // The time from the first half of the test still stands under the same key, so the fall has
  // neither cleared nor replaced it.
  EXPECT_EQ(play("expect pref BestTime3 " + std::to_string(toMillis(at))), 0) << lastError();
}

// The runner is drawn between its last two physics poses (50 Hz steps under 60 Hz frames): in
// every picture it has moved on, by steps that stay within 10 % of each other at a steady run,
// and so does the camera that follows it. Scripts read the physics pose, which stands still in
// every sixth frame. A teleport shows at once, not smeared from the old place.
TEST_F(RunTest, TheRunnerAndItsCameraMoveEvenlyInEveryPictureAndATeleportIsNotSmeared) {
  level(1);
  ef::Camera* view = ef::Camera::main(*world);
  ASSERT_NE(view, nullptr);
  ef::GameObject* cam = &view->gameObject();
  struct Seen {
    ef::Vec3 drawn, physics, camera;
  };
  std::vector<Seen> seen;
  // The physics pose is read before beginPicture(), which puts the drawn poses into the transforms
  // until endPicture(). The hook refers to locals of this test, so it has to be removed before
  // they go.
  world->setAfterFrameHook([&] {
    Seen s;
    s.physics = runner->transform().position();
    world->beginPicture();
    s.drawn = runner->transform().position();
    s.camera = cam->transform().position();
    world->endPicture();
    EXPECT_EQ(runner->transform().position(), s.physics) << "the physics pose is back after the picture";
    seen.push_back(s);
  });
  // A running start (the runner is up to speed within a fifth of a second, the camera settles
  // behind it in a second), then 120 frames,
  // down a clear stretch of the first course's right-hand side.
  ASSERT_EQ(play("move Player 2.1 0.05 13\nframes 2"), 0) << lastError();
  // Drops the frames of the move, whose jump would count as a huge step.
  seen.clear();
  ASSERT_EQ(play("stick 0 1 3"), 0) << lastError();
  world->setAfterFrameHook(nullptr);
  // Three seconds at 60 frames give 180 entries. The last 120 are measured, and the 60 before them
  // are the second the camera needs to settle.
  ASSERT_GE(seen.size(), size_t(180));
  // Height is left out, so a rise or dip does not count as a step forward.
  auto flat = [](ef::Vec3 v) { return glm::length(ef::Vec2(v.x, v.z)); };
  std::vector<float> runnerSteps, cameraSteps;
  int physicsStill = 0;
  for (size_t i = seen.size() - 120; i < seen.size(); ++i) {
    runnerSteps.push_back(flat(seen[i].drawn - seen[i - 1].drawn));
    cameraSteps.push_back(flat(seen[i].camera - seen[i - 1].camera));
    // Adds 1 for a frame without movement. One frame in six makes 20 in 120, and 15 leaves some
    // room.
    physicsStill += flat(seen[i].physics - seen[i - 1].physics) < 1e-5f;
  }
  EXPECT_GE(physicsStill, 15) << "the physics pose itself stands still every sixth frame";
  for (const auto* steps : {&runnerSteps, &cameraSteps}) {
    // Drawing the bare physics pose would fail both checks: its steps are 0 in some frames and 4.5
    // * 0.02 = 0.09 m in the others.
    auto [lo, hi] = std::minmax_element(steps->begin(), steps->end());
    EXPECT_GT(*lo, 0.04f) << "moved on in every picture (4.5 m/s is 0.075 m a frame)";
    EXPECT_LE(*hi / *lo, 1.1f) << "steps within 10 % of each other: " << *lo << " to " << *hi;
  }

  // A teleport while running: the next picture shows the runner at the new place.
  ef::Vec3 before = runner->transform().position();
  // Six metres is about 80 frames of running, so a picture drawn between the two places could not
  // pass for the new one.
  ef::Vec3 to = before + ef::Vec3(0, 0, 6);
  seen.clear();
  world->setAfterFrameHook([&] {
    world->beginPicture();
    seen.push_back({runner->transform().position(), {}, {}});
    world->endPicture();
  });
  char line[96];
  std::snprintf(line, sizeof line, "move Player %.3f %.3f %.3f\nframes 1", double(to.x), double(to.y), double(to.z));
  ASSERT_EQ(play(line), 0) << lastError();
  world->setAfterFrameHook(nullptr);
  // One frame gives one picture, so a smear would have to show in this very entry.
  ASSERT_EQ(seen.size(), size_t(1));
  EXPECT_LT(glm::distance(seen[0].drawn, to), 0.1f) << "no picture between the old place and the new";
}
