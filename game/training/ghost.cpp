/*
 * Samples the runner's path into evenly spaced poses, and plays a stored path back on the ghost's
 * own transform. Both components work in afterMotion() and measure time from the same TrainingRun
 * start, so pose k means k/60 of a second in either. The recorder holds world poses until save()
 * turns them into the frame of origin. Playback makes the reverse turn once in start(), after
 * which place() only looks up and blends.
 */
#include "game/training/ghost.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "game/play/game_controller.hpp"
#include "game/state/player_prefs.hpp"
#include "game/training/ghost_store.hpp"
#include "game/training/training_run.hpp"

namespace {

constexpr double kPoseTime = 1.0 / ghost_file::kRate;
constexpr double kEpsilon = 1e-6;

float yawOf(const ef::Quat& q) {
  // Turning the forward axis and measuring its heading in the ground plane drops pitch and roll;
  // +z gives 0 and +x gives 90.
  ef::Vec3 f = q * ef::kForward;
  return std::atan2(f.x, f.z) * ef::kRad2Deg;
}

}  // namespace

uint8_t ghostState(const std::string& s) {
  if (s == "Run") return ghost_file::kRun;
  if (s == "Die") return ghost_file::kDown;
  // Every other state name counts as idle, so a new animator state is stored this way until it
  // gets a case here.
  return ghost_file::kIdle;
}

// ---------------------------------------------------------------- recording

void GhostRecorder::start() {
  removeStaleGhostTemps();
  if (TrainingRun* r = run.get()) runner_ = r->runner;
  if (ef::GameObject* p = runner_.get()) anim_ = p->getComponent<ef::Animator>();
  // The start marker stands still: its frame is read once.
  if (origin) {
    toCourse_ = glm::inverse(origin->transform().rotation());
    originAt_ = origin->transform().position();
  }
  // Room for the longest recording, so that the pushes during the run never reallocate.
  poses_.reserve(ghost_file::kMaxPoses);
}

GhostRecorder::Raw GhostRecorder::poseNow() const {
  Raw p;
  ef::GameObject* r = runner_.get();
  // Without a runner the default pose goes back: world zero, unturned and idle.
  if (!r) return p;
  ef::Transform& t = r->transform();
  p.position = t.position();
  p.rotation = t.rotation();
  if (ef::Animator* a = anim_.get()) p.state = ghostState(a->currentState());
  return p;
}

// Position and rotation blend by w, but a state cannot be mixed, so it switches from a to b at the
// halfway point.
GhostRecorder::Raw GhostRecorder::blend(const Raw& a, const Raw& b, float w) {
  return {glm::mix(a.position, b.position, w), glm::normalize(glm::slerp(a.rotation, b.rotation, w)),
          w < 0.5f ? a.state : b.state};
}

void GhostRecorder::afterMotion() {
  TrainingRun* r = run.get();
  // done_ is never set back, so one component records one run.
  if (done_ || !r || !r->countdownStarted()) return;
  double at = world().time().time() - r->startedAt();
  Raw now = poseNow();
  // The first frame has no earlier pose, so its own pose also stands for time 0; poses due before
  // it blend between two equal ends.
  if (!recording_) {
    recording_ = true;
    last_ = now;
    lastAt_ = 0;
  }
  // One pose every 60th of a second of game time, whatever the frames (blended between the
  // frames' poses when a frame is longer).
  while (poses_.size() < ghost_file::kMaxPoses) {
    // The due time comes from the pose count rather than a running sum, so rounding does not build
    // up. With 7 poses kept and a frame from 0.100 to 0.140 s, the poses due at 0.1167 and 0.1333
    // are blended with weights of about 0.42 and 0.83, and the one due at 0.15 waits for the next
    // frame.
    double due = double(poses_.size()) * kPoseTime;
    if (due > at + kEpsilon) break;
    double span = at - lastAt_;
    // A pose due right at this frame needs no blend, and a frame of no length must not reach the
    // division below.
    if (due >= at - kEpsilon || span <= kEpsilon)
      poses_.push_back(now);
    else
      poses_.push_back(blend(last_, now, std::clamp(float((due - lastAt_) / span), 0.0f, 1.0f)));
  }
  last_ = now;
  lastAt_ = at;
  // Tested after the loop, so the deciding frame still adds the poses due up to it.
  if (r->decided() || poses_.size() >= ghost_file::kMaxPoses) done_ = true;
}

