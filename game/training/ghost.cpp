#include "game/training/ghost.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/fields.hpp"
#include "game/play/game_controller.hpp"
#include "game/state/player_prefs.hpp"
#include "game/training/training_run.hpp"

namespace {

constexpr double kPoseTime = 1.0 / ghost_file::kRate;
constexpr double kEpsilon = 1e-6;

float yawOf(const ef::Quat& q) {
  ef::Vec3 f = q * ef::kForward;
  return std::atan2(f.x, f.z) * ef::kRad2Deg;
}

// The shortest turn from a to b, in degrees.
float turnBetween(float a, float b) {
  float d = std::fmod(b - a, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

GhostPose blend(const GhostPose& a, const GhostPose& b, float w) {
  GhostPose p;
  p.position = glm::mix(a.position, b.position, w);
  p.yaw = a.yaw + turnBetween(a.yaw, b.yaw) * w;
  p.state = w < 0.5f ? a.state : b.state;
  return p;
}

}  // namespace

uint8_t ghostState(const std::string& s) {
  if (s == "Run") return ghost_file::kRun;
  if (s == "Die") return ghost_file::kDown;
  return ghost_file::kIdle;
}

// ---------------------------------------------------------------- recording

void GhostRecorder::start() {
  removeStaleGhostTemps();
  if (TrainingRun* r = run.get()) runner_ = r->runner;
  if (ef::GameObject* p = runner_.get()) anim_ = p->getComponent<ef::Animator>();
  poses_.reserve(ghost_file::kMaxPoses);
}

GhostPose GhostRecorder::poseNow() const {
  GhostPose p;
  ef::GameObject* r = runner_.get();
  if (!r) return p;
  ef::Transform& t = r->transform();
  ef::Transform* o = origin ? &origin->transform() : nullptr;
  p.position = o ? o->inverseTransformPoint(t.position()) : t.position();
  p.yaw = yawOf(o ? glm::inverse(o->rotation()) * t.rotation() : t.rotation());
  if (ef::Animator* a = anim_.get()) p.state = ghostState(a->currentState());
  return p;
}

void GhostRecorder::afterMotion() {
  TrainingRun* r = run.get();
  if (done_ || !r || !r->countdownStarted()) return;
  double at = world().time().time() - r->startedAt();
  GhostPose now = poseNow();
  if (!recording_) {
    recording_ = true;
    last_ = now;
    lastAt_ = 0;
  }
  // One pose every 60th of a second of game time, whatever the frames (blended between them
  // when a frame is longer).
  while (poses_.size() < ghost_file::kMaxPoses) {
    double due = double(poses_.size()) * kPoseTime;
    if (due > at + kEpsilon) break;
    double span = at - lastAt_;
    float w = span > kEpsilon ? float((due - lastAt_) / span) : 1.0f;
    poses_.push_back(blend(last_, now, std::clamp(w, 0.0f, 1.0f)));
  }
  last_ = now;
  lastAt_ = at;
  if (r->decided() || poses_.size() >= ghost_file::kMaxPoses) done_ = true;
}

bool GhostRecorder::save(int level, int32_t timeMs) {
  if (poses_.empty()) return false;
  GhostRun g;
  g.level = level;
  g.timeMs = timeMs;
  g.poses = poses_;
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
  place(0);
}

void Ghost::place(double seconds) {
  if (ghost_.poses.empty()) return;
  double k = std::max(0.0, seconds) / kPoseTime;
  size_t last = ghost_.poses.size() - 1;
  size_t i = size_t(std::min(std::floor(k + kEpsilon), double(last)));
  float w = i < last ? float(std::clamp(k - double(i), 0.0, 1.0)) : 0.0f;
  if (w < 1e-4f) w = 0;
  GhostPose p = w > 0 ? blend(ghost_.poses[i], ghost_.poses[i + 1], w) : ghost_.poses[i];
  shown_ = int32_t(i);
  ef::Transform* o = origin ? &origin->transform() : nullptr;
  ef::Quat facing = ef::angleAxis(p.yaw, ef::kUp);
  transform().setPosition(o ? o->transformPoint(p.position) : p.position);
  transform().setRotation(o ? o->rotation() * facing : facing);
  if (p.state != state_ && anim_) {
    state_ = p.state;
    anim_->setBool("Moving", p.state == ghost_file::kRun);
    anim_->setBool("Dead", p.state == ghost_file::kDown);
  }
  if (i == last) done_ = true;
}

void Ghost::afterMotion() {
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
