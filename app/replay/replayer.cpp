/*
 * Plays a recording back into a running world and reports where the two part. A file is loaded and
 * accepted, prepareReplay rebuilds the recorded data folder and options and starts the first
 * scene, and play then walks the records: frames go to the caller's frame function, state hashes
 * are compared, and the rest goes to apply. The setup must follow the recorded front end, not the
 * one playing, or the two worlds differ before the first frame.
 */
#include "app/replay/replayer.hpp"

#include <cstdio>

#include "app/ad_overlay.hpp"
#include "app/game_setup.hpp"
#include "app/headless/state_hash.hpp"
#include "app/headless/world_writes.hpp"
#include "app/replay/start_state.hpp"
#include "app/save_notices.hpp"
#include "app/version.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/app_services.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/settings.hpp"
#include "game/names.hpp"
#include "game/state/game_manager.hpp"

namespace app::replay {

namespace {
// Padded to 16 digits, so two hashes can be compared by eye: 42 gives 000000000000002a.
std::string hex(uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}
}  // namespace

// Folders are tested first because on some systems opening one for reading succeeds and only the
// read fails. The error_code form does not throw; a path that does not exist goes on to fopen and
// is reported there.
bool loadRecording(const std::string& path, Recording& rec, std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = "the replay " + path + " is a folder, not a file";
    return false;
  }
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) {
    error = "cannot read the replay " + path;
    return false;
  }
  // One byte past the cap says the file is too large, without reading all of it.
  std::string bytes(kMaxFileBytes + 1, '\0');
  // Shrinks the buffer to what was really read. A file over the cap leaves kMaxFileBytes + 1
  // bytes, which readRecording refuses by size.
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
  // Asked before fclose, since the stream cannot be used afterwards.
  bool bad = std::ferror(in) != 0;
  std::fclose(in);
  if (bad) {
    error = "cannot read the replay " + path;
    return false;
  }
  return acceptRecording(bytes, path, rec, error);
}

// Works on bytes already in memory; name serves only the messages. The game's version must match
// exactly, because a file in the right format can still come from a game whose frames come out
// differently. rec is already filled when the version is refused, so go by the return value.
bool acceptRecording(std::string_view bytes, const std::string& name, Recording& rec, std::string& error) {
  std::string why;
  if (!readRecording(bytes, rec, why)) {
    error = "the replay " + name + " is refused: " + why;
    return false;
  }
  if (rec.header.gameVersion != kGameVersion) {
    error = "the replay " + name + " is refused: it was recorded by Emberforge " + rec.header.gameVersion +
            "; this is Emberforge " + kGameVersion;
    return false;
  }
  return true;
}

// Only the seed, scene and ads come from the recording; the other options stay as given. The data
// folder is set afterwards by prepareReplay.
Options replayOptions(const Header& h, const Options& given) {
  Options o = given;
  o.seed = h.seed;
  o.scene = h.firstScene;
  o.ads = h.adsFill ? "fill" : "none";
  return o;
}

void setUpLike(ef::World& world, const Header& h) {
  // A replay of a session that opened the store page must not open it again.
  world.service<ef::Platform>().launchUrls = false;
  // In a page session, quitting leads to the main menu, so a replay must go there too, whichever
  // front end plays it. The handler holds the world by reference and must not be called after it
  // is gone.
  if (h.frontEnd == FrontEnd::Page)
    world.service<ef::AppServices>().setQuitHandler([&world] { world.scenes().load(game::scene::MainMenu); });
}

void startLike(ef::World& world, const Header& h) {
  if (h.frontEnd != FrontEnd::Headless) installAdOverlay(world);
  installSaveNotices(world);
}

