#pragma once
// The self-playing front end (the window is app/desktop/desktop.hpp).
//
//   runAutopilot(world, runner, mode, opts, line) plays by itself (forge | training | all-levels);
//   line > 0 when a script asked for it

#include <string>

#include "app/options.hpp"

namespace ef {
class World;
}

namespace app {
class ScriptRunner;

int runAutopilot(ef::World& world, ScriptRunner& runner, const std::string& mode, const Options& opts, int line);
}  // namespace app
