#include "app/replay/recorder.hpp"

#include <cstdio>

#include "app/headless/state_hash.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/settings.hpp"
#include "game/state/game_manager.hpp"

namespace app::replay {

static_assert(kKeyCount == int(ef::Key::Count), "the replay file's keys are the game's keys");

namespace {
// Room kept for the end block when a recording nears its size cap.
constexpr size_t kEndRoom = 64;
// A block closes after this many frames or bytes: what a crash can lose.
constexpr uint64_t kBlockFrames = 60;
constexpr size_t kBlockBytes = size_t(64) << 10;
}  // namespace

Sink appendToFile(const std::string& path, std::string& why) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    why = "cannot write the recording to " + path;
    return {};
  }
  std::shared_ptr<std::FILE> file(f, [](std::FILE* p) { std::fclose(p); });
  return [file](std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() && std::fflush(file.get()) == 0;
  };
}

// The scene loads a front end makes between frames, as the world's subsystems hear them.
class Recorder::Hooks : public ef::Subsystem {
 public:
  Recorder* owner = nullptr;
  void beforeDrawing() override {
    if (owner) owner->drawn();
  }
  void sceneUnloading() override {
    if (owner) owner->loadStarting();
  }
  void sceneLoaded() override {
    if (owner) owner->loadDone();
  }
};

Recorder::Recorder(ef::World& world, Header header, Sink sink, size_t maxBytes)
    : world_(world), sink_(std::move(sink)), maxBytes_(maxBytes) {
  emit(encodeHeader(header));
  emittedHash_ = stateHash(world_);
  rebase();
  world_.setBeforeFrameHook([this](float dt) { frameStarting(dt); });
  world_.setFrameEndedHook([this] { frameEnded(); });
  world_.service<ef::Input>().setFeedListener([this](const ef::InputFeed& f) { fed(f); });
  hooks_ = &world_.addService<Hooks>();
  hooks_->owner = this;
}

Recorder::~Recorder() {
  if (!finished_) flush();
  hooks_->owner = nullptr;
  world_.setBeforeFrameHook({});
  world_.setFrameEndedHook({});
  if (auto* input = world_.findService<ef::Input>()) input->setFeedListener({});
}

void Recorder::emit(std::string_view bytes) {
  if (stopped_ || bytes.empty()) return;
  if (!sink_ || !sink_(bytes)) {
    stopped_ = true;
    why_ = "the recording could not be written";
    ef::log::warn("REPLAY", "recording stopped at frame ", frames_, ": ", why_);
    return;
  }
  written_ += bytes.size();
}

void Recorder::stop(std::string why) {
  if (stopped_) return;
  ef::log::warn("REPLAY", "recording stopped at frame ", framesEmitted_, ": ", why);
  // The state where the last whole block left it: what a replay of the file reaches.
  End end{framesEmitted_, emittedHash_, true};
  emit(RecordWriter::endBlock(end));
  stopped_ = true;
  why_ = std::move(why);
}

void Recorder::flushRun() {
  if (run_ == 0) return;
  Record r;
  r.kind = runDrawn_ ? Record::Kind::DrawnFrames : Record::Kind::Frames;
  r.count = run_;
  writer_.add(r);
  run_ = 0;
}

// A frame whose drawing is known: into the run of frames like it, or a record of its own.
void Recorder::appendFrame(float dt, bool drawn) {
  if (haveDt_ && dt == dt_) {
    if (run_ > 0 && drawn != runDrawn_) flushRun();
    runDrawn_ = drawn;
    ++run_;
    return;
  }
  flushRun();
  Record r;
  r.kind = drawn ? Record::Kind::DrawnFrame : Record::Kind::Frame;
  r.x = dt;
  writer_.add(r);
  dt_ = dt;
  haveDt_ = true;
}

