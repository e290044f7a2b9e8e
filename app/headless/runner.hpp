#pragma once
// The headless runner: plays a scenario script against a running world, one 1/60 s frame at a
// time, the way a player would (presses go through the pointer, keys through the input).
//
//   ScriptRunner r(world, out, err);   r.setFrameBound(n);   int status = r.run(script);
//   status: 0 every step ran and every check held; 1 a check failed ("line N: expected ..., got
//   ..."); 2 the script names an unknown operation, object, field or scene.
//
// A scene that loads (the first one, `start`, or one a step switches to) gets its first frame
// before the next step runs, so its start-up has happened when the step checks it.
//
// Autopilot steps are handed to the function given with setAutopilot. The writes a script
// makes between frames (set field, set active, set tag, move, call) go through
// app/headless/world_writes.hpp and are heard by the listener given with setWriteListener (a
// recording keeps them).

#include <cstdint>
#include <functional>
#include <string>

#include "app/headless/script.hpp"
#include "app/headless/world_writes.hpp"
#include "engine/core/text.hpp"
#include "engine/core/world.hpp"

namespace app {

inline constexpr float kHeadlessFrame = 1.0f / 60.0f;

class ScriptRunner {
 public:
  ScriptRunner(ef::World& world, ef::TextSink& out, ef::TextSink& err) : world_(world), out_(out), err_(err) {}

  void setFrameBound(int64_t frames) { frameBound_ = frames; }
  // Another front end's frame (the window's: events, a 1/60 s frame, drawing, sound): runs one
  // frame and says whether the front end goes on. Without one, a frame is world.frame(1/60).
  void setFrameDriver(std::function<bool()> step) { driver_ = std::move(step); }
  // Runs `mode` ("forge" or "training"); returns a status like run() does.
  void setAutopilot(std::function<int(const std::string& mode, int line)> fn) { autopilot_ = std::move(fn); }
  void setWriteListener(WriteListener* listener) { writes_ = listener; }

  int run(const Script& script);

  // One frame, counted against the bound; false once the bound is reached or the game quit.
  bool frame();
  int64_t framesRun() const { return frames_; }
  bool quit() const { return quit_; }

 private:
  int step(const Step& s);
  int expect(const Step& s);
  int fail(const Step& s, const std::string& expected, const std::string& got);
  int unknown(const Step& s, const std::string& what);
  bool runFrames(int64_t n);

  int click(const Step& s);
  int pressObject(const Step& s, const std::string& name);
  int call(const Step& s);
  int stick(const Step& s);
  int move(const Step& s);
  int setOnObject(const Step& s);
  int write(const Step& s, const WorldWrite& w);

  // A check's outcome: held or not, with what was expected and what was found (both said
  // either way, so `expect not` can say what it found), or an error (an unknown name).
  struct Checked {
    enum class Is { Held, Failed, Error };
    Is is = Is::Held;
    std::string expected, got, error;
  };
  Checked check(const Step& s);
  Checked checkField(const Step& s);
  Checked checkPose(const Step& s);
  Checked checkThing(const Step& s);

  ef::World& world_;
  ef::TextSink& out_;
  ef::TextSink& err_;
  int64_t frameBound_ = -1;
  int64_t frames_ = 0;
  bool boundHit_ = false;
  bool quit_ = false;
  std::function<int(const std::string&, int)> autopilot_;
  std::function<bool()> driver_;
  WriteListener* writes_ = nullptr;
};

// Where on the screen a press reaches `obj` (or one of its children) through the world picker,
// trying the centre of its colliders' bounds and points around it; false when none does. Then
// `underUi`, when given, is where the object does show but an interface element lies over it
// (it is set only when such a point exists).
bool screenPointOnObject(ef::World& world, ef::GameObject& obj, ef::Vec2& out, ef::Vec2* underUi = nullptr);

}  // namespace app
