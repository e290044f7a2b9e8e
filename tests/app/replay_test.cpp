// Recording a session in-process and playing it back in a fresh game: the same state at every
// check and at the end; a script's writes are in the recording; a changed recording says where
// it went astray; the starting data folder travels with it and the player's is never touched.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "app/front_ends.hpp"
#include "app/game_setup.hpp"
#include "app/headless/runner.hpp"
#include "app/headless/script.hpp"
#include "app/headless/state_hash.hpp"
#include "app/replay/recorder.hpp"
#include "app/replay/replayer.hpp"
#include "app/replay/start_state.hpp"
#include "engine/platform/settings.hpp"
#include "game/state/game_manager.hpp"
#include "tests/support/test_support.hpp"

using namespace app::replay;

namespace {

// Plays a script in one game while a Recorder writes it down, then plays those bytes back in a
// second game and compares the two results. record and replay both fill a Played, whose state hash
// and stored settings must agree when the replay was faithful. The process-wide instances are
// shared by all games here, so both methods reset them before building a world. recordsOf and
// rewritten work on the bytes in between, to look at the records or to change some and encode the
// file again.
struct Played {
  int status = 0;
  uint64_t hash = 0;
  std::string file;  // the recording, as the sink got it
  std::string err;
  ef::SettingsMap prefs;
};

class ReplayTest : public ::testing::Test {
 protected:
  // The test framework builds a new fixture for each test, so tests do not share this folder.
  // Sessions recorded within one test do, and a later one starts from what an earlier one saved.
  testing_support::TempDir data;

  // A fresh game on the data folder, from `scene`, playing `script` while it is recorded;
  // drawn(frame) says whether a picture is drawn after that frame, as a window would draw it.
  Played record(const std::string& scene, const std::string& script, size_t cap = kMaxFileBytes,
                std::string* cutAt = nullptr, const std::function<bool(int64_t)>& drawn = {}) {
    Played p;
    ef::processInstances().reset();
    Header h;
    std::string error;
    // The snapshot comes before the game is set up on the folder, so that nothing this session
    // writes gets into the starting files.
    EXPECT_TRUE(snapshotFolder(data.path(), h.startFiles, error)) << error;
    h.gameVersion = EF_VERSION;
    h.firstScene = scene;
    h.startDigest = startDigest(h.startFiles);
    auto world = std::make_unique<ef::World>();
    app::Options opts;
    opts.headless = true;
    opts.dataDir = data.str();
    opts.scene = scene;
    EXPECT_TRUE(app::setupGame(*world, opts, false, error)) << error;
    EXPECT_TRUE(app::startFirstScene(*world, opts, error)) << error;
    {
      // The recorder is attached after the first scene has started; the header names that scene,
      // and the replay starts it by itself. The sink appends to p.file and returns true for
      // accepted, so p has to outlive the recorder.
      Recorder rec(
          *world, h, [&p](std::string_view b) { return p.file.append(b), true; }, cap);
      ef::StringSink out, err;
      app::ScriptRunner runner(*world, out, err);
      // Script steps such as set, start and move change the game without any input. Without this
      // listener they would be absent from the recording and the replay would go another way.
      runner.setWriteListener(rec.writes());
      runner.setAutopilot(
          [&](const std::string& mode, int line) { return app::runAutopilot(*world, runner, mode, opts, line); });
      if (drawn)
        runner.setFrameDriver([&] {
          // The frame runs first, so drawn is asked with the count that already includes it, and
          // the picture shows the state after that frame.
          world->frame(app::kHeadlessFrame);
          if (drawn(int64_t(world->time().frameCount()))) world->prepareDrawing();
          return true;
        });
      app::Script s;
      EXPECT_TRUE(app::parseScript(script, s, error)) << error;
      p.status = runner.run(s);
      p.err = err.str();
      if (cutAt) *cutAt = p.file;  // what a crash here would have left
      // finish adds the end through the sink, so the copy for cutAt has to be taken before it.
      rec.finish();
    }
    // No frame runs between finish and this hash, so it describes the state in which the recording
    // ended.
    p.hash = app::stateHash(*world);
    p.prefs = world->service<ef::Settings>().values();
    return p;
  }