// The last frame is held until what follows it says whether a picture was drawn of it; then it
// goes down, and with it the check and the block that were due after it (their hash taken
// after the drawing, where a replay takes it).
void Recorder::settle() {
  if (!held_) return;
  held_ = false;
  appendFrame(heldDt_, heldDrawn_);
  drawnSince_ = heldDrawn_;
  if (frames_ >= kMaxFrames) {
    flushAt(std::nullopt);
    stop("the recording reached a day of game time (" + std::to_string(kMaxFrames) + " frames)");
    return;
  }
  if (!checkDue_ && !closeDue_) return;
  uint64_t hash = stateHash(world_);  // once for both
  if (checkDue_) {
    Record r;
    r.kind = Record::Kind::Check;
    r.hash = hash;
    flushRun();
    writer_.add(r);
  }
  if (closeDue_) flushAt(hash);
  checkDue_ = closeDue_ = false;
}

void Recorder::add(const Record& r) {
  if (stopped_ || finished_) return;
  settle();
  if (stopped_) return;
  flushRun();
  writer_.add(r);
  drawnSince_ = false;
}

void Recorder::flush() {
  settle();
  flushAt(std::nullopt);
}

void Recorder::flushAt(std::optional<uint64_t> hashNow) {
  if (stopped_ || finished_) return;
  flushRun();
  std::string block = writer_.block();
  if (block.empty()) return;
  if (written_ + block.size() + kEndRoom > maxBytes_) {
    // What this block held is left out: the file ends where the last whole block did.
    stop("the recording reached its size cap of " + std::to_string(maxBytes_) + " bytes");
    return;
  }
  emit(block);
  framesEmitted_ += framesOpen_;
  framesOpen_ = 0;
  emittedHash_ = hashNow ? *hashNow : stateHash(world_);
}

// ---------------------------------------------------------------- what changed between frames

void Recorder::rebase() {
  const auto& names = GameManager::fieldNames();
  state_.resize(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    std::string now = GameManager::Instance().getField(names[i]).value_or("");
    if (now != state_[i]) state_[i] = std::move(now);
  }
  auto* settings = world_.findService<ef::Settings>();
  prefsKnown_ = settings && settings->opened();
  // Compared first: most frames change no setting, and a copy of them all would be the cost.
  if (prefsKnown_ && !(prefs_ == settings->values())) prefs_ = settings->values();
}

void Recorder::sync() {
  const auto& names = GameManager::fieldNames();
  for (size_t i = 0; i < names.size() && i < state_.size(); ++i) {
    std::string now = GameManager::Instance().getField(names[i]).value_or("");
    if (now == state_[i]) continue;
    Record r;
    r.kind = Record::Kind::SetState;
    r.name = std::string(names[i]);
    r.text = now;
    add(r);
  }
  auto* settings = world_.findService<ef::Settings>();
  if (settings && settings->opened()) {
    for (const auto& [key, value] : settings->values()) {
      auto it = prefs_.find(key);
      if (prefsKnown_ && it != prefs_.end() && it->second == value) continue;
      Record r;
      r.kind = Record::Kind::SetPref;
      r.name = key;
      r.a = value;
      add(r);
    }
  }
  rebase();
}

// ---------------------------------------------------------------- hooks

void Recorder::frameStarting(float dt) {
  if (stopped_ || finished_) return;
  settle();
  sync();
  if (stopped_) return;
  const ef::Screen& s = world_.screen();
  if (s.width != screenW_ || s.height != screenH_ || s.dpiScale != dpi_) {
    screenW_ = s.width;
    screenH_ = s.height;
    dpi_ = s.dpiScale;
    Record r;
    r.kind = Record::Kind::Screen;
    r.a = screenW_;
    r.b = screenH_;
    r.x = dpi_;
    add(r);
  }
  held_ = true;
  heldDt_ = dt;
  heldDrawn_ = false;
  inFrame_ = true;
  ++frames_;
  ++framesOpen_;
}

void Recorder::frameEnded() {
  inFrame_ = false;
  if (stopped_ || finished_) return;
  rebase();
  checkDue_ = frames_ % kCheckEvery == 0;
  closeDue_ = frames_ % kBlockFrames == 0 || writer_.openBytes() > kBlockBytes;
}

