/*
 * Runs tweens as records in a reusable pool, reached through handles that hold a slot and a
 * generation. A new record waits out its delay, begin captures its start value and leg length,
 * step turns time into eased progress, applyAt writes the value, and finish sets the end and runs
 * the completion action. Ended records keep their place until compact frees them after the pass.
 * Getters, setters and completion actions are user code that may create tweens and so move the
 * records, which is why records are looked up again after such calls.
 */
#include "engine/tween/tween.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/math/math.hpp"

namespace ef {

namespace {
// Same slack as the world's waits: 60 frames of 1/60 s make one second.
constexpr double kTimeEpsilon = 1e-6;
// Distances below this count as zero (a tween with nowhere to go).
constexpr float kTinyDistance = 1e-6f;

// Free slots await reuse and Waiting covers the delay. Holding tweens still count as active but
// are no longer stepped. Ended ones wait for compact and are already invisible to handles.
enum class Phase : uint8_t { Free, Waiting, Running, Holding, Ended };
}  // namespace

// The Rotate kinds blend quaternions along the shortest way, while the Spin kinds run a plain
// angle and can make many full turns. Value goes through a getter and a setter.
enum class Tweens::Kind : uint8_t { Move, LocalMove, Rotate, LocalRotate, Spin, LocalSpin, Scale, Value };

struct Tweens::Record {
  // Raised when the slot is freed, so handles to an earlier tween in it stop matching.
  uint32_t gen = 1;
  Phase phase = Phase::Free;
  Kind kind = Kind::Value;
  AxisMask mask = kAxesAll;  // tweened components (bits x, y, z, w)
  Ease ease = kDefaultEase;
  LoopType loopType = LoopType::Restart;
  bool speedBased = false;
  bool relative = false;
  bool hasFrom = false;
  bool realTime = false;
  bool hasOwner = false;
  int loops = 1;  // legs; negative: endless
  int64_t legsDone = 0;
  float delay = 0;
  float durationArg = 0;  // seconds, or units per second when speed-based
  double waited = 0;
  double legTime = 0;
  // Seconds for one leg, worked out in begin; infinite when the speed can never cover the
  // distance.
  double duration = 0;

  Vec4 target{0};  // as given: absolute, or an offset when relative
  Vec4 fromValue{0};
  Vec4 start{0}, end{0};

  // Rotations: the two ends with the shortest-way sign fixed, and the slerp constants.
  Quat q0{1, 0, 0, 0}, q1{1, 0, 0, 0};
  float theta = 0, invSinTheta = 0;
  // Spins: numeric angles in double so a 150000-degree run keeps its precision; the Euler
  // angles the tween started at (the other two axes stay at these).
  double spinStart = 0, spinEnd = 0;
  Vec3 spinEuler{0};
  uint8_t axis = 0;

  Ref<Object> owner;
  std::function<Vec4()> get;
  std::function<void(const Vec4&)> set;
  std::function<void()> onComplete;

