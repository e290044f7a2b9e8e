#include "app/web/web_scripts.hpp"

#include <emscripten/emscripten.h>

#include <sstream>

#include "app/front_ends.hpp"
#include "app/headless/runner.hpp"
#include "app/headless/script.hpp"
#include "app/web/web_page.hpp"

// The browser's turn between two frames of a script. This is the one place the module waits
// (ASYNCIFY unwinds the front end's stack here and winds it back when the promise resolves).
// animationFrame: until the browser's next frame (it draws then; none come while the page is
// hidden); else as soon as the tasks already queued (input, the network, storage) have run.
EM_ASYNC_JS(void, ef_page_yield, (int animationFrame), {
  await new Promise(function(resolve) {
    if (animationFrame) {
      requestAnimationFrame(function() { resolve(); });
    } else {
      var channel = new MessageChannel();
      channel.port1.onmessage = function() { resolve(); };
      channel.port2.postMessage(0);
    }
  });
});

namespace app::web {

namespace {
constexpr double kTolerance = 0.004;  // seconds: a browser frame this early still counts as due
constexpr double kFarBehind = 0.25;   // seconds: a stall this long is not caught up frame by frame
}  // namespace

ScriptOutcome playPageScript(WebPage& page, const std::string& text, const Options& opts, Pace pace) {
  ScriptOutcome outcome;
  std::ostringstream out, err;
  Script script;
  std::string error;
  if (text.size() > kMaxScriptBytes) {
    outcome.status = 2;
    outcome.err = "the script is longer than " + std::to_string(kMaxScriptBytes) + " bytes\n";
    return outcome;
  }
  if (!parseScript(text, script, error)) {
    outcome.status = 2;
    outcome.err = error + "\n";
    return outcome;
  }
  ef::World& world = page.world();
  ScriptRunner runner(world, out, err);
  double due = -1;
  runner.setFrameDriver([&] {
    page.frame(kHeadlessFrame);
    if (pace == Pace::Fast) {
      ef_page_yield(0);
      return true;
    }
    double now = emscripten_get_now() / 1000.0;
    due = due < 0 ? now + kHeadlessFrame : due + kHeadlessFrame;
    if (now - due > kFarBehind) due = now;
    do {
      ef_page_yield(1);
    } while (emscripten_get_now() / 1000.0 < due - kTolerance);
    return true;
  });
  runner.setAutopilot([&](const std::string& mode, int line) { return runAutopilot(world, runner, mode, opts, line); });
  page.takeInputFromScript(true);
  outcome.status = runner.run(script);
  page.takeInputFromScript(false);
  outcome.out = out.str();
  outcome.err = err.str();
  return outcome;
}

}  // namespace app::web
