#pragma once
// A fixture that runs the whole game in-process on a fresh data folder, driven by scenario
// script lines (the same language as the headless runner's scripts).
//
//   GameTest: boot("0_MainMenu"); EXPECT_EQ(play("click BtnAccept\nexpect pref Policy 1"), 0);
//   lastError()        what the runner printed for the last failing line
//   restart()          a new process on the same data folder (fresh world and state record)

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/game_setup.hpp"
#include "app/headless/runner.hpp"
#include "app/options.hpp"
#include "engine/core/world.hpp"
#include "tests/support/test_support.hpp"

namespace testing_support {

class GameTest : public ::testing::Test {
 protected:
  TempDir data;
  std::unique_ptr<ef::World> world;
  ef::StringSink out, err;
  std::unique_ptr<app::ScriptRunner> runner;

  void SetUp() override;
  void TearDown() override;

  // Starts a fresh game process (world and state record) on this test's data folder.
  void boot(const std::string& scene = "0_MainMenu");
  void restart(const std::string& scene = "0_MainMenu") { boot(scene); }
  // Runs script lines; returns the runner's status (0 ok, 1 a check failed, 2 unknown names).
  int play(const std::string& lines);
  void frames(int n);
  std::string lastError() const { return err.str(); }
  ef::GameObject* find(const std::string& name) const;
  // The object of that name whether active or not.
  ef::GameObject* findAny(const std::string& name) const;
};

}  // namespace testing_support
