// The clip registry: recipes by name, made once and shared, made in the background, and kept in a
// disk cache that takes back only what it wrote.
#include "engine/audio/clips.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/log.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;

namespace {

std::vector<float> beep() {
  std::vector<float> s(4410);
  for (size_t i = 0; i < s.size(); ++i) s[i] = float(0.5 * std::sin(double(i) * 0.3) * (1.0 - double(i) / 4410.0));
  return s;
}
std::vector<float> hum() { return std::vector<float>(8820, 0.25f); }
std::vector<float> other() { return std::vector<float>(10, 0.5f); }

// Every test of this program sees the same few recipes.
void addTestRecipes() {
  ASSERT_TRUE(clips::add({"beep", beep, false, "1"}));
  ASSERT_TRUE(clips::add({"hum_loop", hum, true, "1"}));
}

}  // namespace

TEST(Clips, ARecipeByNameIsMadeOnceAndShared) {
  addTestRecipes();
  ClipPtr clip = clips::named("beep");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name, "beep");
  EXPECT_EQ(clip->sampleRate, clips::kSampleRate);
  EXPECT_DOUBLE_EQ(clip->length(), 0.1);
  EXPECT_EQ(clips::named("beep"), clip) << "made once and shared";
  EXPECT_EQ(clips::synthesize("beep")->samples, clip->samples);
  EXPECT_NE(clips::synthesize("beep"), clip) << "a fresh copy";
  EXPECT_FALSE(clips::loops("beep"));
  EXPECT_TRUE(clips::loops("hum_loop"));
  EXPECT_EQ(clips::named("no-such-sound"), nullptr);
  EXPECT_EQ(clips::synthesize("no-such-sound"), nullptr);

  // The first recipe of a name stays; a name must be fit for a file name of the cache.
  EXPECT_TRUE(clips::add({"beep", other, false, "2"}));
  EXPECT_EQ(clips::named("beep")->samples, beep());
  LogCapture log;
  for (const char* bad : {"", "../beep", "a/b", "with space", ".pcm"})
    EXPECT_FALSE(clips::add({bad, other, false, "1"})) << bad;
  EXPECT_FALSE(clips::add({"nothing", nullptr, false, "1"}));
  EXPECT_EQ(log.count("not added"), 6);
  for (const std::string& n : clips::names()) EXPECT_TRUE(n == "beep" || n == "hum_loop" || n == "late") << n;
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
  addTestRecipes();
  clips::prepare("");                      // no disk cache: the program's own is checked in tests/app
  ClipPtr hum = clips::named("hum_loop");  // never waits, whatever the worker has done by now
  ASSERT_TRUE(hum);
  clips::waitUntilAllMade();
  EXPECT_TRUE(hum->made());
  for (std::string_view name : clips::names())
    EXPECT_EQ(clips::named(name)->samples, clips::synthesize(name)->samples) << name;
  // One added after the worker set off is made when it is first needed.
  ASSERT_TRUE(clips::add({"late", other, false, "1"}));
  ClipPtr late = clips::named("late");
  EXPECT_DOUBLE_EQ(late->length(), 10.0 / clips::kSampleRate);
  EXPECT_EQ(late->samples, other());
}

TEST(Clips, TheDiskCacheTakesOnlyWholeUndamagedFilesOfThisBuild) {
  addTestRecipes();
  testing_support::TempDir dir;
  const std::string folder = dir.str(), path = folder + "/beep.pcm";
  std::vector<float> samples = clips::synthesize("beep")->samples, got;
  clips::saveCached(folder, "beep", samples);
  ASSERT_TRUE(clips::loadCached(folder, "beep", got));
  EXPECT_EQ(got, samples);
  const std::string good = slurp(path);
  ASSERT_GT(good.size(), 40u);
  EXPECT_FALSE(clips::loadCached(folder, "hum_loop", got)) << "no file of that name";
  clips::saveCached(folder, "unknown", samples);
  EXPECT_FALSE(std::filesystem::exists(folder + "/unknown.pcm")) << "only a known recipe's clip is kept";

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
    EXPECT_FALSE(clips::loadCached(folder, "beep", got)) << d.what;
    EXPECT_EQ(got, std::vector<float>{1.0f}) << d.what << ": left alone";
  }
  // A sample out of range, even with a checksum that fits, is refused.
  std::vector<float> loud = samples;
  loud[10] = 3.0f;
  clips::saveCached(folder, "beep", loud);
  EXPECT_FALSE(clips::loadCached(folder, "beep", got));
  // Not a plain file: a folder, a pipe (never waited on) and a link are passed over.
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  EXPECT_FALSE(clips::loadCached(folder, "beep", got));
  std::filesystem::remove(path);
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_FALSE(clips::loadCached(folder, "beep", got));
  std::filesystem::remove(path);
  spill(folder + "/elsewhere", good);
  std::filesystem::create_symlink(folder + "/elsewhere", path);
  EXPECT_FALSE(clips::loadCached(folder, "beep", got));
  // Saving puts a good file back in its place.
  clips::saveCached(folder, "beep", samples);
  EXPECT_TRUE(clips::loadCached(folder, "beep", got));
  EXPECT_FALSE(std::filesystem::is_symlink(path));
}