bool GhostRecorder::save(int level, int32_t timeMs) {
  if (poses_.empty()) return false;
  // Kept as the frames gave them; seen from the start marker only now.
  GhostRun g;
  g.level = level;
  g.timeMs = timeMs;
  g.poses.reserve(poses_.size());
  for (const Raw& r : poses_) {
    GhostPose p;
    // The offset is removed before turning, the exact reverse of Ghost::start(), which turns first
    // and then adds the marker's position.
    p.position = toCourse_ * (r.position - originAt_);
    p.yaw = yawOf(toCourse_ * r.rotation);
    p.state = r.state;
    g.poses.push_back(p);
  }
  return saveGhost(g);
}

const ef::FieldTable* GhostRecorder::fields() const {
  static const ef::FieldTable table =
      ef::FieldTable::of<GhostRecorder>()
          .add("run", &GhostRecorder::run)
          .add("origin", &GhostRecorder::origin)
          .add("recording", &GhostRecorder::recording_)
          .add("done", &GhostRecorder::done_)
          .add("poses", [](const GhostRecorder& g) { return int32_t(g.poses_.size()); });
  return &table;
}

// ---------------------------------------------------------------- playing

void Ghost::start() {
  int level = Game_Controller::levelToPlay();
  std::optional<GhostRun> g = _PlayerPrefs::GetGhostOn() != 0 ? loadGhost(level) : std::nullopt;
  if (!g) {
    gameObject().setActive(false);
    return;
  }
  ghost_ = std::move(*g);
  poseCount_ = int32_t(ghost_.poses.size());
  anim_ = getComponent<ef::Animator>();
  // Every pose in the world once, so a frame only looks its pose up.
  ef::Quat fromCourse{1, 0, 0, 0};
  ef::Vec3 originAt{0};
  // Without a marker the stored poses are taken as world poses, which matches the recorder's
  // defaults when it has none either.
  if (origin) {
    fromCourse = origin->transform().rotation();
    originAt = origin->transform().position();
  }
  placed_.reserve(ghost_.poses.size());
  for (const GhostPose& p : ghost_.poses)
    placed_.push_back({originAt + fromCourse * p.position, fromCourse * ef::angleAxis(p.yaw, ef::kUp)});
  place(0);
}

// Turns seconds into a fractional pose index: 0.0275 s gives k = 1.65, so the figure stands 65% of
// the way from pose 1 to pose 2 and already shows the state of pose 2.
void Ghost::place(double seconds) {
  if (placed_.empty()) return;
  double k = std::max(0.0, seconds) / kPoseTime;
  size_t last = placed_.size() - 1;
  // The small allowance stops a time meant to fall on a pose from rounding down to the one before
  // it. Times past the end hold the last pose.
  size_t i = size_t(std::min(std::floor(k + kEpsilon), double(last)));
  // A weight of 0 at the last pose keeps every i + 1 below inside the arrays. The clamp also
  // catches k lying just under i because of that allowance.
  float w = i < last ? float(std::clamp(k - double(i), 0.0, 1.0)) : 0.0f;
  shown_ = int32_t(i);
  const Placed& a = placed_[i];
  if (w > 1e-4f) {
    // Between two poses (frames that are not a 60th of a second long).
    const Placed& b = placed_[i + 1];
    transform().setPositionAndRotation(glm::mix(a.position, b.position, w),
                                       glm::normalize(glm::slerp(a.rotation, b.rotation, w)));
  } else {
    transform().setPositionAndRotation(a.position, a.rotation);
  }
  const GhostPose& p = ghost_.poses[w < 0.5f ? i : i + 1];
  // The flags are sent only on a change. state_ starts at 255, which no decoded pose can have, so
  // the first placement with an animator sends both.
  if (p.state != state_ && anim_) {
    state_ = p.state;
    anim_->setBool("Moving", p.state == ghost_file::kRun);
    anim_->setBool("Dead", p.state == ghost_file::kDown);
  }
  // From here afterMotion() stops placing the figure, though it still watches the setting.
  if (i == last) done_ = true;
}

void Ghost::afterMotion() {
  // Switched off in the settings mid-run: gone at once (switched on, it runs from the next start).
  if (_PlayerPrefs::GetGhostOn() == 0) {
    gameObject().setActive(false);
    return;
  }
  TrainingRun* r = run.get();
  if (done_ || !r || !r->countdownStarted()) return;
  place(world().time().time() - r->startedAt());
}

const ef::FieldTable* Ghost::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<Ghost>()
                                          .add("run", &Ghost::run)
                                          .add("origin", &Ghost::origin)
                                          .add("poses", &Ghost::poseCount_)
                                          .add("pose", &Ghost::shown_)
                                          .add("timeMs", [](const Ghost& g) { return g.ghost_.timeMs; });
  return &table;
}
