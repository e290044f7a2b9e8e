// A session played in the real window, by the real frame times (never quite 1/60 s), with taps,
// pointer motion and a lost focus fed between frames as the window's own events are: recorded,
// it replays headless to the very state the window ended in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "app/ad_overlay.hpp"
#include "app/desktop/desktop.hpp"
#include "app/game_setup.hpp"
#include "app/headless/state_hash.hpp"
#include "app/replay/recorder.hpp"
#include "app/replay/replayer.hpp"
#include "app/replay/start_state.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_system.hpp"
#include "tests/support/test_support.hpp"

using namespace app::replay;

// The test runs the game twice in one process and compares the ends. First a window session is
// driven from the quit hook, which counts its calls and feeds input at fixed counts while a
// recorder writes to a string. That world is then destroyed, leaving only the recording, the state
// hash, the frame count and the frame times. A second, headless world replays the recording and
// must reach the same hash and scene.
TEST(WindowReplay, AnInteractiveWindowSessionReplaysHeadlessToItsState) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  testing_support::TempDir data;
  std::string file, error;
  uint64_t windowHash = 0, windowFrames = 0;
  std::vector<float> lengths;
  {
    // Process-wide instances outlive a world, so they are reset before each of the two worlds is
    // built; otherwise the replay could start from what the window session left.
    ef::processInstances().reset();
    ef::World world;
    app::Options opts;
    opts.dataDir = data.str();
    ASSERT_TRUE(app::setupGame(world, opts, true, error)) << error;
    ASSERT_TRUE(app::startFirstScene(world, opts, error)) << error;
    app::installAdOverlay(world);
    Header h;
    h.gameVersion = EF_VERSION;
    h.frontEnd = FrontEnd::Window;
    h.firstScene = "0_MainMenu";
    h.startDigest = startDigest({});
    // The comma appends the bytes and then yields true as the sink's result. The string is
    // declared outside this block, so it is still there for the replay.
    Recorder rec(world, h, [&file](std::string_view b) { return file.append(b), true; });
    int polls = 0;
    app::DesktopHooks hooks;
    // Between two frames, as the window's callbacks feed the game.
    hooks.quitRequested = [&](ef::World& w) {
      ++polls;
      lengths.push_back(w.time().realDeltaTime());
      auto& input = w.service<ef::Input>();
      // Move, press and release all happen between two frames. A missing button is passed over
      // silently; the scene check after the run shows whether the taps worked.
      auto tap = [&](const char* op) {
        if (ef::Button* b = w.service<ef::UiSystem>().findButton(op)) {
          input.pointerMoveTo(b->getComponent<ef::RectTransform>()->screenCenter());
          input.pointerPress();
          input.pointerRelease();
        }
      };
      if (polls == 20) tap("BtnAccept");
      if (polls == 40) tap("BtnNothanks");
      if (polls == 45) input.releaseAll();  // the window lost its focus a moment
      if (polls == 60) tap("BtnPlay");
      // This comes before the tap at poll 150, which moves the pointer again, so the press lands
      // on the button and not at (150, 150).
      if (polls > 60) input.pointerMoveTo({float(polls % 300), float(polls % 500)});
      if (polls == 150) tap("BtnMode");
      return polls > 200;
    };
    int code = app::runWindow(world, opts, hooks);
    if (code != 0) GTEST_SKIP() << "no window could be opened here";
    rec.finish();
    windowHash = app::stateHash(world);
    windowFrames = world.time().frameCount();
    ASSERT_EQ(world.scenes().activeName(), "1_ModeSelection") << "the taps reached the menus";
  }
  bool varied = false;
  // Each length is compared with the last, so a constant step leaves the flag false.
  for (float dt : lengths) varied = varied || std::abs(dt - lengths.back()) > 1e-5f;
  EXPECT_TRUE(varied) << "the window's frames run by the clock";

  ef::processInstances().reset();
  ef::World world;
  Recording rec;
  ASSERT_TRUE(readRecording(file, rec, error)) << error;
  EXPECT_EQ(rec.frames, windowFrames);
  ScratchFolder scratch;
  app::Options opts;
  opts.headless = true;
  ASSERT_TRUE(prepareReplay(world, rec, opts, scratch, error)) << error;
  Replayer replayer(world, rec);
  ef::StringSink err;
  // Each step takes its length from the replayer, not from a clock.
  EXPECT_EQ(replayer.play([&](float dt) { return world.frame(dt), true; }, err), 0) << err.str();
  EXPECT_EQ(app::stateHash(world), windowHash);
  EXPECT_EQ(world.scenes().activeName(), "1_ModeSelection");
}
