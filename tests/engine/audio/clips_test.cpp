// The synthesized clips: present, deterministic, well-formed, loops without a seam; made in the
// background and kept in a disk cache that takes back only what it wrote.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/audio/clips.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;

TEST(Clips, EveryClipIsDeterministicNormalisedAndCleanAtItsEnds) {
  struct Case {
    std::string_view name;
    double minSeconds, maxSeconds;
  };
  const std::vector<Case> cases = {
      {"click", 0.02, 0.1},      {"thud", 0.15, 0.6},   {"metal-ring", 0.8, 2.5},  {"sizzle", 1.0, 4.0},
      {"pour", 1.0, 4.0},        {"fanfare", 1.0, 3.0}, {"music-loop", 6.0, 20.0}, {"page-turn", 0.2, 0.8},
      {"stone-break", 0.3, 1.0}, {"hit", 0.1, 0.5},     {"mud-squelch", 0.2, 0.8}, {"victory", 1.0, 3.0},
      {"limit-buzz", 0.3, 0.8},
  };
  ASSERT_EQ(clips::names().size(), cases.size());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    ClipPtr clip = clips::named(c.name);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, c.name);
    EXPECT_EQ(clip->sampleRate, clips::kSampleRate);
    EXPECT_GE(clip->length(), c.minSeconds);
    EXPECT_LE(clip->length(), c.maxSeconds);
    EXPECT_EQ(clips::named(c.name), clip) << "made once and shared";
    EXPECT_EQ(clips::synthesize(c.name)->samples, clip->samples) << "deterministic";

    const auto& s = clip->samples;
    float peak = 0, maxStep = 0;
    double energy = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      ASSERT_TRUE(std::isfinite(s[i]));
      peak = std::max(peak, std::fabs(s[i]));
      energy += double(s[i]) * s[i];
      if (i) maxStep = std::max(maxStep, std::fabs(s[i] - s[i - 1]));
    }
    // Loud enough to hear, never clipping, and none much louder on average than the others.
    double rms = std::sqrt(energy / double(s.size()));
    EXPECT_GT(peak, 0.25f);
    EXPECT_LE(peak, 0.81f);
    EXPECT_GT(rms, 0.04);
    EXPECT_LE(rms, 0.201);
    if (clips::loops(c.name)) {
      // The wrap from the last sample to the first is no bigger a step than any inside.
      EXPECT_LE(std::fabs(s.front() - s.back()), maxStep);
    } else {
      EXPECT_LT(std::fabs(s.front()), 0.02f) << "no pop at the start";
      EXPECT_LT(std::fabs(s.back()), 0.02f) << "no pop at the end";
    }
  }
  EXPECT_EQ(clips::named("no-such-sound"), nullptr);
  EXPECT_EQ(clips::click(), clips::named("click"));
  EXPECT_EQ(clips::limitBuzz(), clips::named("limit-buzz"));
}

// ---- made in the background, cached on disk ----

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void spill(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

TEST(Clips, HandedOutAtOnceAndMadeInTheBackground) {
  clips::prepare("");                  // no disk cache: the program's own is checked in tests/app
  ClipPtr music = clips::musicLoop();  // never waits, whatever the worker has done by now
  ASSERT_TRUE(music);
  clips::waitUntilAllMade();
  for (std::string_view name : clips::names())
    EXPECT_EQ(clips::named(name)->samples, clips::synthesize(name)->samples) << name;
}

TEST(Clips, TheDiskCacheTakesOnlyWholeUndamagedFilesOfThisBuild) {
  testing_support::TempDir dir;
  const std::string folder = dir.str(), path = folder + "/click.pcm";
  std::vector<float> click = clips::synthesize("click")->samples, got;
  clips::saveCached(folder, "click", click);
  ASSERT_TRUE(clips::loadCached(folder, "click", got));
  EXPECT_EQ(got, click);
  const std::string good = slurp(path);
  ASSERT_GT(good.size(), 40u);
  EXPECT_FALSE(clips::loadCached(folder, "thud", got)) << "no file of that name";

  struct Damage {
    const char* what;
    std::function<std::string(std::string)> change;
  };
  auto at = [](size_t i, char c) {
    return [=](std::string s) {
      s[i] ^= c;
      return s;
    };
  };
  const Damage damages[] = {
      {"cut short", [](std::string s) { return s.substr(0, s.size() - 3); }},
      {"one byte more", [](std::string s) { return s + "x"; }},
      {"empty", [](std::string) { return std::string(); }},
      {"another format", at(2, 1)},
      {"another build's", at(9, 1)},
      {"another clip's", at(17, 1)},
      {"a sample changed", at(good.size() - 2, 0x40)},
      {"a count far too large", at(31, 0x7f)},
  };
  for (const Damage& d : damages) {
    spill(path, d.change(good));
    got = {1.0f};
    EXPECT_FALSE(clips::loadCached(folder, "click", got)) << d.what;
    EXPECT_EQ(got, std::vector<float>{1.0f}) << d.what << ": left alone";
  }
  // A sample out of range, even with a checksum that fits, is refused.
  std::vector<float> loud = click;
  loud[10] = 3.0f;
  clips::saveCached(folder, "click", loud);
  EXPECT_FALSE(clips::loadCached(folder, "click", got));
  // Not a plain file: a folder, a pipe (never waited on) and a link are passed over.
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  EXPECT_FALSE(clips::loadCached(folder, "click", got));
  std::filesystem::remove(path);
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_FALSE(clips::loadCached(folder, "click", got));
  std::filesystem::remove(path);
  spill(folder + "/elsewhere", good);
  std::filesystem::create_symlink(folder + "/elsewhere", path);
  EXPECT_FALSE(clips::loadCached(folder, "click", got));
  // Saving puts a good file back in its place.
  clips::saveCached(folder, "click", click);
  EXPECT_TRUE(clips::loadCached(folder, "click", got));
  EXPECT_FALSE(std::filesystem::is_symlink(path));
}
