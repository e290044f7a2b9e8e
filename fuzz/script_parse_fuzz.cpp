// The scenario-script parser: any text given to --script. A script it accepts never asks for a
// step longer than a day of game time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/headless/script.hpp"
#include "app/options.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > app::kMaxScriptBytes) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  app::Script script;
  std::string error;
  if (!app::parseScript(text, script, error)) {
    if (error.rfind("line ", 0) != 0) std::abort();  // every error names its line
    return 0;
  }
  for (const app::Step& s : script.steps) {
    bool timed = s.kind == app::StepKind::Wait || s.kind == app::StepKind::Hold;
    if (timed && !(s.number >= 0 && s.number <= double(app::kMaxSeconds))) std::abort();
    if (s.kind == app::StepKind::Frames && !(s.number >= 0 && s.number <= double(app::kMaxFrames))) std::abort();
  }
  return 0;
}
