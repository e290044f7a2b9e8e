// The training records (best times, stars, the ghost setting) and the ghost file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/settings.hpp"
#include "game/state/player_prefs.hpp"
#include "game/training/course_record.hpp"
#include "game/training/ghost_file.hpp"
#include "game/training/ghost_store.hpp"
#include "tests/support/test_support.hpp"

namespace {

using testing_support::TempDir;

// Each test gets its own temporary folder and world, so records and ghost files written by one
// test are not seen by another.
class RecordsTest : public ::testing::Test {
 protected:
  TempDir dir;
  ef::World world;
  void SetUp() override {
    world.makeCurrent();
    world.service<ef::Platform>().dataFolder = dir.str();
  }
  ef::Settings& store() { return world.service<ef::Settings>(); }
  std::filesystem::path ghostFile(int level) { return dir.path() / ghost_file::fileName(level); }
};

GhostRun sampleRun(int level, size_t poses) {
  GhostRun g;
  g.level = level;
  g.timeMs = 23456;
  for (size_t i = 0; i < poses; ++i) {
    GhostPose p;
    p.position = {0.37f * float(i % 7) - 1.2f, 0.03f + 0.01f * float(i % 3), 0.075f * float(i)};
    // The remainder minus 10 gives yaws from -10 to 349, so negative angles are encoded too; at i
    // = 10, 370 % 360 - 10 = 0.
    p.yaw = float(i * 37 % 360) - 10;
    p.state = uint8_t(i % 3);
    g.poses.push_back(p);
  }
  return g;
}

}  // namespace

TEST_F(RecordsTest, CourseKeysAreTheirOwnAndTheGhostIsOnUntilSwitchedOff) {
  _PlayerPrefs::SetBestTime(3, 23450);
  _PlayerPrefs::SetStars(10, 2);
  EXPECT_EQ(store().getInt("BestTime3"), 23450);
  EXPECT_EQ(store().getInt("Stars10"), 2);
  EXPECT_EQ(_PlayerPrefs::GetBestTime(3), 23450);
  EXPECT_EQ(_PlayerPrefs::GetStars(4), 0);
  {
    ef::LogCapture cap;
    _PlayerPrefs::SetStars(11, 3);
    _PlayerPrefs::SetBestTime(0, 5);
    EXPECT_EQ(_PlayerPrefs::GetStars(11), 0);
    EXPECT_TRUE(cap.contains("no such course"));
  }
  // The two entries are those written at the top: neither the reads nor the refused writes added
  // one.
  EXPECT_EQ(store().values().size(), 2u) << "a level that is none stores nothing";

  EXPECT_EQ(_PlayerPrefs::GetGhostOn(), 1) << "on while absent";
  _PlayerPrefs::SetGhostOn(0);
  EXPECT_EQ(_PlayerPrefs::GetGhostOn(), 0);
  _PlayerPrefs::SetGhostOn(1);
  EXPECT_EQ(_PlayerPrefs::GetGhostOn(), 1);
}

TEST(CourseStars, ByTimeAtAndAroundEachLine) {
  struct Case {
    int32_t timeMs, parMs, stars;
  };
  // Par 20 s: three up to 20.000 s, two up to 27.000 s (1.35 x), one for any slower finish.
  const Case cases[] = {{1, 20000, 3},     {19999, 20000, 3}, {20000, 20000, 3}, {20001, 20000, 2},
                        {26999, 20000, 2}, {27000, 20000, 2}, {27001, 20000, 1}, {58999, 20000, 1},
                        {0, 20000, 0},     {-5, 20000, 0},    {16500, 16500, 3}, {22275, 16500, 2},
                        {22276, 16500, 1}, {50000, 50000, 3}, {67500, 50000, 2}, {67501, 50000, 1}};
  // Both limits belong to the better grade: 1.35 * 16500 = 22275 still earns two stars and 22276
  // one. A time of 0 or below earns none.
  for (const Case& c : cases)
    EXPECT_EQ(courseStars(c.timeMs, c.parMs), c.stars) << c.timeMs << " ms against a par of " << c.parMs;
  EXPECT_EQ(toMillis(23.4564), 23456);
  EXPECT_EQ(toMillis(0), 0);
  // The text is rounded to hundredths, not cut: 23.456 becomes 23.46, and 59.999 carries over to
  // 60.00.
  EXPECT_EQ(formatSeconds(23456), "23.46");
  EXPECT_EQ(formatSeconds(9004), "9.00");
  EXPECT_EQ(formatSeconds(59999), "60.00");
}

