#pragma once
// Playing a recording back (the file: replay_file.hpp; recording: recorder.hpp). The world is
// set up as the recorded front end set it up, on a scratch copy of the recorded data folder,
// and fed what the session was fed, before the same frames; it ends in the same state.
//
//   loadRecording(path, rec, error)   reads and checks a file: false with why ("... is not a
//                                     recording of this game", "... is damaged at byte N",
//                                     "... was recorded by Emberforge 1.1.0; this is 1.0.0")
//   acceptRecording(bytes, name, rec, error)   the same checks of bytes in hand
//   replayOptions(header, given)      the options of the recorded session: its seed, first
//                                     scene and ads (the rest as given)
//   setUpLike(world, header)          after setupGame: what the recorded front end added (the
//                                     page's quit goes back to the main menu); a replay never
//                                     opens web addresses
//   startLike(world, header)          after the first scene: the window's and the page's ads
//                                     on screen
//   prepareReplay(world, rec, opts, scratch, error, beforeFirstScene)
//                                     all of it: the scratch folder rebuilt from the recording
//                                     and checked against its digest, opts made the recording's
//                                     (on that folder), the game set up as its front end had it,
//                                     the first scene loaded (beforeFirstScene runs just before:
//                                     the window opens its sound device there)
//   Replayer r(world, rec);  r.play(frame, err, bound)
//                                     runs the records through frame(dt) (the front end's frame:
//                                     headless world.frame(dt), the window's paced one); 0 when
//                                     every check and the end agreed, 1 when the replay went
//                                     astray (err says after which frame: the state hashes, or
//                                     an object or scene the recording names that is not
//                                     there), or when frame() said to stop
//   r.framesRun()
// A recording made in the page replays in the page, one made by the program (window or
// headless, any build) by the program: their floating point differs, and a replay across them
// says so before it starts.

#include <cstdint>
#include <functional>
#include <string>

#include "app/options.hpp"
#include "app/replay/replay_file.hpp"
#include "engine/core/text.hpp"
#include "engine/core/world.hpp"

namespace app::replay {

bool loadRecording(const std::string& path, Recording& rec, std::string& error);
// The same for bytes already in hand (the page fetches them); name says where they came from.
bool acceptRecording(std::string_view bytes, const std::string& name, Recording& rec, std::string& error);
[[nodiscard]] Options replayOptions(const Header& h, const Options& given);
void setUpLike(ef::World& world, const Header& h);
void startLike(ef::World& world, const Header& h);

class ScratchFolder;
bool prepareReplay(ef::World& world, const Recording& rec, Options& opts, ScratchFolder& scratch, std::string& error,
                   const std::function<void()>& beforeFirstScene = {});

class Replayer {
 public:
  Replayer(ef::World& world, const Recording& rec) : world_(world), rec_(rec) {}
  int play(const std::function<bool(float dt)>& frame, ef::TextSink& err, int64_t frameBound = -1);
  [[nodiscard]] uint64_t framesRun() const { return frames_; }

 private:
  bool apply(const Record& r, std::string& why);

  ef::World& world_;
  const Recording& rec_;
  uint64_t frames_ = 0;
};

}  // namespace app::replay
