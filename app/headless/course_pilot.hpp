#pragma once
// The training autopilot: runs the courses by the on-screen stick and the buttons alone.
//
// It follows the level's route (scenes/course.hpp): it runs from waypoint to waypoint, and at a
// waiting point it stands still and watches the obstacles the route names, reading their poses
// (a pendulum's swing clock, a spinner's angle, a crusher's height and way) to foresee where
// they will be while it runs on to the next waiting point; it dashes once that way stays clear.
//
//   runCoursePilot(world, runner, "training", opts, line)    the current level, to its end
//   runCoursePilot(world, runner, "all-levels", opts, 0)     from the main menu through the
//       mode and level selection, levels 1 to 10 in order, on by the win panel's next button
// Each level played prints "level=N result=win|fail frames=F health=H" (F: frames the level
// ran, H: the health bar's fill at its end). Status: 0 when every level played was won (a
// script's `autopilot training` step: when the level came to an end, either way), 1 otherwise.

#include <string>

#include "app/options.hpp"

namespace ef {
class World;
}

namespace app {
class ScriptRunner;

int runCoursePilot(ef::World& world, ScriptRunner& runner, const std::string& mode, const Options& opts, int line);
}  // namespace app