  // The status is 2 when the bytes cannot be read, 1 when the game strays from the recording and 0
  // when it plays through. A recording that was cut or lacks its end still gives 0, with a note in
  // err.
  Played replay(const std::string& file) {
    Played p;
    ef::processInstances().reset();
    Recording rec;
    std::string error;
    if (!readRecording(file, rec, error)) {
      p.status = 2;
      p.err = error;
      return p;
    }
    auto world = std::make_unique<ef::World>();
    ScratchFolder scratch;
    app::Options opts;
    opts.headless = true;
    EXPECT_TRUE(prepareReplay(*world, rec, opts, scratch, error)) << error;
    // The options were given no folder above; prepareReplay fills it in, and it must not be the
    // one the session was recorded on.
    EXPECT_NE(opts.dataDir, data.str());
    Replayer r(*world, rec);
    ef::StringSink err;
    // The callback runs one frame and draws nothing. Drawings come from the Replayer, which finds
    // them in the records.
    p.status = r.play([&](float dt) { return world->frame(dt), true; }, err);
    p.err = err.str();
    p.hash = app::stateHash(*world);
    p.prefs = world->service<ef::Settings>().values();
    return p;
  }
};

std::vector<Record> recordsOf(const std::string& file) {
  Recording rec;
  std::string error;
  // The ASSERT macros return without a value, so a function with a result has to use EXPECT and
  // carry on after a failure.
  EXPECT_TRUE(readRecording(file, rec, error)) << error;
  std::vector<Record> out;
  RecordCursor c(rec.body);
  for (Record r; c.next(r);) out.push_back(r);
  return out;
}

// An empty name matches every record of the kind.
bool has(const std::vector<Record>& rs, Record::Kind k, const std::string& name = "") {
  for (const Record& r : rs)
    if (r.kind == k && (name.empty() || r.name == name)) return true;
  return false;
}

// The same recording with one record changed.
std::string rewritten(const std::string& file, const std::function<void(Record&)>& change) {
  Recording rec;
  std::string error;
  EXPECT_TRUE(readRecording(file, rec, error)) << error;
  std::string out = encodeHeader(rec.header);
  RecordWriter w;
  RecordCursor c(rec.body);
  for (Record r; c.next(r);) {
    // The change is made before the record is encoded, so the new block gets a matching checksum
    // and the replay meets the change itself, not a damaged file.
    change(r);
    w.add(r);
  }
  out += w.block();
  // The old end is kept with its hash and frame count. A change that alters the number of frames
  // would therefore be refused on reading.
  if (rec.end) out += RecordWriter::endBlock(*rec.end);
  return out;
}

const char* kCourse =
    "set state Mode 2\n"
    "set pref M2Level 3\n"
    "set pref M2levelConditions 2\n"
    "start Training\n"
    "set field Player CharacterMotor.moveSpeed 6\n"
    "set active Hurdle1 off\n"
    "set tag Mud1 Untagged\n"
    "stick 0 1 1.5\n"
    "key back\n"
    "call BtnPause\n"
    "wait 0.5\n"
    "click BtnResume\n"
    "move Player StartPosition2\n"
    "stick 0.4 1 1\n"
    "frames 70\n";

}  // namespace

TEST_F(ReplayTest, AScriptedCourseReplaysToItsStateAndKeepsEveryWrite) {
  Played a = record("0_MainMenu", kCourse);
  ASSERT_EQ(a.status, 0) << a.err;
  std::vector<Record> rs = recordsOf(a.file);
  using K = Record::Kind;
  EXPECT_TRUE(has(rs, K::SetState, "Mode"));
  EXPECT_TRUE(has(rs, K::SetPref, "M2levelConditions"));
  EXPECT_TRUE(has(rs, K::LoadScene, "Training"));
  // The stick steps give Press, Move and Release. No script line asks for Check or Screen; the
  // recorder adds those by itself.
  for (K k : {K::SetField, K::SetActive, K::SetTag, K::MoveObject, K::Call, K::Move, K::Press, K::Release, K::Key,
              K::Check, K::Screen})
    EXPECT_TRUE(has(rs, k)) << "record kind " << int(k);

  Played b = replay(a.file);
  EXPECT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(b.hash, a.hash);
  EXPECT_EQ(b.prefs, a.prefs) << "the stored settings end the same too";
}

TEST_F(ReplayTest, AChangedRecordingSaysWhereItWentAstray) {
  Played a = record("0_MainMenu", kCourse);
  ASSERT_EQ(a.status, 0) << a.err;
  // Half a unit is still a valid position, so the file reads well and the difference shows up at a
  // later state check, with status 1 and not 2.
  std::string moved = rewritten(a.file, [](Record& r) {
    if (r.kind == Record::Kind::MoveObject) r.x += 0.5f;
  });
  Played b = replay(moved);
  EXPECT_EQ(b.status, 1);
  EXPECT_NE(b.err.find("the game went another way than the recording: state-hash"), std::string::npos) << b.err;

  std::string renamed = rewritten(a.file, [](Record& r) {
    if (r.kind == Record::Kind::SetTag) r.name = "Nothing";
  });
  Played c = replay(renamed);
  EXPECT_EQ(c.status, 1);
  EXPECT_NE(c.err.find("no object named 'Nothing'"), std::string::npos) << c.err;
}

