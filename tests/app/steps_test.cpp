// The steps that push the stick, move objects and read fields and poses, run in a real course.
#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "tests/support/game_fixture.hpp"

namespace {

// Plays short script steps in a Training course that SetUp starts afresh for each test, and checks
// the status and the printed error. Mode and level are set before the start step, so the scene
// loads with them in place. Where a step has a physical effect, the test also reads the player's
// position straight from the world.
class StepsTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ASSERT_EQ(play("set state Mode 2\nset pref M2Level 10\nset pref M2levelConditions 2\nstart Training"), 0)
        << lastError();
  }
};

// Status 0 means the step held, 1 that a check or action failed in the game, and 2 that the step
// could not be carried out as written, as with an unknown object or field.
struct StepCase {
  const char* line;
  int status;
  const char* message;  // part of what the runner printed, for failures
};

}  // namespace

TEST_F(StepsTest, FieldAndPoseChecksCompareByTypeAndNameWhatIsMissing) {
  // The tolerance counts as a distance: 0.95 with 0.1 accepts 1, which is 0.05 away. Angles are
  // compared around the circle, so 359.9995 lies 0.0005 from 0 and passes within the default
  // 0.001.
  const StepCase cases[] = {
      {"expect field HealthBar Image.fillAmount 1", 0, ""},
      {"expect field HealthBar Image.fillAmount 0.5", 1, "expected Image.fillAmount 0.5, got Image.fillAmount 1"},
      {"expect field HealthBar Image.fillAmount 0.95 0.1", 0, ""},
      {"expect field HealthBar HealthController.fill 1", 0, ""},
      {"expect field HealthBar HealthController.filling 1", 0, ""},
      {"expect field Player CharacterHealth.dead false", 0, ""},
      {"expect field Player CharacterMotor.enabled true", 0, ""},
      {"expect field LevelText Text.text \"Level 2\"", 0, ""},
      {"expect field LevelText Text.text \"Level 3\"", 1, "got Text.text Level 2"},
      {"expect field Player CharacterHealth.dead maybe", 2, "is not true or false"},
      {"expect field Player CharacterHealth.maxHealth lots", 2, "is not a number"},
      {"expect field Player Pendulum.angle 1", 2, "'Player' has no Pendulum"},
      {"expect field Player CharacterHealth.mood 1", 2, "has no field 'mood'"},
      {"expect field Nobody Image.fillAmount 1", 2, "no object named 'Nobody'"},
      {"expect field Pendulum2 Pendulum.startDelay 0.8 1e-6", 0, ""},
      {"expect position StartPosition2 40 0 0", 0, ""},
      {"expect position StartPosition2 40 0 1", 1, "expected position 40 0 1, got position 40 0 0"},
      {"expect position StartPosition2 40 0 0.5 0.6", 0, ""},
      {"expect euler StartPosition2 0 359.9995 0", 0, ""},
      {"expect euler StartPosition2 0 90 0", 1, "expected euler 0 90 0"},
  };
  for (const StepCase& c : cases) {
    EXPECT_EQ(play(c.line), c.status) << c.line << "\n" << lastError();
    // An empty message is found in any text, so the passing cases need no special treatment.
    EXPECT_NE(lastError().find(c.message), std::string::npos) << c.line << "\n" << lastError();
  }
}

TEST_F(StepsTest, TheStickRunsTheRunnerAsAThumbWouldAndNotThroughAPanel) {
  ASSERT_EQ(play("expect position Player 40 0 0 0.1\nstick 0 1 1\nexpect inactive Nothing"), 0) << lastError();
  // The step before placed the player at z 0 to within 0.1, so the distance run can be read from z
  // directly.
  float z = find("Player")->transform().position().z;
  EXPECT_GT(z, 3) << "a second of running forward";
  ASSERT_EQ(play("stick -1 0 0.5"), 0);
  EXPECT_LT(find("Player")->transform().position().x, 39) << "pushed left, it goes left";
  ASSERT_EQ(play("click BtnPause"), 0) << lastError();
  // The step presses the stick on the screen like a thumb, so the panel opened by BtnPause takes
  // the press and the step fails with 1.
  EXPECT_EQ(play("stick 0 1 1"), 1);
  EXPECT_NE(lastError().find("the on-screen stick to take the press, got something above it"), std::string::npos)
      << lastError();
}

TEST_F(StepsTest, MovePutsAnObjectAtAPointOrAtAnotherObject) {
  EXPECT_EQ(play("move Player 41 0 12\nexpect position Player 41 0 12 0.01"), 0) << lastError();
  // Moving only places the player on the mud; the three frames give the game time to notice the
  // contact and act on it.
  EXPECT_EQ(play("move Player Mud1\nframes 3\nexpect field Player PlayerCollision.onetime false"), 0) << lastError();
  // Here the failure is wanted: status 1 means the bar is more than 0.004 away from full.
  EXPECT_EQ(play("expect field HealthBar Image.fillAmount 1 0.004"), 1) << "standing in the mud drains the bar";
  EXPECT_EQ(play("move Player Nowhere"), 2);
  EXPECT_EQ(play("move Nobody 0 0 0"), 2);
}
