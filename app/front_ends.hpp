#pragma once
// The front ends main() chooses between.
//
//   runWindow(world, opts)                    the desktop window; returns the exit status
//   renderHeadlessScreenshot(world, path, w, h)  draws the current frame offscreen to a PNG
//   runAutopilot(world, runner, mode, opts, line) plays by itself (forge | training | all-levels)

#include <string>

#include "app/options.hpp"

namespace ef {
class World;
}

namespace app {
class ScriptRunner;

int runWindow(ef::World& world, const Options& opts);
int renderHeadlessScreenshot(ef::World& world, const std::string& path, int width, int height);
int runAutopilot(ef::World& world, ScriptRunner& runner, const std::string& mode, const Options& opts, int line);
}  // namespace app
