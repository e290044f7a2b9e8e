// The program keeps the sounds it made in the cache folder, and a later start takes them back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/game_setup.hpp"
#include "engine/audio/clips.hpp"
#include "game/fx/sounds.hpp"
#include "tests/support/test_support.hpp"

namespace {

// Runs the real program as a child process for 30 headless frames, then examines the sound files
// it left in a temporary cache folder. XDG_CACHE_HOME is set in the command itself, so it reaches
// the child and leaves this process as it was. The second test does change this process's
// environment, and puts it back.
int runProgram(const std::string& cacheHome, const std::string& data) {
  std::string cmd = "XDG_CACHE_HOME='" + cacheHome + "' '" + std::string(EF_PROGRAM) + "' --headless --data '" + data +
                    "' --frames 30 >/dev/null 2>&1";
  return std::system(cmd.c_str());
}

TEST(SoundCache, ARunLeavesEverySoundForTheNext) {
  testing_support::TempDir cache, data;
  runProgram(cache.str(), data.str());
  std::string folder = cache.str() + "/emberforge/sounds";
  // The sounds were registered in the child process; this one needs its own list before it can go
  // through the names.
  game::sounds::registerAll();
  ASSERT_FALSE(ef::clips::names().empty());
  for (std::string_view name : ef::clips::names()) {
    std::vector<float> samples;
    ASSERT_TRUE(ef::clips::loadCached(folder, name, samples)) << name << " kept";
    // Exact equality is meant: the cache must give back the very samples that synthesis makes.
    EXPECT_EQ(samples, ef::clips::synthesize(name)->samples) << name;
  }
  // A damaged one is made afresh and written again.
  std::string music = folder + "/music-loop.pcm";
  std::filesystem::resize_file(music, 100);
  runProgram(cache.str(), data.str());
  std::vector<float> samples;
  EXPECT_TRUE(ef::clips::loadCached(folder, "music-loop", samples));
  EXPECT_TRUE(std::filesystem::is_empty(data.path()) || !std::filesystem::exists(data.path() / "emberforge"))
      << "nothing of the cache in the data folder";
}

TEST(SoundCache, FolderFollowsTheCacheHome) {
  const char* saved = std::getenv("XDG_CACHE_HOME");
  // The text is copied because setenv may invalidate the pointer getenv returned.
  std::string keep = saved ? saved : "";
  setenv("XDG_CACHE_HOME", "/tmp/cachehome", 1);
  EXPECT_EQ(app::soundCacheFolder(), "/tmp/cachehome/emberforge/sounds");
  setenv("XDG_CACHE_HOME", "relative/not/allowed", 1);
  // rfind with position 0 tests for a prefix, so 0 means the path begins with the default cache
  // folder. A relative XDG_CACHE_HOME is ignored.
  EXPECT_EQ(app::soundCacheFolder().rfind(std::string(std::getenv("HOME")) + "/.cache/emberforge/sounds", 0), 0u);
  if (saved)
    setenv("XDG_CACHE_HOME", keep.c_str(), 1);
  else
    unsetenv("XDG_CACHE_HOME");
}

}  // namespace
