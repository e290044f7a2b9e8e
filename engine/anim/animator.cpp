/*
 * Turns named states into bone poses, blends from one state to the next and bends limbs towards
 * goals. AnimatorSystem calls update after the world's updates, or just before drawing for
 * animators that wait for it; update picks the state, advances time, fires events, poses the bones
 * and solves the limbs last. Bones are reached by name through boneIndex, which binds one on its
 * first ask and takes its local values at that moment as the rest pose. Each bone's written mask
 * links the frames: posing, fading and limb solving set bits in it, and the next pose reads them
 * to find the channels that must return to rest.
 */
#include "engine/anim/animator.hpp"

// Sections: pose writer · states and parameters · bones · the frame (transitions, time, events,
// pose, cross-fade, IK) · the system.

#include <algorithm>
#include <cmath>

#include "engine/anim/limb_ik.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/math/math.hpp"

namespace ef {

namespace {

constexpr float kMinLength = 1e-3f;
// More passes than this in one frame are not worth an event each.
constexpr int kMaxEventPasses = 64;
// Bone asks remembered in order within one frame.
constexpr size_t kMaxAskedOrder = 128;

Vec3 sampleTrack(const AnimTrack& t, float time) {
  const auto& k = t.keys;
  if (k.empty()) return Vec3(0);
  if (time <= k.front().time) return k.front().value;
  if (time >= k.back().time) return k.back().value;
  // The first key strictly later than time. The two returns above leave time between the first and
  // the last key, so this key and the one before it both exist. Of several inner keys at the same
  // time the last is the start of the next span, which lets a track jump.
  auto it = std::upper_bound(k.begin(), k.end(), time, [](float v, const AnimKey& key) { return v < key.time; });
  const AnimKey& b = *it;
  const AnimKey& a = *(it - 1);
  float span = b.time - a.time;
  float f = span > 0 ? (time - a.time) / span : 1.0f;
  return a.value + (b.value - a.value) * f;
}

Quat slerpShort(const Quat& a, const Quat& b, float t) {
  // q and -q are the same rotation; flipping the sign when the dot product is negative blends
  // along the shorter arc.
  Quat bb = glm::dot(a, b) < 0 ? -b : b;
  return glm::normalize(glm::slerp(a, bb, t));
}

}  // namespace

// ---------------------------------------------------------------- pose writer

void AnimPose::rotate(std::string_view bone, const Quat& q) {
  // Starts from the rest rotation, not from the current one, so a second call in the same frame
  // replaces the first instead of adding to it. The same goes for offset and scale. A bone that is
  // not found is skipped.
  if (auto* b = animator_.writable(bone, Animator::kRot))
    b->object->transform().setLocalRotation(b->restRot * q);  // normalised there
}

void AnimPose::rotate(std::string_view bone, const Vec3& eulerDegrees) { rotate(bone, eulerToQuat(eulerDegrees)); }

void AnimPose::offset(std::string_view bone, const Vec3& d) {
  if (auto* b = animator_.writable(bone, Animator::kPos)) b->object->transform().setLocalPosition(b->restPos + d);
}

void AnimPose::scale(std::string_view bone, const Vec3& s) {
  if (auto* b = animator_.writable(bone, Animator::kScale)) b->object->transform().setLocalScale(b->restScale * s);
}

void AnimPose::setLocalPosition(std::string_view bone, const Vec3& p) {
  if (auto* b = animator_.writable(bone, Animator::kPos)) b->object->transform().setLocalPosition(p);
}

void AnimPose::setLocalRotation(std::string_view bone, const Quat& q) {
  if (auto* b = animator_.writable(bone, Animator::kRot)) b->object->transform().setLocalRotation(q);
}

void AnimPose::setLocalScale(std::string_view bone, const Vec3& s) {
  if (auto* b = animator_.writable(bone, Animator::kScale)) b->object->transform().setLocalScale(s);
}

Transform* AnimPose::bone(std::string_view name) const { return animator_.bone(name); }

// ---------------------------------------------------------------- states and parameters

Animator::Animator() {
  limbs_[size_t(IKGoal::LeftHand)] = {"LeftUpperArm", "LeftLowerArm", "LeftHand"};
  limbs_[size_t(IKGoal::RightHand)] = {"RightUpperArm", "RightLowerArm", "RightHand"};
  limbs_[size_t(IKGoal::LeftFoot)] = {"LeftUpperLeg", "LeftLowerLeg", "LeftFoot"};
  limbs_[size_t(IKGoal::RightFoot)] = {"RightUpperLeg", "RightLowerLeg", "RightFoot"};
}

Animator::~Animator() = default;

void Animator::addState(AnimState s) {
  // Keeps the length above zero, as normalizedTime, fireEvents and poseState divide by it.
  s.length = std::max(s.length, kMinLength);
  for (auto& t : s.tracks)
    std::stable_sort(t.keys.begin(), t.keys.end(), [](const AnimKey& x, const AnimKey& y) { return x.time < y.time; });
  // Replacing in place keeps the state's index, so current_ stays valid. When the replaced state
  // is the one playing, time_ runs on in the new one.
  for (auto& existing : states_) {
    if (existing.name == s.name) {
      existing = std::move(s);
      return;
    }
  }
  states_.push_back(std::move(s));
  // The first state is where the animator stands until told otherwise.
  if (current_ < 0) enter(0, 0);
}

bool Animator::hasState(std::string_view name) const { return state(name) != nullptr; }

const AnimState* Animator::state(std::string_view name) const {
  for (const auto& s : states_)
    if (s.name == name) return &s;
  return nullptr;
}

bool Animator::play(std::string_view name) { return crossFade(name, 0); }

// The new state is current from this call on; during the fade the old one lives on just as a
// snapshot of bone values. An unknown name logs a warning and leaves the current state playing.
bool Animator::crossFade(std::string_view name, float seconds) {
  for (size_t i = 0; i < states_.size(); ++i) {
    if (states_[i].name == name) {
      enter(int(i), seconds);
      return true;
    }
  }
  log::warn("ANIM", "'", gameObject().name(), "' has no state '", name, "'");
  return false;
}

// Returns a reference into states_, or to a static empty string when no state is current. Copy it
// before adding or replacing states.
const std::string& Animator::currentState() const {
  static const std::string none;
  return current_ >= 0 ? states_[size_t(current_)].name : none;
}

float Animator::normalizedTime() const {
  if (current_ < 0) return 0;
  return time_ / states_[size_t(current_)].length;
}

bool Animator::isFinished() const {
  if (current_ < 0) return false;
  const AnimState& s = states_[size_t(current_)];
  return !s.loop && time_ >= s.length;
}

const std::pair<std::string, bool>* Animator::findBool(std::string_view name) const {
  for (const auto& b : bools_)
    if (b.first == name) return &b;
  return nullptr;
}

void Animator::setBool(std::string_view name, bool value) {
  for (auto& b : bools_)
    if (b.first == name) {
      b.second = value;
      return;
    }
  bools_.emplace_back(std::string(name), value);
}

bool Animator::getBool(std::string_view name) const {
  const auto* b = findBool(name);
  return b && b->second;
}

bool Animator::hasParameter(std::string_view name) const { return findBool(name) != nullptr; }

void Animator::addTransition(AnimTransition t) {
  // Registers the parameter so that hasParameter finds it, without touching a value set earlier.
  if (!hasParameter(t.parameter)) setBool(t.parameter, false);
  transitions_.push_back(std::move(t));
}

// Starts a state at time 0 and sets up the fade. Bones do not move here; they change in the next
// pose(), which blends from the snapshot. Without a positive fade or a current state it is a hard
// cut, which also drops a fade still running.
void Animator::enter(int index, float fade) {
  if (fade > 0 && current_ >= 0) {
    // Fade from the pose as it stands now, for every channel animated in the last frame.
    for (auto& b : bones_) {
      GameObject* o = b.object.get();
      // Until the next pose() clears it, written holds what the last frame posed, including
      // rotations from limb solving. Adding fromMask keeps the channels of a fade that is still
      // running, so a fade can be interrupted without a jump.
      uint8_t mask = uint8_t(b.written | b.fromMask);
      b.fromMask = o ? mask : 0;
      if (!o || !mask) continue;
      b.fromPos = o->transform().localPosition();
      b.fromRot = o->transform().localRotation();
      b.fromScale = o->transform().localScale();
    }
    fadeDuration_ = fade;
  } else {
    for (auto& b : bones_) b.fromMask = 0;
    fadeDuration_ = 0;
  }
  fadeTime_ = 0;
  current_ = index;
  time_ = 0;
}

// ---------------------------------------------------------------- limb goals

void Animator::setIKPositionWeight(IKGoal g, float w) { goals_[size_t(g)].positionWeight = std::clamp(w, 0.0f, 1.0f); }
void Animator::setIKRotationWeight(IKGoal g, float w) { goals_[size_t(g)].rotationWeight = std::clamp(w, 0.0f, 1.0f); }
void Animator::setIKPosition(IKGoal g, const Vec3& p) { goals_[size_t(g)].position = p; }
void Animator::setIKRotation(IKGoal g, const Quat& q) { goals_[size_t(g)].rotation = glm::normalize(q); }

void Animator::setLimb(IKGoal g, std::string upper, std::string lower, std::string end) {
  limbs_[size_t(g)] = {std::move(upper), std::move(lower), std::move(end)};
}

// ---------------------------------------------------------------- bones

Transform* Animator::findBone(std::string_view name) const {
  Transform& self = transform();
  if (name.empty()) return &self;
  if (name.find('/') != std::string_view::npos) return self.find(name);
  // Filled in reverse, because the stack hands back its last entry first.
  std::vector<Transform*> stack(self.children().rbegin(), self.children().rend());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    if (t->gameObject().name() == name) return t;
    const auto& kids = t->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

// Finds a bone's index, or -1, trying the recorded order before the hash map. When the name at
// askedPos_ differs, or its object is gone, the full lookup runs and overwrites that entry, so a
// changed order is learned within one frame.
int Animator::boneIndex(std::string_view name) {
  if (askedPos_ < askedOrder_.size() && askedOrder_[askedPos_].first == name) {
    int i = askedOrder_[askedPos_].second;
    if (i < 0 || bones_[size_t(i)].object) {
      ++askedPos_;
      return i;
    }
  }
  int i = lookUpBone(name);
  // Asks from outside the frame (an animator that stands still) are not remembered for ever.
  if (askedPos_ >= kMaxAskedOrder) return i;
  if (askedPos_ < askedOrder_.size())
    askedOrder_[askedPos_] = {std::string(name), i};
  else
    askedOrder_.emplace_back(std::string(name), i);
  ++askedPos_;
  return i;
}

// Uses the map while the bone's object lives, and otherwise searches the hierarchy. A name never
// found is stored as -1 and not searched again until rebind(), so a child added later under that
// name needs that call.
int Animator::lookUpBone(std::string_view name) {
  auto it = boneByName_.find(name);
  if (it != boneByName_.end()) {
    int i = it->second;
    if (i < 0 || bones_[size_t(i)].object) return i;
  }
  Transform* t = findBone(name);
  if (it != boneByName_.end() && it->second >= 0) {
    // The bone's object is gone; a new one of that name takes its place with its own rest pose.
    Bone& b = bones_[size_t(it->second)];
    // The map entry stays, so the next lookup searches again and can pick up a replacement.
    if (!t) return -1;
    // Starting from an empty Bone drops the old object's masks and snapshot, so the new object is
    // neither reset nor faded by them. The index stays the same, which keeps askedOrder_ and
    // boneByName_ correct.
    b = Bone{};
    b.object = &t->gameObject();
    b.restPos = t->localPosition();
    b.restRot = t->localRotation();
    b.restScale = t->localScale();
    return it->second;
  }
  if (!t) {
    // Remember the miss: pose functions ask every frame.
    boneByName_.emplace(std::string(name), -1);
    return -1;
  }
  // The rest pose is whatever the transform holds now. Code that moves a bone before its first ask
  // therefore changes its rest pose.
  Bone b;
  b.object = &t->gameObject();
  b.restPos = t->localPosition();
  b.restRot = t->localRotation();
  b.restScale = t->localScale();
  bones_.push_back(b);
  int index = int(bones_.size()) - 1;
  boneByName_.emplace(std::string(name), index);
  return index;
}

// Binds the bone and marks the channel as written this frame; the caller must then really set it,
// as an unmarked channel goes to rest. Use the pointer at once: binding another bone may grow
// bones_ and move the entries.
Animator::Bone* Animator::writable(std::string_view name, uint8_t channel) {
  int i = boneIndex(name);
  if (i < 0) return nullptr;
  Bone& b = bones_[size_t(i)];
  b.written |= channel;
  return &b;
}

// Does not mark anything as written, so what the caller sets through this transform is not tracked
// for the return to rest.
Transform* Animator::bone(std::string_view name) {
  int i = boneIndex(name);
  return i < 0 ? nullptr : &bones_[size_t(i)].object->transform();
}

// Drops remembered misses along with the bones, and ends a running fade because its snapshots go
// too. The current state and its time carry on.
void Animator::rebind() {
  bones_.clear();
  boneByName_.clear();
  askedOrder_.clear();
  askedPos_ = 0;
  fadeDuration_ = 0;
  fadeTime_ = 0;
}

// ---------------------------------------------------------------- the frame

void Animator::checkTransitions() {
  if (current_ < 0) return;
  const AnimState& cur = states_[size_t(current_)];
  // A state that names itself as next is left at its end here instead of restarting.
  if (!cur.loop && !cur.next.empty() && time_ >= cur.length && cur.next != cur.name) {
    std::string next = cur.next;
    if (crossFade(next, 0)) return;
  }
  // The first match in the order of adding wins, and one update takes at most one.
  for (const auto& t : transitions_) {
    if (!t.from.empty() && t.from != currentState()) continue;
    // Skipping the current state keeps a transition from any state from restarting its target in
    // each frame its parameter holds.
    if (t.to == currentState() || getBool(t.parameter) != t.value || !hasState(t.to)) continue;
    std::string to = t.to;
    float fade = t.duration;
    if (crossFade(to, fade)) return;
  }
}

// Fires the events crossed between two times on the state's clock. The start is included and the
// end is not, so an event exactly on a frame boundary fires once, in the later frame.
void Animator::fireEvents(const AnimState& s, float from, float to) {
  if (s.events.empty() || to <= from) return;
  // A handler may call play or addState. The index and the count are kept to detect that, and
  // events are looked up through the index because a grown states_ has moved.
  const int index = current_;
  const size_t stateCount = states_.size();
  // Runs the events of one pass within [a, b) (closed at the end when `closeEnd`), stopping when a
  // handler changed the state.
  auto pass = [&](float a, float b, bool closeEnd) {
    for (size_t e = 0; e < states_[size_t(index)].events.size(); ++e) {
      const AnimEvent& ev = states_[size_t(index)].events[e];
      bool in = ev.time >= a && (ev.time < b || (closeEnd && ev.time <= b));
      if (!in) continue;
      // Copied, since a handler that replaces this state would destroy the string while it is in
      // use.
      std::string op = ev.operation;
      // A list of its own, so handlers may add or remove components during the loop. Each Ref is
      // checked again before its call, as an earlier handler may have ended that component.
      std::vector<Ref<Component>> comps;
      for (const auto& c : gameObject().components()) comps.emplace_back(c.get());
      for (auto& r : comps)
        if (Component* c = r.get(); c && c->liveAndEnabled()) c->invokeOperation(op);
      // Checked after all components have run this event. Comparing time_ catches a restart of the
      // same state: its time is then 0, while to is above 0.
      if (current_ != index || states_.size() != stateCount || time_ != to) return false;
    }
    return true;
  };
  if (!s.loop) {
    // The last pass includes its end, so an event exactly at the length fires. It does not repeat,
    // because update clamps time_ there and later calls arrive with from equal to to.
    pass(from, std::min(to, s.length), to >= s.length);
    return;
  }
  float len = s.length;
  float cycle = std::floor(from / len);
  // Splits the span into passes. With length 2, going from 1.5 to 4.5 runs [1.5, 2), [0, 2) and
  // [0, 0.5). Since each pass leaves its end out, a looping state's event belongs at 0 rather than
  // at the length. Passes beyond the limit lose their events, not their time.
  for (int n = 0; n < kMaxEventPasses; ++n, cycle += 1) {
    float base = cycle * len;
    if (base >= to) break;
    float a = std::max(from, base) - base;
    float b = std::min(to - base, len);
    if (!pass(a, b, false)) return;
  }
}

void Animator::poseState(const AnimState& s) {
  // A loop wraps: 5 s into a 2 s state samples at 1 s. A non-looping state holds at its length.
  float passTime = s.loop ? repeat(time_, s.length) : std::min(time_, s.length);
  for (const auto& track : s.tracks) {
    if (track.keys.empty()) continue;
    uint8_t ch = track.channel == AnimChannel::Position ? kPos : track.channel == AnimChannel::Rotation ? kRot : kScale;
    Bone* b = writable(track.bone, ch);
    if (!b) continue;
    Vec3 v = sampleTrack(track, passTime);
    Transform& t = b->object->transform();
    if (ch == kPos)
      t.setLocalPosition(v);
    else if (ch == kRot)
      t.setLocalRotation(eulerToQuat(v));
    else
      t.setLocalScale(v);
  }
  if (s.pose) {
    AnimPose p(*this);
    p.time = passTime;
    p.normalizedTime = passTime / s.length;
    s.pose(p);
  }
}

// Poses the state, resets what it left alone, then blends. The fade has to come after the reset,
// so that channels the new state does not use glide to rest instead of snapping.
void Animator::pose() {
  // A new frame asks from the start of the recorded order again.
  askedPos_ = 0;
  for (auto& b : bones_) {
    b.last = b.written;
    b.written = 0;
  }
  if (current_ >= 0) poseState(states_[size_t(current_)]);
  // Channels last frame wrote and this one did not go back to rest. Those written again were
  // set outright by the pose, so they need no rest first.
  for (auto& b : bones_) {
    // If last frame wrote position and rotation (3) and this one rotation (2), idle is 1 and just
    // the position is reset. A bone bound during this pose has last 0 and is left alone.
    uint8_t idle = b.last & ~b.written;
    GameObject* o = b.object.get();
    if (!o || !idle) continue;
    Transform& t = o->transform();
    if (idle & kPos) t.setLocalPosition(b.restPos);
    if (idle & kRot) t.setLocalRotation(b.restRot);
    if (idle & kScale) t.setLocalScale(b.restScale);
  }
  // With no state the bones have been put to rest and there is nothing to blend.
  if (current_ < 0) return;
  if (isInTransition()) {
    float w = smoothStep(0.0f, 1.0f, fadeTime_ / fadeDuration_);
    for (auto& b : bones_) {
      GameObject* o = b.object.get();
      if (!o || !b.fromMask) continue;
      Transform& t = o->transform();
      if (b.fromMask & kPos) t.setLocalPosition(glm::mix(b.fromPos, t.localPosition(), w));
      if (b.fromMask & kRot) t.setLocalRotation(slerpShort(b.fromRot, t.localRotation(), w));
      if (b.fromMask & kScale) t.setLocalScale(glm::mix(b.fromScale, t.localScale(), w));
      // Counts faded channels as written. The first frame after the fade then returns those the
      // state does not use to rest, and a new fade begun meanwhile takes them into its snapshot.
      b.written |= b.fromMask;
    }
  } else if (fadeDuration_ > 0) {
    fadeDuration_ = 0;
    for (auto& b : bones_) b.fromMask = 0;
  }
}

// Works on top of the finished pose, so the state decides where a limb starts and the weights how
// far it goes towards its goal. A limb with any of its three bones missing is skipped.
void Animator::solveLimbs() {
  for (int g = 0; g < kIKGoalCount; ++g) {
    const Goal& goal = goals_[size_t(g)];
    if (goal.positionWeight <= 0 && goal.rotationWeight <= 0) continue;
    const Limb& limb = limbs_[size_t(g)];
    // Indices first: binding a bone may grow the list under earlier pointers.
    int iu = boneIndex(limb.upper), il = boneIndex(limb.lower), ie = boneIndex(limb.end);
    if (iu < 0 || il < 0 || ie < 0) continue;
    // Marks the rotations the solver changes, so the limb returns to rest once the weight drops to
    // 0 and no state writes it.
    for (int i : {iu, il, ie}) bones_[size_t(i)].written |= kRot;
    Transform& tu = bones_[size_t(iu)].object->transform();
    Transform& tl = bones_[size_t(il)].object->transform();
    Transform& te = bones_[size_t(ie)].object->transform();
    if (goal.positionWeight > 0) {
      // At weight 0.25, with the end at x = 0 and the goal at x = 4, the solver aims for x = 1.
      Vec3 target = glm::mix(te.position(), goal.position, goal.positionWeight);
      // Elbows bend back, knees forward, when a limb is held straight.
      bool hand = IKGoal(g) == IKGoal::LeftHand || IKGoal(g) == IKGoal::RightHand;
      Vec3 hint = transform().forward() * (hand ? -1.0f : 1.0f);
      solveTwoBoneIK(tu, tl, te, target, hint);
    }
    // Comes after the position solve, because turning the upper bones carries the end bone with
    // them.
    if (goal.rotationWeight > 0) te.setRotation(slerpShort(te.rotation(), goal.rotation, goal.rotationWeight));
  }
}

// Runs one whole frame of the animator. A dt of 0 or less adds no time but still checks
// transitions and poses.
void Animator::update(float dt) {
  if (dt < 0) dt = 0;
  // Neither speed may be negative, so time never runs backwards and fireEvents gets an ordered
  // span.
  float rate = std::max(speed, 0.0f);
  checkTransitions();
  if (current_ >= 0) {
    const AnimState& s = states_[size_t(current_)];
    float from = time_;
    time_ += dt * rate * std::max(s.speed, 0.0f);
    // Stops exactly at the length, which isFinished and the end test in checkTransitions rely on.
    if (!s.loop) time_ = std::min(time_, s.length);
    // A handler may change or add states, so s must not be used after this call.
    fireEvents(s, from, time_);
    // Fades follow the animator's speed but not the state's. A fade begun by an event handler just
    // above already counts this frame's time.
    if (isInTransition()) fadeTime_ += dt * rate;
  }
  pose();
  if (!ikPass) return;
  // Which components listen is worked out again only when the object's components change (a
  // cast to the listener side is dear, and the answer is the same frame after frame).
  if (!castValid_ || castVersion_ != gameObject().componentsVersion()) {
    castFor_.clear();
    for (const auto& c : gameObject().components())
      castFor_.emplace_back(c.get(), dynamic_cast<AnimatorIKListener*>(c.get()));
    castVersion_ = gameObject().componentsVersion();
    castValid_ = true;
  }
  std::vector<AnimatorIKListener*>& ls = listenerBuf_;
  ls.clear();
  for (const auto& [c, l] : castFor_)
    if (l && c->liveAndEnabled() && !c->destroying()) ls.push_back(l);
  // Listeners set goals; they may not add or remove components of this object meanwhile.
  for (size_t i = 0; i < ls.size(); ++i) ls[i]->onAnimatorIK(*this);
  solveLimbs();
}

void Animator::wake() {
  if (current_ < 0 && !states_.empty()) enter(0, 0);
}

void Animator::onEnable() { world().service<AnimatorSystem>().add(this); }

// Asks with findService and accepts null, so disabling does not require the system to exist.
void Animator::onDisable() {
  if (auto* s = world().findService<AnimatorSystem>()) s->remove(this);
}

// ---------------------------------------------------------------- the system

void AnimatorSystem::add(Animator* a) {
  for (auto& r : animators_)
    if (r.get() == a) return;
  animators_.emplace_back(a);
}

// Empties the slot instead of erasing it, since this may be called from inside the update loops,
// whose indices must stay put. afterUpdate removes empty slots once its loop is done.
void AnimatorSystem::remove(Animator* a) {
  for (auto& r : animators_) {
    if (r.get() == a) {
      r.reset();
      dirty_ = true;
    }
  }
}

size_t AnimatorSystem::count() const {
  size_t n = 0;
  for (auto& r : animators_)
    if (r) ++n;
  return n;
}

void AnimatorSystem::componentDestroyed(Component& c) {
  if (auto* a = dynamic_cast<Animator*>(&c)) remove(a);
}

// Gives waiting animators their saved time in a single update. Three frames of 0.1 s become one
// step of 0.3 s, with the transitions checked once.
void AnimatorSystem::beforeDrawing() {
  for (size_t i = 0; i < animators_.size(); ++i) {
    Animator* a = animators_[i].get();
    if (!a || a->waiting_ <= 0 || !a->liveAndEnabled() || a->destroying()) continue;
    float dt = a->waiting_;
    // Cleared before the update, so the same time is not run twice.
    a->waiting_ = 0;
    a->update(dt);
  }
}

void AnimatorSystem::afterUpdate() {
  const Time& time = world().time();
  float gameDt = time.deltaTime();
  // Real time is capped, so a long stall does not throw real-time animators far ahead.
  float realDt = std::min(time.realDeltaTime(), Time::kMaxDeltaTime);
  // Loops by index because an update may enable another animator and grow the list; one appended
  // that way is reached in this same loop.
  for (size_t i = 0; i < animators_.size(); ++i) {
    Animator* a = animators_[i].get();
    if (!a || !a->liveAndEnabled() || a->destroying()) continue;
    float dt = a->updateMode == AnimatorUpdateMode::RealTime ? realDt : gameDt;
    // Nothing moves while the game stands still.
    if (dt <= 0) continue;
    if (a->onlyWhenDrawn) {
      a->waiting_ += dt;
      continue;
    }
    a->update(dt);
  }
  if (dirty_) {
    animators_.erase(std::remove_if(animators_.begin(), animators_.end(), [](const Ref<Animator>& r) { return !r; }),
                     animators_.end());
    dirty_ = false;
  }
}

}  // namespace ef
