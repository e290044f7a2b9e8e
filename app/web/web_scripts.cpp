#include "app/web/web_scripts.hpp"

#include <emscripten/emscripten.h>

#include "app/front_ends.hpp"
#include "app/headless/runner.hpp"
#include "app/headless/script.hpp"
#include "app/replay/replayer.hpp"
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

// One frame of exactly dt seconds of game, then the browser's turn: at once (Fast) or once the
// frame's moment has come (RealTime).
class Pacer {
 public:
  Pacer(WebPage& page, Pace pace) : page_(page), pace_(pace) {}
  void frame(float dt) {
    page_.frame(dt);
    if (pace_ == Pace::Fast) {
      ef_page_yield(0);
      return;
    }
    double now = emscripten_get_now() / 1000.0;
    due_ = due_ < 0 ? now + dt : due_ + dt;
    if (now - due_ > kFarBehind) due_ = now;
    do {
      ef_page_yield(1);
    } while (emscripten_get_now() / 1000.0 < due_ - kTolerance);
  }

 private:
  WebPage& page_;
  Pace pace_;
  double due_ = -1;
};
}  // namespace

ScriptOutcome playPageScript(WebPage& page, const std::string& text, const Options& opts, Pace pace,
                             WriteListener* writes) {
  ScriptOutcome outcome;
  ef::StringSink out, err;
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
  Pacer pacer(page, pace);
  runner.setFrameDriver([&] {
    pacer.frame(kHeadlessFrame);
    return true;
  });
  runner.setWriteListener(writes);
  runner.setAutopilot([&](const std::string& mode, int line) { return runAutopilot(world, runner, mode, opts, line); });
  page.takeInputFromScript(true);
  outcome.status = runner.run(script);
  page.takeInputFromScript(false);
  outcome.out = out.str();
  outcome.err = err.str();
  return outcome;
}

ScriptOutcome playPageReplay(WebPage& page, const replay::Recording& rec, Pace pace) {
  ScriptOutcome outcome;
  ef::StringSink err;
  Pacer pacer(page, pace);
  replay::Replayer replayer(page.world(), rec);
  page.takeInputFromScript(true);
  page.holdScreen(true);
  outcome.status = replayer.play(
      [&](float dt) {
        pacer.frame(dt);
        return true;
      },
      err);
  page.holdScreen(false);
  page.takeInputFromScript(false);
  outcome.err = err.str();
  return outcome;
}

}  // namespace app::web