  // The cast holds because transform kinds are created with a GameObject as owner. The result is
  // null once that object is gone, so ownerGone() is checked before it is used.
  GameObject* object() const { return static_cast<GameObject*>(owner.get()); }
  // A tween made without an owner never counts as orphaned.
  bool ownerGone() const { return hasOwner && !owner; }
  bool isTransformKind() const { return kind != Kind::Value; }
};

// ---------------------------------------------------------------- handle

Tween& Tween::ease(Ease e) {
  // Read at each step, so a change while running takes effect at once and may make the value jump.
  if (auto* r = owner_ ? owner_->find(slot_, gen_) : nullptr) r->ease = e;
  return *this;
}

Tween& Tween::delay(float seconds) {
  // Only a waiting tween looks at its delay, so setting it after the start changes nothing.
  if (auto* r = owner_ ? owner_->find(slot_, gen_) : nullptr) r->delay = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::loops(int count, LoopType type) {
  if (auto* r = owner_ ? owner_->find(slot_, gen_) : nullptr) {
    // Negative counts all become -1, for endless, and 0 is raised to one leg.
    r->loops = count < 0 ? -1 : std::max(1, count);
    r->loopType = type;
  }
  return *this;
}

Tween& Tween::speedBased(bool on) {
  // Read once in begin, as is relative, so it must be set before the tween starts.
  if (auto* r = owner_ ? owner_->find(slot_, gen_) : nullptr) r->speedBased = on;
  return *this;
}

Tween& Tween::relative(bool on) {
  if (auto* r = owner_ ? owner_->find(slot_, gen_) : nullptr) r->relative = on;
  return *this;
}

Tween& Tween::from(const Vec4& v) {
  auto* r = owner_ ? owner_->find(slot_, gen_) : nullptr;
  // Once running, the start value has been captured, so a late call is ignored.
  if (!r || r->phase != Phase::Waiting) return *this;
  r->hasFrom = true;
  r->fromValue = v;
  // Shown at once, so a delayed "from" tween does not first flash its current value.
  owner_->applyRaw(slot_, v);
  return *this;
}
Tween& Tween::from(float v) { return from(Vec4(v, 0, 0, 0)); }
Tween& Tween::from(const Vec2& v) { return from(Vec4(v, 0, 0)); }
Tween& Tween::from(const Vec3& v) { return from(Vec4(v, 0)); }

Tween& Tween::realTime(bool on) {
  if (auto* r = owner_ ? owner_->find(slot_, gen_) : nullptr) r->realTime = on;
  return *this;
}

Tween& Tween::onComplete(std::function<void()> fn) {
  if (auto* r = owner_ ? owner_->find(slot_, gen_) : nullptr) r->onComplete = std::move(fn);
  return *this;
}

void Tween::kill(bool complete) {
  if (owner_ && owner_->find(slot_, gen_)) owner_->killSlot(slot_, complete);
}

bool Tween::active() const { return owner_ && owner_->find(slot_, gen_); }

bool Tween::started() const {
  const auto* r = owner_ ? owner_->find(slot_, gen_) : nullptr;
  // Also true for a holding tween, which has been through begin.
  return r && r->phase != Phase::Waiting;
}

float Tween::duration() const {
  const auto* r = owner_ ? owner_->find(slot_, gen_) : nullptr;
  if (!r) return -1;
  // A speed-based length depends on the start value, which is not known before begin.
  if (r->phase == Phase::Waiting) return r->speedBased ? -1.0f : r->durationArg;
  return std::isfinite(r->duration) ? float(r->duration) : -1.0f;
}

// ---------------------------------------------------------------- subsystem

Tweens::Tweens() = default;
// Defaulted here, where Record is a complete type, because destroying the pool needs its
// definition.
Tweens::~Tweens() = default;

Tweens::Record* Tweens::find(uint32_t slot, uint32_t gen) {
  if (slot >= slots_.size()) return nullptr;
  Record& r = slots_[slot];
  // Ended already counts as gone, so inside its own completion action a tween is no longer active.
  if (r.gen != gen || r.phase == Phase::Free || r.phase == Phase::Ended || r.ownerGone()) return nullptr;
  return &r;
}

const Tweens::Record* Tweens::find(uint32_t slot, uint32_t gen) const {
  return const_cast<Tweens*>(this)->find(slot, gen);
}

Tween Tweens::create(Kind kind, Object* owner, const Vec4& target, float duration, AxisMask mask) {
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = uint32_t(slots_.size());
    slots_.emplace_back();
  }
  Record& r = slots_[slot];
  // The generation must survive the reset below; back at its default, it could match old handles
  // to this slot.
  uint32_t gen = r.gen;
  r = Record{};
  r.gen = gen;
  r.phase = Phase::Waiting;
  r.kind = kind;
  r.mask = mask;
  r.target = target;
  r.durationArg = duration;
  r.hasOwner = owner != nullptr;
  r.owner.reset(owner);
  // Stepped in order of creation, so of two tweens on the same property the newer one writes last
  // and wins.
  active_.push_back(slot);
  return Tween(this, slot, gen);
}

Tween Tweens::move(Transform& t, const Vec3& target, float duration, AxisMask axes) {
  return create(Kind::Move, &t.gameObject(), Vec4(target, 0), duration, AxisMask(axes & kAxesAll));
}

Tween Tweens::localMove(Transform& t, const Vec3& target, float duration, AxisMask axes) {
  return create(Kind::LocalMove, &t.gameObject(), Vec4(target, 0), duration, AxisMask(axes & kAxesAll));
}

Tween Tweens::rotate(Transform& t, const Vec3& euler, float duration) {
  return create(Kind::Rotate, &t.gameObject(), Vec4(euler, 0), duration, kAxesAll);
}

Tween Tweens::localRotate(Transform& t, const Vec3& euler, float duration) {
  return create(Kind::LocalRotate, &t.gameObject(), Vec4(euler, 0), duration, kAxesAll);
}

Tween Tweens::spin(Transform& t, Axis axis, float targetDegrees, float duration) {
  // The angle travels in x whatever the axis, hence kAxisX as the mask; the real axis is stored
  // separately as an index into the Euler angles.
  Tween h = create(Kind::Spin, &t.gameObject(), Vec4(targetDegrees, 0, 0, 0), duration, kAxisX);
  slots_[h.slot_].axis = uint8_t(axis);
  return h;
}

Tween Tweens::localSpin(Transform& t, Axis axis, float targetDegrees, float duration) {
  Tween h = create(Kind::LocalSpin, &t.gameObject(), Vec4(targetDegrees, 0, 0, 0), duration, kAxisX);
  slots_[h.slot_].axis = uint8_t(axis);
  return h;
}

Tween Tweens::scale(Transform& t, const Vec3& target, float duration, AxisMask axes) {
  return create(Kind::Scale, &t.gameObject(), Vec4(target, 0), duration, AxisMask(axes & kAxesAll));
}

Tween Tweens::floatTween(Object* owner, FloatGet get, FloatSet set, float target, float duration) {
  Tween h = create(Kind::Value, owner, Vec4(target, 0, 0, 0), duration, 1);
  Record& r = slots_[h.slot_];
  // Values of any width travel as a Vec4 with unused components at zero, so the rest of the code
  // has one path. A missing getter reads as zero and a missing setter is skipped.
  r.get = [g = std::move(get)] { return Vec4(g ? g() : 0.0f, 0, 0, 0); };
  r.set = [s = std::move(set)](const Vec4& v) {
    if (s) s(v.x);
  };
  return h;
}

Tween Tweens::vec2Tween(Object* owner, std::function<Vec2()> get, std::function<void(const Vec2&)> set,
                        const Vec2& target, float duration) {
  // Mask 3 sets bits 0 and 1, for x and y; the three-component version uses 7 and the
  // four-component one 15.
  Tween h = create(Kind::Value, owner, Vec4(target, 0, 0), duration, 3);
  Record& r = slots_[h.slot_];
  r.get = [g = std::move(get)] { return Vec4(g ? g() : Vec2(0), 0, 0); };
  r.set = [s = std::move(set)](const Vec4& v) {
    if (s) s(Vec2(v));
  };
  return h;
}

Tween Tweens::vec3Tween(Object* owner, std::function<Vec3()> get, std::function<void(const Vec3&)> set,
                        const Vec3& target, float duration) {
  Tween h = create(Kind::Value, owner, Vec4(target, 0), duration, 7);
  Record& r = slots_[h.slot_];
  r.get = [g = std::move(get)] { return Vec4(g ? g() : Vec3(0), 0); };
  r.set = [s = std::move(set)](const Vec4& v) {
    if (s) s(Vec3(v));
  };
  return h;
}

Tween Tweens::vec4Tween(Object* owner, std::function<Vec4()> get, std::function<void(const Vec4&)> set,
                        const Vec4& target, float duration) {
  Tween h = create(Kind::Value, owner, target, duration, 15);
  Record& r = slots_[h.slot_];
  r.get = [g = std::move(get)] { return g ? g() : Vec4(0); };
  r.set = [s = std::move(set)](const Vec4& v) {
    if (s) s(v);
  };
  return h;
}

// ---------------------------------------------------------------- reading and writing values

Vec4 Tweens::readCurrent(uint32_t slot) {
  Record& r = slots_[slot];
  if (r.kind == Kind::Value) {
    auto get = r.get;  // user code may make tweens and move the records
    return get ? get() : Vec4(0);
  }
  // Callers make sure that the owner is alive before they come here.
  Transform& t = r.object()->transform();
  switch (r.kind) {
    case Kind::Move: return Vec4(t.position(), 0);
    case Kind::LocalMove: return Vec4(t.localPosition(), 0);
    case Kind::Scale: return Vec4(t.localScale(), 0);
    case Kind::Rotate: return Vec4(t.eulerAngles(), 0);
    case Kind::LocalRotate: return Vec4(t.localEuler(), 0);
    // Returns the three angles, not just the spinning one, because begin also keeps the other two.
    case Kind::Spin: return Vec4(t.eulerAngles(), 0);
    case Kind::LocalSpin: return Vec4(t.localEuler(), 0);
    case Kind::Value: break;
  }
  return Vec4(0);
}

namespace {

// Axes outside the mask keep the current value, read again at each write, so other code may move
// them while the tween runs.
Vec3 mergeAxes(Vec3 current, const Vec3& v, AxisMask mask) {
  if (mask & kAxisX) current.x = v.x;
  if (mask & kAxisY) current.y = v.y;
  if (mask & kAxisZ) current.z = v.z;
  return current;
}

float wrapDegrees(double a) {
  // Reduced in double before narrowing, so large angles keep their fraction: 150000 becomes 240,
  // and -90 becomes 270.
  double r = std::fmod(a, 360.0);
  if (r < 0) r += 360.0;
  return float(r);
}

}  // namespace

// Sets the tweened value to v (a position, scale, Euler angles, a spin angle in x, or the
// getter/setter value) without any easing: used for "from" values.
void Tweens::applyRaw(uint32_t slot, const Vec4& v) {
  Record& r = slots_[slot];
  if (r.ownerGone()) return;
  if (r.kind == Kind::Value) {
    // Copied first, because the setter may create tweens and move the record that holds it.
    auto set = r.set;
    if (set) set(v);
    return;
  }
  Transform& t = r.object()->transform();
  Vec3 v3(v);
  switch (r.kind) {
    case Kind::Move: t.setPosition(r.mask == kAxesAll ? v3 : mergeAxes(t.position(), v3, r.mask)); break;
    case Kind::LocalMove: t.setLocalPosition(r.mask == kAxesAll ? v3 : mergeAxes(t.localPosition(), v3, r.mask)); break;
    case Kind::Scale: t.setLocalScale(r.mask == kAxesAll ? v3 : mergeAxes(t.localScale(), v3, r.mask)); break;
    case Kind::Rotate: t.setEulerAngles(v3); break;
    case Kind::LocalRotate: t.setLocalEulerAngles(v3); break;
    case Kind::Spin:
    case Kind::LocalSpin: {
      bool local = r.kind == Kind::LocalSpin;
      Vec3 e = local ? t.localEuler() : t.eulerAngles();
      e[r.axis] = wrapDegrees(v.x);
      if (local)
        t.setLocalEulerAngles(e);
      else
        t.setEulerAngles(e);
      break;
    }
    case Kind::Value: break;
  }
}

// Sets the value at eased progress e of a forward leg (0: start, 1: end; may leave [0, 1]).
void Tweens::applyAt(uint32_t slot, float e) {
  Record& r = slots_[slot];
  switch (r.kind) {
    case Kind::Rotate:
    case Kind::LocalRotate: {
      Quat q;
      if (e == 0.0f || e == 1.0f) {
        q = e == 0.0f ? r.q0 : r.q1;  // exact ends
      } else if (r.invSinTheta == 0) {
        q = glm::normalize(r.q0 * (1.0f - e) + r.q1 * e);
      } else {
        // Slerp weights: with theta at 60 degrees and e at 0.5, both are about 0.58. Progress
        // outside 0 to 1 carries on along the same arc.
        float a = std::sin((1.0f - e) * r.theta) * r.invSinTheta;
        float b = std::sin(e * r.theta) * r.invSinTheta;
        q = glm::normalize(r.q0 * a + r.q1 * b);
      }
      Transform& t = r.object()->transform();
      if (r.kind == Kind::Rotate)
        t.setRotation(q);
      else
        t.setLocalRotation(q);
      return;
    }
    case Kind::Spin:
    case Kind::LocalSpin: {
      // Starts from the angles captured in begin, so the other two axes are rewritten at each step
      // and changes made to them meanwhile are lost.
      Vec3 euler = r.spinEuler;
      double a = e == 1.0f ? r.spinEnd : r.spinStart + (r.spinEnd - r.spinStart) * double(e);
      euler[r.axis] = wrapDegrees(a);
      Transform& t = r.object()->transform();
      if (r.kind == Kind::LocalSpin)
        t.setLocalEulerAngles(euler);
      else
        t.setEulerAngles(euler);
      return;
    }
    case Kind::Move:
    case Kind::LocalMove:
    case Kind::Scale: {
      // At 1 the end is taken as it stands, since start plus difference can miss it by a rounding
      // error.
      Vec3 v = e == 1.0f ? Vec3(r.end) : Vec3(r.start) + (Vec3(r.end) - Vec3(r.start)) * e;
      Transform& t = r.object()->transform();
      if (r.kind == Kind::Move)
        t.setPosition(r.mask == kAxesAll ? v : mergeAxes(t.position(), v, r.mask));
      else if (r.kind == Kind::LocalMove)
        t.setLocalPosition(r.mask == kAxesAll ? v : mergeAxes(t.localPosition(), v, r.mask));
      else
        t.setLocalScale(r.mask == kAxesAll ? v : mergeAxes(t.localScale(), v, r.mask));
      return;
    }
    case Kind::Value: {
      Vec4 v = e == 1.0f ? r.end : r.start + (r.end - r.start) * e;
      auto set = r.set;  // user code may make tweens and move the records
      if (set) set(v);
      return;
    }
  }
}

// ---------------------------------------------------------------- running

// Captures the start value and works out the leg length. False when the tween ended or holds.
bool Tweens::begin(uint32_t slot) {
  Vec4 current = readCurrent(slot);
  Record* r = &slots_[slot];
  // The getter may have killed this tween or destroyed its owner, so both are checked again before
  // anything is captured.
  if (r->phase != Phase::Waiting || r->ownerGone()) return false;
  r->phase = Phase::Running;
  r->legTime = 0;
  r->legsDone = 0;

  float distance = 0;
  switch (r->kind) {
    case Kind::Rotate:
    case Kind::LocalRotate: {
      Vec3 startEuler = r->hasFrom ? Vec3(r->fromValue) : Vec3(current);
      // A relative rotation adds Euler angles to the start's angles; it does not compose two
      // rotations.
      Vec3 endEuler = r->relative ? startEuler + Vec3(r->target) : Vec3(r->target);
      Transform& t = r->object()->transform();
      // Without a "from" the start is the exact current rotation, not its Euler read-back.
      r->q0 = r->hasFrom ? eulerToQuat(startEuler) : (r->kind == Kind::Rotate ? t.rotation() : t.localRotation());
      r->q1 = eulerToQuat(endEuler);
      float c = glm::dot(r->q0, r->q1);
      if (c < 0) {  // the other sign of the same rotation is the shorter way round
        r->q1 = -r->q1;
        c = -c;
      }
      // Rounding can push the dot product just above 1, where acos gives NaN.
      c = std::min(c, 1.0f);
      r->theta = std::acos(c);
      float s = std::sin(r->theta);
      r->invSinTheta = s > 1e-4f ? 1.0f / s : 0.0f;
      // The angle between quaternions is half the turn: 90 degrees gives a theta of 45 and a
      // distance of 90, which takes 0.5 s at a speed of 180.
      distance = 2.0f * r->theta * kRad2Deg;
      break;
    }
    case Kind::Spin:
    case Kind::LocalSpin: {
      r->spinEuler = Vec3(current);
      r->spinStart = r->hasFrom ? double(r->fromValue.x) : double(current[r->axis]);
      // No wrapping here: a relative 720 from 30 ends at 750 and covers two full turns.
      r->spinEnd = r->relative ? r->spinStart + double(r->target.x) : double(r->target.x);
      distance = float(std::abs(r->spinEnd - r->spinStart));
      break;
    }
    default: {
      Vec4 start = r->hasFrom ? r->fromValue : current;
      Vec4 end = r->relative ? start + r->target : r->target;
      Vec4 d(0);
      // Components outside the mask end where they start and add nothing to the distance. Moving
      // only x from the origin toward (3, 4, 0) covers 3, not 5.
      for (int i = 0; i < 4; ++i) {
        if (r->mask & (1 << i))
          d[i] = end[i] - start[i];
        else
          end[i] = start[i];
      }
      r->start = start;
      r->end = end;
      distance = glm::length(d);
      break;
    }
  }

  if (!r->speedBased) {
    r->duration = std::max(0.0f, r->durationArg);
  } else if (distance <= kTinyDistance) {
    r->duration = 0;
  } else if (r->durationArg > 0) {
    r->duration = double(distance) / double(r->durationArg);
  } else {
    log::warn("TWEEN", "speed ", r->durationArg, " cannot cover a distance of ", distance,
              "; the tween holds its start value");
    // Infinity makes Tween::duration() report -1. From here only a kill or the loss of the owner
    // ends the tween.
    r->duration = std::numeric_limits<double>::infinity();
    r->phase = Phase::Holding;
    return false;
  }

  // Also keeps step from dividing by a zero duration.
  if (r->duration <= kTimeEpsilon) {
    if (r->loops < 0) {
      // Nowhere to go, forever: take the end value once and then cost nothing.
      r->phase = Phase::Holding;
      // The phase is set before this call because a setter may move the records and leave r
      // dangling.
      applyAt(slot, 1.0f);
    } else {
      // A finite tween without length completes at once, whatever its loop count.
      finish(slot);
    }
    return false;
  }
  return true;
}

void Tweens::step(uint32_t slot, double dt) {
  Record* r = &slots_[slot];
  if (r->phase == Phase::Waiting) {
    r->waited += dt;
    if (r->waited + kTimeEpsilon < double(r->delay)) return;
    // Time beyond the delay goes to the first leg: with a delay of 0.5 and 0.6 waited, the tween
    // starts 0.1 s in. The slack above can make the difference slightly negative, hence the floor.
    dt = std::max(0.0, r->waited - double(r->delay));
    // False means that the tween has finished, holds or was ended by its getter; none of these has
    // a leg to advance.
    if (!begin(slot)) return;
    r = &slots_[slot];
  }
  if (r->phase != Phase::Running) return;

  r->legTime += dt;
  if (r->legTime + kTimeEpsilon >= r->duration) {
    // One frame may cover several short legs.
    double legs = std::floor((r->legTime + kTimeEpsilon) / r->duration);
    r->legsDone += int64_t(legs);
    r->legTime = std::max(0.0, r->legTime - legs * r->duration);
    if (r->loops >= 0 && r->legsDone >= r->loops) {
      finish(slot);
      return;
    }
    if (r->loops < 0 && r->legsDone > (int64_t(1) << 40)) r->legsDone &= 1;  // keep the parity only
  }
  float u = float(r->legTime / r->duration);
  // Odd legs run from end to start. Feeding 1 - u to the curve retraces the forward leg exactly,
  // so an ease-in outward becomes its mirror image on the way back.
  bool backward = r->loopType == LoopType::PingPong && (r->legsDone & 1);
  applyAt(slot, evaluateEase(r->ease, backward ? 1.0f - u : u));
}

void Tweens::finish(uint32_t slot) {
  Record& r = slots_[slot];
  // Ended first, so that a kill from the completion action (or a nested one) skips this tween.
  r.phase = Phase::Ended;
  anyEnded_ = true;
  if (r.ownerGone()) return;
  // An even number of ping-pong legs ends at the start value: 2 legs end at 0, 3 at 1. An endless
  // tween that is completed by a kill goes to 1.
  bool endsBackward = r.loopType == LoopType::PingPong && r.loops > 0 && r.loops % 2 == 0;
  applyAt(slot, endsBackward ? 0.0f : 1.0f);
  // The setter in applyAt may have moved the records, so the earlier reference is not used again.
  Record& again = slots_[slot];
  // An endless tween never runs its completion action, even when killed with complete set.
  if (again.loops < 0 || !again.onComplete) return;
  // Moved to a local so that the function stays alive while it runs, even if it creates tweens and
  // moves the records.
  auto fn = std::move(again.onComplete);
  again.onComplete = nullptr;
  fn();
}

void Tweens::killSlot(uint32_t slot, bool complete) {
  Record* r = &slots_[slot];
  if (r->phase == Phase::Free || r->phase == Phase::Ended) return;
  // A plain kill leaves the value where it is and runs no completion action.
  if (!complete || r->ownerGone()) {
    r->phase = Phase::Ended;
    anyEnded_ = true;
    return;
  }
  if (r->phase == Phase::Waiting) {
    // A tween still waiting has no start or end yet, so begin must capture them before finish can
    // apply the end. Any remaining delay is skipped.
    if (!begin(slot)) {
      // Either already completed (a zero-length tween) or holding; a holding one ends here.
      r = &slots_[slot];
      if (r->phase == Phase::Holding) finish(slot);
      return;
    }
  }
  finish(slot);
}

int Tweens::killTweensOf(const Object& obj, bool complete) {
  int n = 0;
  size_t count = active_.size();  // tweens made by completion actions below are not ours to kill
  // Walks by index because completion actions may append to active_. Ended entries stay in place
  // until the next advance compacts the list, so the first count positions keep their meaning.
  for (size_t i = 0; i < count; ++i) {
    uint32_t slot = active_[i];
    Record& r = slots_[slot];
    if (r.phase == Phase::Ended || !r.hasOwner || r.owner.get() != &obj) continue;
    ++n;
    killSlot(slot, complete);
  }
  return n;
}

int Tweens::killTweensOf(const Transform& t, bool complete) { return killTweensOf(t.gameObject(), complete); }

void Tweens::killAll(bool complete) {
  size_t count = active_.size();
  for (size_t i = 0; i < count; ++i) killSlot(active_[i], complete);
}

int Tweens::count() const {
  int n = 0;
  for (uint32_t slot : active_) {
    const Record& r = slots_[slot];
    // Waiting and holding tweens are counted too.
    if (r.phase != Phase::Ended && !r.ownerGone()) ++n;
  }
  return n;
}

int Tweens::countOf(const Object& obj) const {
  int n = 0;
  for (uint32_t slot : active_) {
    const Record& r = slots_[slot];
    if (r.phase != Phase::Ended && r.hasOwner && r.owner.get() == &obj) ++n;
  }
  return n;
}

void Tweens::advance(float gameDelta, float realDelta) {
  // Tweens made during this pass (completion actions, setters) join from the next one.
  size_t n = active_.size();
  for (size_t i = 0; i < n; ++i) {
    uint32_t slot = active_[i];
    Record& r = slots_[slot];
    if (r.phase == Phase::Ended || r.phase == Phase::Holding) {
      // A holding tween is not stepped, so this is where the loss of its owner gets noticed.
      if (r.ownerGone()) {
        r.phase = Phase::Ended;
        anyEnded_ = true;
      }
      continue;
    }
    if (r.ownerGone()) {
      r.phase = Phase::Ended;  // the target went away: end without a word
      anyEnded_ = true;
      continue;
    }
    // Real-time tweens keep moving while game time stands still.
    step(slot, r.realTime ? double(realDelta) : double(gameDelta));
  }
  // Left until the loop is done, because compacting shifts positions in active_.
  if (anyEnded_) compact();
}

void Tweens::compact() {
  anyEnded_ = false;
  size_t out = 0;
  for (size_t i = 0; i < active_.size(); ++i) {
    uint32_t slot = active_[i];
    Record& r = slots_[slot];
    if (r.phase == Phase::Ended) {
      r.phase = Phase::Free;
      // From here on, old handles to this slot find nothing, even after it is reused.
      ++r.gen;
      r.owner.reset();
      // Dropping the callbacks now frees whatever they captured, instead of keeping it until the
      // slot is reused.
      r.get = nullptr;
      r.set = nullptr;
      r.onComplete = nullptr;
      free_.push_back(slot);
      continue;
    }
    // Survivors slide forward in their old order, which keeps the order of updates.
    active_[out++] = slot;
  }
  active_.resize(out);
}

void Tweens::afterUpdate() {
  const Time& t = world().time();
  advance(t.deltaTime(), t.realDeltaTime());
}

// ---------------------------------------------------------------- shorthands

namespace tween {

Tweens& service(Transform& t) { return t.gameObject().world().service<Tweens>(); }

// The world is passed in because the owner may be null and so cannot lead to it.
Tween floatTween(World& world, Object* owner, Tweens::FloatGet get, Tweens::FloatSet set, float target, float d) {
  return world.service<Tweens>().floatTween(owner, std::move(get), std::move(set), target, d);
}
Tween vec2Tween(World& world, Object* owner, std::function<Vec2()> get, std::function<void(const Vec2&)> set,
                const Vec2& target, float d) {
  return world.service<Tweens>().vec2Tween(owner, std::move(get), std::move(set), target, d);
}
Tween vec3Tween(World& world, Object* owner, std::function<Vec3()> get, std::function<void(const Vec3&)> set,
                const Vec3& target, float d) {
  return world.service<Tweens>().vec3Tween(owner, std::move(get), std::move(set), target, d);
}
Tween vec4Tween(World& world, Object* owner, std::function<Vec4()> get, std::function<void(const Vec4&)> set,
                const Vec4& target, float d) {
  return world.service<Tweens>().vec4Tween(owner, std::move(get), std::move(set), target, d);
}

int killTweensOf(Transform& t, bool complete) { return service(t).killTweensOf(t, complete); }

int killTweensOf(World& world, Object& obj, bool complete) {
  // Only looks the service up: if the world has none, there are no tweens to kill and the count is
  // 0.
  Tweens* s = world.findService<Tweens>();
  return s ? s->killTweensOf(obj, complete) : 0;
}

bool isTweening(Transform& t) {
  Tweens* s = t.gameObject().world().findService<Tweens>();
  // Without a service nothing can be tweening, so the answer is false.
  return s && s->isTweening(t.gameObject());
}

}  // namespace tween

}  // namespace ef
