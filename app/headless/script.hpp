#pragma once
// Scenario scripts: plain text, one step a line, `#` starts a comment. Parsing only; the runner
// (runner.hpp) carries the steps out.
//
//   parseScript(text, script, error) -> false with "line N: ..." in error
//
// Tokens are separated by blanks; a token may be quoted ("Long Sword", "00:30"), with a
// backslash escaping a quote or a backslash inside quotes.
//
// For `expect field`, `expect pref` and `expect state`, args keep the value (not the `<` or
// `>` before it) where an equality check has it: NAME COMPONENT.FIELD VALUE [TOL], KEY VALUE,
// FIELD VALUE; `compare` says how.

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
  SetField,   // set field NAME COMPONENT.FIELD VALUE
  SetActive,  // set active NAME on|off
  SetTag,     // set tag NAME TAG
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
  Tag,          // expect tag NAME TAG
  Scale,        // expect scale NAME X Y Z [TOL]
  Velocity,     // expect velocity NAME X Y Z [TOL]
  Animator,     // expect animator NAME PARAM true|false
  Keyword,      // expect keyword NAME KEYWORD on|off
  Rect,         // expect rect NAME X Y W H [TOL]
  Playing,      // expect playing NAME
  Silent,       // expect silent NAME
};

// How `expect field`, `expect pref` and `expect state` compare: equal (within TOL for numbers),
// or a number below / above the value.
enum class Compare { Equal, Less, Greater };

struct Step {
  int line = 0;
  StepKind kind = StepKind::Frames;
  ExpectKind expect = ExpectKind::Scene;
  std::vector<std::string> args;  // the tokens after the step word (and after the expect word)
  double number = 0;              // seconds, frames, or the numeric value where one is taken
  double x = 0, y = 0, z = 0;     // drag-to, stick (x, y), move and the pose checks
  double width = 0, height = 0;   // expect rect
  double tolerance = 1e-3;        // the numeric checks
  bool negated = false;           // expect not ...
  Compare compare = Compare::Equal;
};

struct Script {
  std::vector<Step> steps;
};

bool parseScript(const std::string& text, Script& out, std::string& error);
// Splits one line into tokens (quotes honoured, comment stripped); false on an open quote.
bool tokenize(const std::string& line, std::vector<std::string>& tokens);

}  // namespace app
