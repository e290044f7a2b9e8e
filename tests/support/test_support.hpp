#pragma once
// Helpers shared by the test programs.
//
//   WorldTest            fixture owning a World; frames(n), seconds(s) step it at 1/60 s;
//                        the world is torn down before the derived fixture's members; its data
//                        folder is a fresh temporary one unless the test names another
//   TempDir              a fresh folder removed at the end of the test
//   Recorder             appends labelled events so a test can check their order

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
// A test program that has the platform module (the data folder) gives each world a folder of
// its own; one without it cannot reach a data folder at all.
#if __has_include("engine/platform/platform.hpp")
#include "engine/platform/platform.hpp"
#define EF_TESTS_HAVE_PLATFORM 1
#endif

namespace testing_support {

inline constexpr float kFrame = 1.0f / 60.0f;

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

class WorldTest : public ::testing::Test {
 protected:
  WorldTest() {
#if defined(EF_TESTS_HAVE_PLATFORM)
    world.service<ef::Platform>().dataFolder = worldData_.str();
#endif
  }
  // The world goes in TearDown, while the members of a derived fixture (recorders, counters
  // its components write to) still exist; its objects' disable and destroy hooks may use them.
  void TearDown() override { holder_.reset(); }

 private:
  TempDir worldData_;  // never the player's data folder
  std::optional<ef::World> holder_{std::in_place};

 protected:
  ef::World& world = *holder_;
  void frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) world.frame(dt);
  }
  // Runs frames of 1/60 s until `s` seconds of real time have passed.
  void seconds(double s, float dt = kFrame) {
    int n = int(s / dt + 0.5);
    frames(n, dt);
  }
};

struct Recorder {
  std::vector<std::string> events;
  void add(std::string e) { events.push_back(std::move(e)); }
  void clear() { events.clear(); }
};

}  // namespace testing_support