// The order counts: the folder and options must be ready before setupGame, setUpLike comes before
// the first scene and startLike after it. opts ends up pointing into scratch, which belongs to the
// caller, so the folder must last as long as the game uses it.
bool prepareReplay(ef::World& world, const Recording& rec, Options& opts, ScratchFolder& scratch, std::string& error,
                   const std::function<void()>& beforeFirstScene) {
  std::vector<StartFile> rebuilt;
  // The folder is read back after it is made, so the digest is taken from what the disk holds, not
  // from what was asked for.
  if (!scratch.create(rec.header.startFiles, error) || !snapshotFolder(scratch.path(), rebuilt, error)) return false;
  if (startDigest(rebuilt) != rec.header.startDigest) {
    error = "the scratch data folder " + scratch.path().string() + " does not hold the recorded starting state";
    return false;
  }
  opts = replayOptions(rec.header, opts);
  opts.dataDir = scratch.path().string();
  if (!setupGame(world, opts, rec.header.frontEnd != FrontEnd::Headless, error)) return false;
  setUpLike(world, rec.header);
  // The hook may be empty. It runs when the game is set up but no scene has started.
  if (beforeFirstScene) beforeFirstScene();
  if (!startFirstScene(world, opts, error)) return false;
  startLike(world, rec.header);
  return true;
}

// Carries out one record between frames; false, with why, means the world no longer fits the
// recording. Objects are looked up by name and index each time, since a pointer would not outlast
// a scene change.
bool Replayer::apply(const Record& r, std::string& why) {
  ef::Input& input = world_.service<ef::Input>();
  using K = Record::Kind;
  auto object = [&](const char* doing) -> ef::GameObject* {
    ef::GameObject* g = resolve(world_, {r.name, uint32_t(r.a)});
    // The index counts from 0 and the message from 1, so a = 2 reads as number 3.
    if (!g) why = "there is no object '" + r.name + "' (number " + std::to_string(r.a + 1) + ") to " + doing;
    return g;
  };
  auto write = [&](WorldWrite w) {
    w.object = {r.name, uint32_t(r.a)};
    std::string error;
    if (applyWrite(world_, w, error)) return true;
    why = error;
    return false;
  };
  switch (r.kind) {
    case K::Frame:
    case K::Frames:
    case K::DrawnFrame:
    case K::DrawnFrames:
    case K::Check: break;  // the loop's own
    case K::Draw: world_.runDrawingUpdates(); break;
    case K::Screen: {
      ef::Screen& s = world_.screen();
      s.width = int(r.a);
      s.height = int(r.b);
      s.dpiScale = r.x;
      break;
    }
    case K::Move: input.pointerMoveTo({r.x, r.y}); break;
    case K::Press: input.pointerPress(); break;
    case K::Release: input.pointerRelease(); break;
    case K::PressObject: {
      ef::GameObject* g = object("press");
      if (!g) return false;
      input.pressObject(g);
      break;
    }
    // The cast relies on readRecord having kept the number below kKeyCount.
    case K::Key: input.keyEvent(ef::Key(r.a), r.b != 0); break;
    case K::TouchDown: input.touchDown(int(r.a), {r.x, r.y}); break;
    case K::TouchMove: input.touchMove(int(r.a), {r.x, r.y}); break;
    case K::TouchUp: input.touchUp(int(r.a), {r.x, r.y}); break;
    case K::Axis: input.setVirtualAxis(r.name, r.x); break;
    case K::ReleaseAll: input.releaseAll(); break;
    case K::Present: input.setPointerPresent(r.a != 0); break;
    case K::SetPref: world_.service<ef::Settings>().setInt(r.name, int32_t(r.a)); break;
    case K::SetState:
      if (!GameManager::Instance().setField(r.name, r.text)) {
        why = "the game state has no field '" + r.name + "' that takes '" + r.text + "'";
        return false;
      }
      break;
    case K::LoadScene:
      // Looking the name up first turns a missing scene into a message that names it.
      if (world_.scenes().indexOf(r.name) < 0) {
        why = "there is no scene '" + r.name + "' to load";
        return false;
      }
      world_.scenes().loadNow(r.name);
      break;
    case K::SetField: {
      WorldWrite w;
      w.kind = WorldWrite::Kind::SetField;
      w.what = r.text;
      w.value = r.value;
      return write(w);
    }
    case K::SetActive: {
      WorldWrite w;
      w.kind = WorldWrite::Kind::SetActive;
      w.on = r.b != 0;
      return write(w);
    }
    case K::SetTag: {
      WorldWrite w;
      w.kind = WorldWrite::Kind::SetTag;
      w.what = r.text;
      return write(w);
    }
    case K::MoveObject: {
      WorldWrite w;
      w.kind = WorldWrite::Kind::Move;
      w.position = {r.x, r.y, r.z};
      return write(w);
    }
    case K::Call: {
      WorldWrite w;
      w.kind = WorldWrite::Kind::Call;
      w.what = r.name;
      w.value = r.text;
      std::string error;
      // Does not go through write(): r.name is the operation here, and write() would take it for
      // an object's name.
      if (applyWrite(world_, w, error)) return true;
      why = error;
      return false;
    }
  }
  return true;
}