TEST_F(RecordsTest, ABestOnlyImprovesAndStarsNeverGoDown) {
  struct Step {
    int32_t runMs;
    int32_t bestMs;  // after the run
    bool newBest;
    int32_t stars;        // this run's
    int32_t storedStars;  // after the run
  };
  // Par 20 s on course 4.
  const Step steps[] = {{30000, 30000, true, 1, 1},  {31000, 30000, false, 1, 1}, {25000, 25000, true, 2, 2},
                        {25000, 25000, false, 2, 2}, {0, 25000, false, 0, 2},     {19000, 19000, true, 3, 3},
                        {40000, 19000, false, 1, 3}};
  // The runs build on one another, so their order matters: the second 25000 equals the stored best
  // and is not new, a time of 0 changes neither record, and 40000 earns one star while the stored
  // three stay.
  for (const Step& s : steps) {
    RunRecord r = recordRun(4, s.runMs, 20000);
    EXPECT_EQ(r.bestMs, s.bestMs) << "after a run of " << s.runMs;
    EXPECT_EQ(r.newBest, s.newBest) << "after a run of " << s.runMs;
    EXPECT_EQ(r.stars, s.stars) << "after a run of " << s.runMs;
    EXPECT_EQ(_PlayerPrefs::GetBestTime(4), s.bestMs);
    EXPECT_EQ(_PlayerPrefs::GetStars(4), s.storedStars);
  }
  EXPECT_EQ(_PlayerPrefs::GetBestTime(3), 0) << "another course keeps its own";
  _PlayerPrefs::SetStars(1, 3);
  _PlayerPrefs::SetStars(2, 2);
  _PlayerPrefs::SetStars(7, 9);  // from elsewhere: counts three at most
  // Course 4 holds 3 from the runs above, courses 1 and 2 add 3 and 2, and the 9 on course 7
  // counts as 3: 11 in all.
  EXPECT_EQ(starsTotal(), 3 + 3 + 2 + 3);
}