TEST_F(ReplayTest, TheStartingFolderTravelsWithItAndThePlayersIsLeftAlone) {
  // A first session leaves progress behind; the second, recorded, starts from it.
  ASSERT_EQ(record("0_MainMenu", "set pref Coins 321\nset pref M2Level 5\nframes 2\n").status, 0);
  std::vector<StartFile> before;
  std::string error;
  ASSERT_TRUE(snapshotFolder(data.path(), before, error)) << error;
  Played a = record("0_MainMenu", "set state Mode 2\nstart 2_LevelSelection\nclick BtnLevel 4\nwait 1\nframes 5\n");
  ASSERT_EQ(a.status, 0) << a.err;
  Recording rec;
  ASSERT_TRUE(readRecording(a.file, rec, error)) << error;
  EXPECT_EQ(rec.header.startFiles, before);

  // Taken after the recorded session, which may have saved progress of its own; comparing with
  // before would blame the replay for that.
  std::vector<StartFile> after;
  ASSERT_TRUE(snapshotFolder(data.path(), after, error)) << error;
  Played b = replay(a.file);
  EXPECT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(b.hash, a.hash);
  // The second script never sets Coins, so the 321 can have reached the replay through the
  // starting files alone.
  EXPECT_EQ(b.prefs.at("Coins"), 321);
  std::vector<StartFile> untouched;
  ASSERT_TRUE(snapshotFolder(data.path(), untouched, error)) << error;
  EXPECT_EQ(untouched, after) << "the replay played on its own scratch folder";
}

TEST_F(ReplayTest, ARecordingCutShortOrWithoutItsEndPlaysAsFarAsItGoes) {
  std::string crashed;
  Played full = record("0_MainMenu", kCourse, kMaxFileBytes, &crashed);
  ASSERT_EQ(full.status, 0) << full.err;
  Played b = replay(crashed);
  EXPECT_EQ(b.status, 0) << b.err;
  EXPECT_NE(b.err.find("the recording has no end"), std::string::npos) << b.err;

  Recording whole;
  std::string error;
  ASSERT_TRUE(readRecording(full.file, whole, error)) << error;
  // Makes sure the cap of 350 bytes used next really cuts something off.
  ASSERT_GT(full.file.size(), 350u);
  Played cut = record("0_MainMenu", kCourse, 350);
  Recording rec;
  ASSERT_TRUE(readRecording(cut.file, rec, error)) << error;
  ASSERT_TRUE(rec.end);
  EXPECT_TRUE(rec.end->cut);
  // The size includes the end block, so the recorder has to stop early enough to leave room for it
  // under the cap.
  EXPECT_LE(cut.file.size(), 350u);
  EXPECT_GT(rec.frames, 0u);
  EXPECT_LT(rec.frames, whole.frames);
  Played c = replay(cut.file);
  EXPECT_EQ(c.status, 0) << c.err;
  EXPECT_NE(c.err.find("stopped short of its session"), std::string::npos) << c.err;
}

TEST_F(ReplayTest, WherePicturesWereDrawnIsReplayedAsWell) {
  // A best time first, so the course has its ghost (whose animator runs only for pictures).
  ASSERT_EQ(record("Training", "autopilot training\n").status, 0);
  const char* run = "set state Mode 2\nstart Training\nstick 0 1 2.5\nframes 30\n";
  // Drawn most frames, as a window draws them, and now and then not (minimised, hidden).
  Played a = record("0_MainMenu", run, kMaxFileBytes, nullptr, [](int64_t f) { return f % 50 < 40; });
  ASSERT_EQ(a.status, 0) << a.err;
  std::vector<Record> rs = recordsOf(a.file);
  // Of every 50 frames those with remainders 0 to 39 are drawn and the other 10 are not. The
  // session is long enough to give runs of both kinds.
  EXPECT_TRUE(has(rs, Record::Kind::DrawnFrames));
  EXPECT_TRUE(has(rs, Record::Kind::Frames));
  Played b = replay(a.file);
  EXPECT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(b.hash, a.hash);
  // Without the drawings the ghost stands still, and the replay says so.
  std::string undrawn = rewritten(a.file, [](Record& r) {
    // Changing the kind alone leaves counts and frame times as they were, so the total still
    // agrees with the end and the file is accepted.
    if (r.kind == Record::Kind::DrawnFrames) r.kind = Record::Kind::Frames;
    if (r.kind == Record::Kind::DrawnFrame) r.kind = Record::Kind::Frame;
  });
  Played c = replay(undrawn);
  EXPECT_EQ(c.status, 1);
  EXPECT_NE(c.err.find("went another way"), std::string::npos) << c.err;
}
