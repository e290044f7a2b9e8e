#pragma once
// Scenario scripts played inside the page: the headless runner's parser, steps and checks
// (app/headless/runner.hpp), the autopilot included, each frame the page's own
// (page.frame(1/60 s): the canvas, the world, the drawing), with the browser given its turn
// between frames so it draws and stays responsive. The page's own touches, mouse and keys stay
// out of a script's way while it plays.
//
//   playPageScript(page, text, opts, pace, writes)   status 0 / 1 / 2 as the headless runner's,
//                                            with what it printed; writes (a recording's) hears
//                                            the script's writes
//   playPageReplay(page, rec, pace)          a recording played back the same way, frame by
//                                            frame (replayer.hpp): status 0 when it stayed with
//                                            the recording, 1 when it went astray, and why
//   Pace::RealTime   each frame waits for its moment: 1/60 s of game per 1/60 s (as the window
//                    plays scripts); a hidden page holds the script until it shows again
//   Pace::Fast       the next frame as soon as the browser has had its turn (tests, benchmarks)
//
// A script is only ever the script language: what it can do is what its steps can do.

#include <string>

#include "app/options.hpp"

namespace app {
class WriteListener;
namespace replay {
struct Recording;
}
}  // namespace app

namespace app::web {

class WebPage;

enum class Pace { RealTime, Fast };

struct ScriptOutcome {
  int status = 0;
  std::string out, err;
};

ScriptOutcome playPageScript(WebPage& page, const std::string& text, const Options& opts, Pace pace,
                             WriteListener* writes = nullptr);
ScriptOutcome playPageReplay(WebPage& page, const replay::Recording& rec, Pace pace);

}  // namespace app::web