// Returns 0 when the recording was played through or the bound was reached, 1 when the game went
// astray or the front end stopped. frame runs one frame of dt seconds and returns false to stop; a
// negative frameBound means no bound.
int Replayer::play(const std::function<bool(float dt)>& frame, ef::TextSink& err, int64_t frameBound) {
  RecordCursor cursor(rec_.body);
  Record r;
  float dt = 0;
  auto astray = [&](const std::string& how) {
    err << "replay: after frame " << frames_ << " the game went another way than the recording: " << how << "\n";
    return 1;
  };
  // 0 on, 1 the bound was reached (a shorter replay asked for), 2 the front end stopped.
  auto run = [&](uint64_t n, bool drawn) {
    for (uint64_t i = 0; i < n; ++i) {
      // Tested before a frame, not after, so records following the last allowed frame are still
      // handled. With a bound of 60, a hash kept right after frame 60 is still compared.
      if (frameBound >= 0 && int64_t(frames_) >= frameBound) return 1;
      if (!frame(dt)) return 2;
      // Counted only once the frame has run, so messages name the last finished one.
      ++frames_;
      if (drawn) world_.runDrawingUpdates();
    }
    return 0;
  };
  // The front end's own pictures change nothing: the recording's drawing updates are made here.
  world_.holdDrawingUpdates(true);
  // Lifts the hold on every way out, the early returns included.
  struct Release {
    ef::World& w;
    ~Release() { w.holdDrawingUpdates(false); }
  } release{world_};
  // The page's WebAssembly does its floating point (sines, square roots in the physics) its own
  // way: a recording plays back to the same state on the kind of build that made it.
#if defined(__EMSCRIPTEN__)
  bool otherKind = rec_.header.frontEnd != FrontEnd::Page;
#else
  bool otherKind = rec_.header.frontEnd == FrontEnd::Page;
#endif
  // Only a note: the replay goes on, and the hashes decide whether the two agree.
  if (otherKind)
    err << "replay: note: recorded " << (rec_.header.frontEnd == FrontEnd::Page ? "in the page" : "by the program")
        << "; played here it may go another way (the page and the program compute floating point each its own way)\n";
  auto stopped = [&](int why) {
    if (why == 2) err << "replay: stopped after frame " << frames_ << " (the window was closed)\n";
    return why == 1 ? 0 : 1;
  };
  while (cursor.next(r)) {
    std::string why;
    switch (r.kind) {
      case Record::Kind::Frame:
      case Record::Kind::DrawnFrame:
        // Kept for the repeats that follow: a frame of 0.02 and then a run of 59 makes 60 frames
        // of 0.02.
        dt = r.x;
        if (int stop = run(1, r.kind == Record::Kind::DrawnFrame)) return stopped(stop);
        break;
      case Record::Kind::Frames:
      case Record::Kind::DrawnFrames:
        if (int stop = run(r.count, r.kind == Record::Kind::DrawnFrames)) return stopped(stop);
        break;
      case Record::Kind::Check:
        // The first mismatch ends the replay. If the hash agreed after frame 120 and differs after
        // 180, the worlds parted somewhere between.
        if (uint64_t now = stateHash(world_); now != r.hash)
          return astray("state-hash " + hex(now) + ", recorded " + hex(r.hash));
        break;
      default:
        if (!apply(r, why)) return astray(why);
        break;
    }
  }
  if (rec_.end) {
    // Compared for a recording that was cut as well; being cut adds a message but does not make
    // the result a failure.
    if (uint64_t now = stateHash(world_); now != rec_.end->hash)
      return astray("it ends on state-hash " + hex(now) + ", the recording on " + hex(rec_.end->hash));
    if (rec_.end->cut) err << "replay: the recording stopped short of its session (" << frames_ << " frames)\n";
  } else {
    err << "replay: the recording has no end (its session stopped without ending); played its " << frames_
        << " frames\n";
  }
  return 0;
}

}  // namespace app::replay
