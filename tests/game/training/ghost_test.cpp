// The ghost of a course's best run in the training scene: it runs the stored path pose by pose
// from the countdown's start, touches nothing, follows the "GhostOn" setting, and only a new best
// replaces it; the win panel that keeps the run.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/graphic.hpp"
#include "game/play/end_panels.hpp"
#include "game/state/player_prefs.hpp"
#include "game/training/ghost.hpp"
#include "game/training/ghost_store.hpp"
#include "game/training/training_run.hpp"
#include "tests/support/game_fixture.hpp"

namespace {

class GhostTest : public testing_support::GameTest {
 protected:
  void level(int n, const std::string& extra = "") {
    ASSERT_EQ(play("set state Mode 2\nset pref M2Level 10\n" + extra + "set pref M2levelConditions " +
                   std::to_string(n) + "\nstart Training\nframes 2"),
              0)
        << lastError();
  }
  std::filesystem::path file(int n) const { return data.path() / ghost_file::fileName(n); }
  void store(const GhostRun& g) { std::ofstream(file(g.level), std::ios::binary) << ghost_file::encode(g); }
  std::string bytes(int n) const {
    std::ifstream in(file(n), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  TrainingRun& run() const { return *findAny("TrainingRun")->getComponent<TrainingRun>(); }
  ef::Vec3 start(int n) const { return findAny("StartPosition" + std::to_string(n))->transform().position(); }
};

// A weaving path along the course: idle, then running, then down.
GhostRun path(int level, int poses) {
  GhostRun g;
  g.level = level;
  g.timeMs = poses * 1000 / 60;
  for (int k = 0; k < poses; ++k) {
    GhostPose p;
    p.position = {std::round(80 * std::sin(float(k) / 20)) / 100, 0, float(k) * 0.05f};
    p.yaw = float((k * 3) % 360);
    p.state = k < 30 ? ghost_file::kIdle : k < 150 ? ghost_file::kRun : ghost_file::kDown;
    g.poses.push_back(p);
  }
  return g;
}

float yawOf(const ef::Transform& t) {
  ef::Vec3 f = t.forward();
  float y = std::atan2(f.x, f.z) * ef::kRad2Deg;
  return y < 0 ? y + 360 : y;
}

}  // namespace

TEST_F(GhostTest, TheGhostRunsTheStoredPathPoseByPoseFromTheCountdownsStart) {
  GhostRun g = path(2, 200);
  store(g);
  level(2);
  ef::GameObject* ghost = find("Ghost");
  ASSERT_NE(ghost, nullptr) << "a stored ghost shows";
  ef::Animator* anim = ghost->getComponent<ef::Animator>();
  const ef::Vec3 origin = start(2);
  ASSERT_EQ(play("frames 30"), 0);
  EXPECT_NEAR(glm::length(ghost->transform().position() - (origin + g.poses[0].position)), 0, 0.01f)
      << "it waits on the first pose until the runner sets off";

  // The runner steps off the line; the countdown starts in the next frame, and with it the ghost.
  ASSERT_EQ(play("move Player " + std::to_string(origin.x) + " 0.03 0.6"), 0) << lastError();
  ef::Vec3 runnerAt = find("Player")->transform().position();
  while (!run().countdownStarted()) frames(1);
  for (int k = 0; k < 220; ++k) {
    const GhostPose& p = g.poses[size_t(std::min(k, 199))];
    ASSERT_NEAR(glm::length(ghost->transform().position() - (origin + p.position)), 0, 0.011f) << "pose " << k;
    float turn = std::fmod(yawOf(ghost->transform()) - p.yaw + 720.0f, 360.0f);
    ASSERT_LT(std::min(turn, 360 - turn), 0.1f) << "pose " << k;
    ASSERT_EQ(anim->getBool("Moving"), p.state == ghost_file::kRun) << "pose " << k;
    ASSERT_EQ(anim->getBool("Dead"), p.state == ghost_file::kDown) << "pose " << k;
    frames(1);
  }

  // Its path ran through where the runner stands: nothing of it can touch, nothing moved.
  EXPECT_TRUE(ghost->getComponentsInChildren<ef::Collider>().empty());
  EXPECT_TRUE(ghost->getComponentsInChildren<ef::Rigidbody>().empty());
  EXPECT_NE(ghost->tag(), "Player");
  EXPECT_LT(glm::length(find("Player")->transform().position() - runnerAt), 0.02f);
  EXPECT_EQ(play("expect field Player PlayerCollision.once false\nexpect field Player CharacterHealth.health 100"), 0)
      << lastError();
}

TEST_F(GhostTest, NoGhostWithoutAFileWithAForeignOneOrWithTheSettingOff) {
  level(3);
  EXPECT_EQ(find("Ghost"), nullptr) << "no file yet";
  store(path(3, 50));
  level(3, "set pref GhostOn 0\n");
  EXPECT_EQ(find("Ghost"), nullptr) << "switched off";
  level(3, "set pref GhostOn 1\n");
  EXPECT_NE(find("Ghost"), nullptr);
  // Course 3's ghost copied to course 4's name: ignored, and the course runs as ever.
  std::filesystem::copy_file(file(3), file(4));
  level(4);
  EXPECT_EQ(find("Ghost"), nullptr);
  EXPECT_EQ(play("expect active Level4\nexpect active Player"), 0) << lastError();
}

// The settings' ghost switch: off from the pause panel, the ghost goes at once; it stays off in
// the next course and after a restart, and comes back when it is switched on again.
TEST_F(GhostTest, TheSettingsGhostSwitchTakesItAwayAtOnceAndHoldsAfterARestart) {
  store(path(3, 200));
  level(3);
  ASSERT_NE(find("Ghost"), nullptr);
  ASSERT_EQ(play("stick 0 1 0.3\nclick BtnPause\nclick BtnSettings\nframes 20\nclick BtnGhost\nexpect pref GhostOn 0\n"
                 "click BtnSettingsClose\nclick BtnResume\nframes 2"),
            0)
      << lastError();
  EXPECT_EQ(find("Ghost"), nullptr) << "gone mid-run";
  restart();
  level(3);
  EXPECT_EQ(find("Ghost"), nullptr) << "still off after a restart";
  ASSERT_EQ(play("click BtnPause\nclick BtnSettings\nframes 20\nclick BtnGhost\nexpect pref GhostOn 1"), 0)
      << lastError();
  level(3);
  EXPECT_NE(find("Ghost"), nullptr) << "back from the next start";
}

TEST_F(GhostTest, ANewBestReplacesTheGhostAndTheWinPanelSaysSo) {
  // A run of course 1: off the line, a while on the boards, then across the finish.
  auto runFor = [&](double seconds) {
    std::ostringstream s;
    s << "set state Mode 2\nset pref M2levelConditions 1\nstart Training\nstick 0 1 0.3\n";
    if (seconds > 0) s << "wait " << seconds << "\n";
    s << "move Player Finish\nwait 6.5\nexpect popup 2 shown";
    ASSERT_EQ(play(s.str()), 0) << lastError();
  };
  auto result = [&] { return find("WinPanel")->getComponentsInChildren<RunResult>().front(); };
  auto text = [&](const char* name) { return find(name)->getComponent<ef::Text>()->text; };

  runFor(1.5);
  int32_t first = _PlayerPrefs::GetBestTime(1);
  ASSERT_GT(first, 1500);
  EXPECT_TRUE(result()->record().newBest);
  EXPECT_EQ(text("RunTime"), "Time " + formatSeconds(first) + " s");
  EXPECT_EQ(text("BestTime"), "Best " + formatSeconds(first) + " s");
  EXPECT_EQ(play("expect active NewBest\nexpect text NewBest \"New best!\""), 0) << lastError();
  std::optional<GhostRun> ghost = loadGhost(1);
  ASSERT_TRUE(ghost.has_value());
  EXPECT_EQ(ghost->timeMs, first);
  EXPECT_NEAR(double(ghost->poses.size()), double(first) * 60 / 1000, 2.0) << "a pose a 60th of a second";
  std::string kept = bytes(1);

  runFor(3);
  EXPECT_EQ(_PlayerPrefs::GetBestTime(1), first) << "a slower run keeps the best";
  EXPECT_FALSE(result()->record().newBest);
  EXPECT_EQ(play("expect inactive NewBest"), 0) << lastError();
  EXPECT_EQ(text("BestTime"), "Best " + formatSeconds(first) + " s");
  EXPECT_EQ(bytes(1), kept) << "and the ghost";
  EXPECT_NE(find("Ghost"), nullptr) << "the best run's ghost ran beside it";

  runFor(0);
  int32_t best = _PlayerPrefs::GetBestTime(1);
  EXPECT_LT(best, first);
  EXPECT_EQ(loadGhost(1)->timeMs, best) << "the new best's ghost";
  EXPECT_EQ(result()->record().runMs, best);
}

TEST_F(GhostTest, TheWinPanelsStarsFillInOneByOne) {
  ASSERT_EQ(play("set state Mode 2\nset pref M2levelConditions 2\nstart Training\nstick 0 1 0.3\n"
                 "move Player Finish\nwait 6.4\nframes 1\nexpect popup 2 shown"),
            0)
      << lastError();
  RunResult* r = find("WinPanel")->getComponentsInChildren<RunResult>().front();
  ASSERT_EQ(r->record().stars, 3) << "a dash well under the par";
  EXPECT_EQ(_PlayerPrefs::GetStars(2), 3);
  auto lit = [&] { return int(std::get<double>(*ef::readField(*r, "shownStars"))); };
  std::vector<int> shown{lit()};
  for (float wait : {1.5f, 1.0f, 1.0f, 1.0f}) {
    ASSERT_EQ(play("wait " + std::to_string(wait * r->starDelay)), 0);
    shown.push_back(lit());
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 3}));
  for (const auto& s : r->stars) EXPECT_EQ(s->color, RunResult::kStarLit);
}