// A picture of the world is about to be drawn (its drawing updates have run or run next).
void Recorder::drawn() {
  if (!outside() || stopped_ || finished_) return;
  if (held_) {
    heldDrawn_ = true;
    return;
  }
  // Drawn again with nothing between: the drawing updates have nothing left to do.
  if (drawnSince_) return;
  Record r;
  r.kind = Record::Kind::Draw;
  add(r);
  drawnSince_ = true;
}

void Recorder::fed(const ef::InputFeed& f) {
  if (!outside() || stopped_) return;
  using K = ef::InputFeed::Kind;
  Record r;
  r.x = f.pos.x;
  r.y = f.pos.y;
  r.a = f.touch;
  switch (f.kind) {
    case K::Move: r.kind = Record::Kind::Move; break;
    case K::Press: r.kind = Record::Kind::Press; break;
    case K::Release: r.kind = Record::Kind::Release; break;
    case K::PressObject: {
      if (!f.target) return;  // a press on nothing is not one a replay can make
      ObjectRef ref = refOf(world_, *f.target);
      r.kind = Record::Kind::PressObject;
      r.name = ref.name;
      r.a = ref.index;
      break;
    }
    case K::Key:
      r.kind = Record::Kind::Key;
      r.a = int(f.key);
      r.b = f.down ? 1 : 0;
      break;
    case K::TouchDown: r.kind = Record::Kind::TouchDown; break;
    case K::TouchMove: r.kind = Record::Kind::TouchMove; break;
    case K::TouchUp: r.kind = Record::Kind::TouchUp; break;
    case K::Axis:
      r.kind = Record::Kind::Axis;
      r.name = std::string(f.axis);
      r.x = f.value;
      break;
    case K::ReleaseAll: r.kind = Record::Kind::ReleaseAll; break;
    case K::Present:
      r.kind = Record::Kind::Present;
      r.a = f.down ? 1 : 0;
      break;
  }
  add(r);
}

void Recorder::loadStarting() {
  if (inFrame_ || stopped_) return;
  settle();  // the load changes what the held frame's check must see
  sync();
  loading_ = true;
}

void Recorder::loadDone() {
  if (!loading_) return;
  loading_ = false;
  Record r;
  r.kind = Record::Kind::LoadScene;
  r.name = world_.scenes().activeName();
  add(r);
  rebase();  // what the new scene did as it woke is the load's own doing
}

void Recorder::writing() {
  if (!outside()) return;
  settle();
  sync();
}

void Recorder::wrote(const WorldWrite& w) {
  if (!outside()) return;
  Record r;
  r.name = w.object.name;
  r.a = w.object.index;
  switch (w.kind) {
    case WorldWrite::Kind::SetField:
      r.kind = Record::Kind::SetField;
      r.text = w.what;
      r.value = w.value;
      break;
    case WorldWrite::Kind::SetActive:
      r.kind = Record::Kind::SetActive;
      r.b = w.on ? 1 : 0;
      break;
    case WorldWrite::Kind::SetTag:
      r.kind = Record::Kind::SetTag;
      r.text = w.what;
      break;
    case WorldWrite::Kind::Move:
      r.kind = Record::Kind::MoveObject;
      r.x = w.position.x;
      r.y = w.position.y;
      r.z = w.position.z;
      break;
    case WorldWrite::Kind::Call:
      r.kind = Record::Kind::Call;
      r.name = w.what;
      r.a = 0;
      r.text = w.value;
      break;
  }
  add(r);
  rebase();  // what the write did to the state record and the settings is its own doing
}

// ---------------------------------------------------------------- the end

void Recorder::finish() {
  if (finished_ || stopped_) {
    finished_ = true;
    return;
  }
  settle();
  sync();
  flush();
  if (stopped_) return;
  finished_ = true;
  emit(RecordWriter::endBlock({framesEmitted_, stateHash(world_), false}));
}

std::string Recorder::endBlock() {
  if (stopped_ || finished_) return {};
  settle();
  sync();
  flush();
  if (stopped_) return {};
  return RecordWriter::endBlock({framesEmitted_, stateHash(world_), false});
}

}  // namespace app::replay
