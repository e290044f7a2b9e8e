#pragma once
// Recording a session: everything fed to a running world from outside its frames, in order,
// with the frame it came before, so that a replay (replayer.hpp) feeds the same world the
// same and ends in the same state.
//
//   Recorder rec(world, header, sink);    writes the header through sink; from now on it hears:
//     - every frame (its real length) and the screen size it ran at;
//     - every input event fed (pointer, touches by id, keys, axes set from outside a frame, a
//       release of everything, the pointer over the screen or not) and presses straight on an
//       object (kept by the object's name and place among those of that name);
//     - a script's writes (rec.writes() is the runner's WriteListener: set field, set active,
//       set tag, move, call), and every change made between frames to the game state record
//       and the stored settings (set state, set pref, the autopilots' own), and scene loads
//       made between frames (start, the autopilots);
//     - where a picture was drawn (right after a frame, most often): drawing updates what only a
//       picture needs, so a replay makes those updates at the same places;
//     - every kCheckEvery frames the state hash, so a replay that goes astray says where.
//   What the game does inside its frames (the on-screen stick feeding its axes, a scene
//   switching itself) follows from those and is not kept twice.
//   rec.flush()          closes the open block and hands it to the sink (blocks also go every
//                        second of frames), so what was recorded so far survives a crash
//   rec.finish()         the end: the frame count and the final state hash; nothing after it
//   rec.endBlock()       the end block as it would be now, without ending (the page's download)
//   rec.stopped()        it stopped short: the size or length cap, or the sink failed; why()
//
// Sinks: appendToFile(path) writes a file as it goes (truncated at the start).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/headless/world_writes.hpp"
#include "app/replay/replay_file.hpp"
#include "engine/core/world.hpp"

namespace ef {
struct InputFeed;
}

namespace app::replay {

using Sink = std::function<bool(std::string_view bytes)>;

// A sink writing to a file from its start; false (with why) when the file cannot be made.
[[nodiscard]] Sink appendToFile(const std::string& path, std::string& why);

class Recorder : private WriteListener {
 public:
  // maxBytes: the file's cap (smaller ones for tests).
  Recorder(ef::World& world, Header header, Sink sink, size_t maxBytes = kMaxFileBytes);
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  [[nodiscard]] WriteListener* writes() { return this; }
  void flush();
  void finish();
  [[nodiscard]] std::string endBlock();
  [[nodiscard]] uint64_t frames() const { return frames_; }
  [[nodiscard]] bool stopped() const { return stopped_; }
  [[nodiscard]] const std::string& why() const { return why_; }

 private:
  class Hooks;
  void frameStarting(float dt);
  void frameEnded();
  void drawn();
  void fed(const ef::InputFeed& f);
  void loadStarting();
  void loadDone();
  void writing() override;
  void wrote(const WorldWrite& w) override;

  void add(const Record& r);
  void flushRun();
  void appendFrame(float dt, bool drawn);
  void settle();
  void flushAt(std::optional<uint64_t> hashNow);
  void sync();
  void rebase();
  void emit(std::string_view bytes);
  void stop(std::string why);
  [[nodiscard]] bool outside() const { return !inFrame_ && !loading_; }

  ef::World& world_;
  Sink sink_;
  RecordWriter writer_;
  size_t written_ = 0;
  size_t maxBytes_;
  uint64_t frames_ = 0;
  uint64_t framesEmitted_ = 0;  // frames in the blocks handed to the sink
  uint64_t framesOpen_ = 0;     // frames in the open block
  uint64_t emittedHash_ = 0;    // the state hash where the last block handed out ended
  uint64_t run_ = 0;            // frames of the last length not yet written
  bool runDrawn_ = false;       // and whether each was drawn
  bool held_ = false;           // the last frame waits to learn whether it is drawn
  float heldDt_ = 0;
  bool heldDrawn_ = false;
  bool checkDue_ = false, closeDue_ = false;  // after the held frame
  bool drawnSince_ = false;                   // drawn, and nothing happened since
  bool haveDt_ = false;
  float dt_ = 0;
  int screenW_ = 0, screenH_ = 0;
  float dpi_ = 0;
  bool inFrame_ = false;
  bool loading_ = false;
  bool stopped_ = false;
  bool finished_ = false;
  std::string why_;
  std::vector<std::string> state_;                     // the game state record, field by field
  std::map<std::string, int32_t, std::less<>> prefs_;  // the stored settings
  bool prefsKnown_ = false;
  Hooks* hooks_ = nullptr;  // owned by the world
};

}  // namespace app::replay