TEST_F(RecordsTest, AGhostFileRoundTripsAndAnythingElseIsRefused) {
  GhostRun run = sampleRun(6, 500);
  std::string bytes = ghost_file::encode(run);
  // The final 4 bytes are the checksum, which the damaged copies below rely on.
  EXPECT_EQ(bytes.size(), ghost_file::kHeaderBytes + 500 * ghost_file::kPoseBytes + 4);
  GhostRun back;
  ASSERT_EQ(ghost_file::decode(bytes, 6, back), ghost_file::Status::Ok);
  EXPECT_EQ(back.level, 6);
  EXPECT_EQ(back.timeMs, 23456);
  ASSERT_EQ(back.poses.size(), run.poses.size());
  for (size_t i = 0; i < run.poses.size(); ++i) {
    EXPECT_NEAR(glm::length(back.poses[i].position - run.poses[i].position), 0, 0.009f) << i;
    // Adding 720 keeps the argument of fmod positive, since fmod keeps the sign of a negative one.
    // A yaw of -10 read back as 350 gives 1080, remainder 0; a difference of -0.005 gives 359.995,
    // which the next line turns into 0.005.
    float turn = std::fmod(back.poses[i].yaw - run.poses[i].yaw + 720.0f, 360.0f);
    EXPECT_LT(std::min(turn, 360 - turn), 0.01f) << i;
    EXPECT_EQ(back.poses[i].state, run.poses[i].state) << i;
  }

  using S = ghost_file::Status;
  auto damaged = [&](size_t at) {
    std::string b = bytes;
    b[at] = char(b[at] ^ 0x40);
    return b;
  };
  std::string countOff = bytes;
  countOff[12] = char(countOff[12] + 1);  // one pose more than the file holds
  struct Case {
    const char* what;
    std::string bytes;
    int level;
    S status;
  };
  // The statuses show an order of checks: 10 good opening bytes are too short, but an empty string
  // or foreign text is no ghost at all.
  const Case cases[] = {
      {"another course's ghost", bytes, 5, S::OtherCourse},
      {"a flipped pose byte", damaged(ghost_file::kHeaderBytes + 77), 6, S::BadChecksum},
      {"a flipped time", damaged(9), 6, S::BadChecksum},
      {"a flipped checksum", damaged(bytes.size() - 1), 6, S::BadChecksum},
      {"cut short", bytes.substr(0, bytes.size() - 10), 6, S::BadChecksum},
      {"cut to its header", bytes.substr(0, 10), 6, S::TooShort},
      {"no ghost at all", std::string("emberforge-settings 1\nend 0 00000000\n"), 6, S::NotAGhost},
      {"empty", std::string(), 6, S::NotAGhost},
      {"a pose count that does not add up", countOff, 6, S::BadChecksum},
  };
  for (const Case& c : cases) {
    // The output starts as a good run, so a decode that cleared or partly filled it before failing
    // would change the pose count.
    GhostRun out = run;
    EXPECT_EQ(ghost_file::decode(c.bytes, c.level, out), c.status) << c.what;
    EXPECT_EQ(out.poses.size(), run.poses.size()) << c.what << ": the run handed in is left as it was";
  }
  // A newer version is not read as this one.
  std::string later = bytes;
  // The checksum is not brought up to date, yet the answer is OtherVersion, so the version byte is
  // judged before the checksum.
  later[4] = 2;
  EXPECT_EQ(ghost_file::decode(later, 6, back), S::OtherVersion);
}

TEST_F(RecordsTest, GhostFilesInTheDataFolderDamagedOrForeignAreIgnoredAndLogged) {
  EXPECT_FALSE(loadGhost(2).has_value()) << "none yet";
  ASSERT_TRUE(saveGhost(sampleRun(2, 120)));
  ASSERT_TRUE(std::filesystem::exists(ghostFile(2)));
  std::optional<GhostRun> g = loadGhost(2);
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->poses.size(), 120u);

  // Course 2's file put where course 3's belongs, and a damaged one: both ignored, with a line.
  std::filesystem::copy_file(ghostFile(2), ghostFile(3));
  std::string bytes = ghost_file::encode(sampleRun(4, 50));
  bytes[40] = char(bytes[40] + 1);
  // The unnamed stream is destroyed at the end of the statement, which closes the file, so the
  // load below reads all of it.
  std::ofstream(ghostFile(4), std::ios::binary) << bytes;
  ef::LogCapture cap;
  // The copy is intact, so its checksum holds; it is refused for the course number 2 written
  // inside it.
  EXPECT_FALSE(loadGhost(3).has_value());
  EXPECT_TRUE(cap.contains("another course"));
  EXPECT_FALSE(loadGhost(4).has_value());
  EXPECT_TRUE(cap.contains("checksum"));
  EXPECT_TRUE(loadGhost(2).has_value()) << "the good one still reads";

  // A killed write's leftover goes; other files beside stay.
  std::ofstream(dir.path() / "ghost5.dat.tmp.1234.1") << "half";
  std::ofstream(dir.path() / "sword.dat1.tmp.1234.1") << "not ours";
  // The result is the number of files removed, so 1 also means that the ghost files of courses 2,
  // 3 and 4 were left alone.
  EXPECT_EQ(removeStaleGhostTemps(), 1);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "sword.dat1.tmp.1234.1"));
}
