#include <iostream>

#include "app/front_ends.hpp"
#include "app/headless/runner.hpp"

namespace app {

int runAutopilot(ef::World& world, ScriptRunner& runner, const std::string& mode, const Options& opts, int line) {
  (void)world;
  (void)runner;
  (void)opts;
  std::cerr << (line > 0 ? "line " + std::to_string(line) + ": " : std::string()) << "the " << mode
            << " autopilot is not in this build yet\n";
  return 2;
}

}  // namespace app
