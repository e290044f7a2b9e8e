#pragma once
// The self-playing front end (the window is app/desktop/desktop.hpp).
//
//   runAutopilot(world, runner, mode, opts, line) plays by itself (forge | training | all-levels);
//   line > 0 when a script asked for it
//   runAutopilot(..., watch)   the forge autopilot calls watch(step, work) at each step of a run
//                              once it shows on screen ("mould display", "mould chosen", "forge
//                              entry", "stones", "melting", "pouring", "hammering", "finished",
//                              "rack"), with the objects the step works on (tests look at them)

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.hpp"

namespace ef {
class World;
class GameObject;
}  // namespace ef

namespace app {
class ScriptRunner;

using AutopilotWatch = std::function<void(std::string_view step, const std::vector<ef::GameObject*>& work)>;

int runAutopilot(ef::World& world, ScriptRunner& runner, const std::string& mode, const Options& opts, int line,
                 const AutopilotWatch& watch = {});
}  // namespace app
