/*
 * Boots the game in-process and drives it with parsed script lines, all through one world and one
 * runner. The runner refers to the world, so it is dropped first and made last.
 */
#include "tests/support/game_fixture.hpp"

#include "app/headless/script.hpp"
#include "engine/core/game_object.hpp"
#include "game/state/game_manager.hpp"

namespace testing_support {

void GameTest::SetUp() { boot(); }

void GameTest::TearDown() {
  runner.reset();
  world.reset();
}

void GameTest::boot(const std::string& scene) {
  runner.reset();
  world.reset();
  ef::processInstances().reset();
  world = std::make_unique<ef::World>();
  app::Options opts;
  opts.headless = true;
  opts.dataDir = data.str();
  opts.scene = scene;
  std::string error;
  // A failed assertion leaves only boot, with `runner` still null.
  ASSERT_TRUE(app::setupGame(*world, opts, false, error)) << error;
  ASSERT_TRUE(app::startFirstScene(*world, opts, error)) << error;
  runner = std::make_unique<app::ScriptRunner>(*world, out, err);
}

int GameTest::play(const std::string& lines) {
  app::Script script;
  std::string error;
  if (!app::parseScript(lines, script, error)) {
    ADD_FAILURE() << error;
    return 2;
  }
  // Cleared for each script that parses, so lastError() holds nothing from earlier ones.
  err.str("");
  return runner->run(script);
}

void GameTest::frames(int n) {
  for (int i = 0; i < n; ++i) runner->frame();
}

ef::GameObject* GameTest::find(const std::string& name) const { return world->find(name); }

ef::GameObject* GameTest::findAny(const std::string& name) const {
  for (ef::GameObject* g : world->allObjects())
    if (g->name() == name) return g;
  return nullptr;
}

}  // namespace testing_support
