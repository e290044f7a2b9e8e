#pragma once
// Scenario scripts: plain text, one step a line, `#` starts a comment. Parsing only; the runner
// (runner.hpp) carries the steps out.
//
//   parseScript(text, script, error) -> false with "line N: ..." in error
//
// Tokens are separated by blanks; a token may be quoted ("Long Sword", "00:30"), with a
// backslash escaping a quote or a backslash inside quotes.

#include <string>
#include <vector>

namespace app {

enum class StepKind {
  Start,      // start SCENE
  Wait,       // wait SECONDS
  Frames,     // frames N
  Click,      // click OP [ARG]
  Press,      // press NAME
  Release,    // release
  Hold,       // hold NAME SECONDS
  DragTo,     // drag-to X Y Z
  Key,        // key back
  Call,       // call OP [ARG]
  SetPref,    // set pref KEY VALUE
  SetState,   // set state FIELD VALUE
  Autopilot,  // autopilot forge|training
  Stick,      // stick X Y SECONDS
  Move,       // move NAME X Y Z | move NAME OTHER
  Expect,     // expect WHAT ...
};

enum class ExpectKind {
  Scene,        // expect scene NAME
  Active,       // expect active NAME
  Inactive,     // expect inactive NAME
  Text,         // expect text NAME "TEXT"
  Pref,         // expect pref KEY VALUE
  State,        // expect state FIELD VALUE
  TimeScale,    // expect timescale V
  AudioPaused,  // expect audio-paused true|false
  Button,       // expect button OP [ARG] shown|hidden|disabled
  Popup,        // expect popup N shown|hidden
  Ads,          // expect ads KIND N
  Vibrations,   // expect vibrations N
  File,         // expect file NAME exists|missing
  Field,        // expect field NAME COMPONENT.FIELD VALUE [TOL]
  Position,     // expect position NAME X Y Z [TOL]
  Euler,        // expect euler NAME X Y Z [TOL]
};

struct Step {
  int line = 0;
  StepKind kind = StepKind::Frames;
  ExpectKind expect = ExpectKind::Scene;
  std::vector<std::string> args;  // the tokens after the step word (and after the expect word)
  double number = 0;              // seconds, frames, or the numeric value where one is taken
  double x = 0, y = 0, z = 0;     // drag-to, stick (x, y), move and the position checks
  double tolerance = 1e-3;        // the numeric checks
};

struct Script {
  std::vector<Step> steps;
};

bool parseScript(const std::string& text, Script& out, std::string& error);
// Splits one line into tokens (quotes honoured, comment stripped); false on an open quote.
bool tokenize(const std::string& line, std::vector<std::string>& tokens);

}  // namespace app
