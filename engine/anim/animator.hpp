#pragma once
// Animator: plays named states on its object and the child transforms below it (its bones),
// keeps bool parameters that switch states, and pins hands and feet to goals (limb IK).
//
// A state is a procedural pose function, a keyframed clip (tracks of local position, Euler
// rotation or scale per bone), or both; it has a length in seconds and loops or holds its last
// pose (then optionally moves on to `next`). Bones are found by name below the object (depth
// first), by a path "a/b", or "" for the object itself. Poses are relative to the rest pose a
// bone has when the animator first touches it: each frame, every channel written the frame
// before and not written again is put back to rest after the state poses, so a state never
// leaves limbs where an earlier one put them, and bones no state writes are never touched (code
// may turn them). A pose function therefore writes a channel outright (reading a bone shows
// where the last frame left it).
//
// The world's AnimatorSystem advances every enabled animator once a frame, after the updates,
// routines and delayed calls and before the late updates, on game time (standing still at time
// scale 0) or, with updateMode RealTime, on real time. Per animator and frame:
//   1. parameter transitions, and a finished non-looping state's `next`
//   2. time advances by dt * speed * state speed; events passed fire (a named operation on the
//      components of the animator's object, see operations.hpp)
//   3. the state's pose, then rest for the channels last frame wrote and this one did not
//      (cross-fading from a snapshot of the pose the fade began with)
//   4. with ikPass on: onAnimatorIK(animator) on every AnimatorIKListener component of the
//      object, then each goal with a weight above 0 is solved by a two-bone solver on its limb
//
//   a->addState(state) / hasState(name) / state(name)   the first state added plays from the start
//                                 (give an object that waits to be played a still state first)
//   a->play(name)                 enter name at its start now (restarts it when already there)
//   a->crossFade(name, seconds)   enter name, blending from the current pose over seconds
//   a->currentState(), normalizedTime() (loops counted: 1.5 is half-way into a second pass),
//   stateTime(), isFinished()     (a non-looping state at its end)
//   a->setBool(name, v) / getBool(name) / hasParameter(name)   an unknown bool reads false
//   a->addTransition({from, parameter, value, to, duration})   from "" means any state
//   a->speed, updateMode, ikPass
//   a->onlyWhenDrawn              runs only for pictures (see the field); a->waiting()
//   a->setIKPositionWeight(goal, w) / setIKRotationWeight / setIKPosition / setIKRotation and
//     the getters; weights are clamped to [0, 1] and kept until changed
//   a->setLimb(goal, upper, lower, end)   the bones of a limb (the humanoid's names by default)
//   a->bone(name)                 a bone's transform (binds it), null when there is none
//   a->rebind()                   forget bones and rest poses (after the skeleton was rebuilt)
//   a->update(dt)                 advance by dt now (the system calls this; tests may too)

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/subsystem.hpp"
#include "engine/math/math.hpp"

namespace ef {

class Animator;
class GameObject;
class Transform;

enum class IKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };
inline constexpr int kIKGoalCount = 4;

enum class AnimatorUpdateMode { GameTime, RealTime };

// What a pose function writes through: bones by name, relative to their rest pose or absolute.
class AnimPose {
 public:
  // Seconds into the state (wrapped into one pass for looping states) and that over its length.
  float time = 0;
  float normalizedTime = 0;

  // local rotation = rest * q (or the Euler angles e, degrees)
  void rotate(std::string_view bone, const Quat& q);
  void rotate(std::string_view bone, const Vec3& eulerDegrees);
  // local position = rest + d
  void offset(std::string_view bone, const Vec3& d);
  // local scale = rest * s (per axis)
  void scale(std::string_view bone, const Vec3& s);
  void setLocalPosition(std::string_view bone, const Vec3& p);
  void setLocalRotation(std::string_view bone, const Quat& q);
  void setLocalScale(std::string_view bone, const Vec3& s);
  [[nodiscard]] Transform* bone(std::string_view name) const;

 private:
  friend class Animator;
  explicit AnimPose(Animator& a) : animator_(a) {}
  Animator& animator_;
};

// Runs inside the animator's frame: it may read anything and write bones through the pose, but
// must not add states to the animator that runs it.
using PoseFn = std::function<void(AnimPose&)>;

enum class AnimChannel { Position, Rotation, Scale };  // Rotation keys are Euler degrees

struct AnimKey {
  float time = 0;  // seconds
  Vec3 value{0};
};

struct AnimTrack {
  std::string bone;  // "" is the animator's own object
  AnimChannel channel = AnimChannel::Rotation;
  std::vector<AnimKey> keys;  // in time order; sampled linearly, held before the first and after the last
};

struct AnimEvent {
  float time = 0;         // seconds into the state
  std::string operation;  // run on every component of the animator's object that has it
};

struct AnimState {
  std::string name;
  float length = 1;  // seconds; at least a millisecond
  bool loop = true;
  float speed = 1;
  PoseFn pose;                    // run after the tracks, so it can add to them
  std::vector<AnimTrack> tracks;  // absolute local values
  std::vector<AnimEvent> events;
  std::string next;  // a non-looping state moves on here once it has ended ("" stays)
};

struct AnimTransition {
  std::string from;       // "" = from any state
  std::string parameter;  // a bool parameter
  bool value = true;      // taken while the parameter has this value
  std::string to;
  float duration = 0;  // cross-fade seconds
};

// Components of the animator's object that take part in the IK pass.
class AnimatorIKListener {
 public:
  virtual ~AnimatorIKListener() = default;
  virtual void onAnimatorIK(Animator& animator) = 0;
};

class Animator : public Component {
 public:
  float speed = 1;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::GameTime;
  bool ikPass = true;
  // For a figure that is only ever looked at: the frames leave it alone, and when a picture is
  // about to be drawn (World::prepareDrawing) it catches up on the time that went by in one step
  // (transitions, events, the pose). In a run that draws nothing (headless) it costs nothing.
  bool onlyWhenDrawn = false;

  Animator();
  ~Animator() override;

  // ---- states ----
  void addState(AnimState state);  // replaces a state of the same name
  [[nodiscard]] bool hasState(std::string_view name) const;
  [[nodiscard]] const AnimState* state(std::string_view name) const;
  bool play(std::string_view name);
  bool crossFade(std::string_view name, float seconds);
  [[nodiscard]] const std::string& currentState() const;
  [[nodiscard]] float normalizedTime() const;
  [[nodiscard]] float stateTime() const { return time_; }
  [[nodiscard]] bool isFinished() const;
  [[nodiscard]] bool isInTransition() const { return fadeDuration_ > 0 && fadeTime_ < fadeDuration_; }

  // ---- parameters ----
  void setBool(std::string_view name, bool value);
  [[nodiscard]] bool getBool(std::string_view name) const;
  [[nodiscard]] bool hasParameter(std::string_view name) const;
  void addTransition(AnimTransition t);

  // ---- limb goals ----
  void setIKPositionWeight(IKGoal goal, float weight);
  void setIKRotationWeight(IKGoal goal, float weight);
  void setIKPosition(IKGoal goal, const Vec3& worldPosition);
  void setIKRotation(IKGoal goal, const Quat& worldRotation);
  [[nodiscard]] float getIKPositionWeight(IKGoal goal) const { return goals_[size_t(goal)].positionWeight; }
  [[nodiscard]] float getIKRotationWeight(IKGoal goal) const { return goals_[size_t(goal)].rotationWeight; }
  [[nodiscard]] Vec3 getIKPosition(IKGoal goal) const { return goals_[size_t(goal)].position; }
  [[nodiscard]] Quat getIKRotation(IKGoal goal) const { return goals_[size_t(goal)].rotation; }
  void setLimb(IKGoal goal, std::string upper, std::string lower, std::string end);

  // ---- bones ----
  [[nodiscard]] Transform* bone(std::string_view name);
  void rebind();

  void update(float dt);
  // Seconds an animator that runs only when drawn still has to catch up on.
  [[nodiscard]] float waiting() const { return waiting_; }

  void wake() override;
  void onEnable() override;
  void onDisable() override;

 private:
  friend class AnimPose;

  enum : uint8_t { kPos = 1, kRot = 2, kScale = 4 };
  struct Bone {
    Ref<GameObject> object;
    Vec3 restPos{0};
    Quat restRot{1, 0, 0, 0};
    Vec3 restScale{1};
    uint8_t written = 0;  // channels written this frame
    uint8_t last = 0;     // channels written the frame before
    // The pose a cross-fade starts from.
    Vec3 fromPos{0};
    Quat fromRot{1, 0, 0, 0};
    Vec3 fromScale{1};
    uint8_t fromMask = 0;
  };
  struct Goal {
    float positionWeight = 0;
    float rotationWeight = 0;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
  };
  struct Limb {
    std::string upper, lower, end;
  };
  struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  [[nodiscard]] const std::pair<std::string, bool>* findBool(std::string_view name) const;
  int boneIndex(std::string_view name);
  int lookUpBone(std::string_view name);
  Bone* writable(std::string_view name, uint8_t channel);
  Transform* findBone(std::string_view name) const;
  void enter(int stateIndex, float fade);
  void checkTransitions();
  void fireEvents(const AnimState& s, float from, float to);
  void pose();
  void poseState(const AnimState& s);  // the state's tracks and pose function
  void solveLimbs();

  std::vector<AnimState> states_;
  std::vector<AnimTransition> transitions_;
  // A character has a handful of parameters, asked for every frame: a list beats a hash.
  std::vector<std::pair<std::string, bool>> bools_;
  std::vector<Bone> bones_;
  std::unordered_map<std::string, int, StringHash, std::equal_to<>> boneByName_;
  // Pose functions ask for the same bones in the same order every frame: the names asked in the
  // last frame, in order, spare the hash lookups while the order holds.
  std::vector<std::pair<std::string, int>> askedOrder_;
  size_t askedPos_ = 0;
  std::array<Goal, kIKGoalCount> goals_{};
  std::array<Limb, kIKGoalCount> limbs_;
  std::vector<AnimatorIKListener*> listenerBuf_;
  std::vector<std::pair<const Component*, AnimatorIKListener*>> castFor_;  // per component
  uint32_t castVersion_ = 0;  // the object's componentsVersion() castFor_ was read at
  bool castValid_ = false;
  friend class AnimatorSystem;

  int current_ = -1;
  float waiting_ = 0;  // onlyWhenDrawn: time not run yet
  float time_ = 0;     // seconds into the current state, counting passes
  float fadeTime_ = 0;
  float fadeDuration_ = 0;
};

// Advances the animators of a world (created by the first animator that wakes).
class AnimatorSystem : public Subsystem {
 public:
  void add(Animator* a);
  void remove(Animator* a);
  [[nodiscard]] size_t count() const;
  void afterUpdate() override;
  void beforeDrawing() override;
  void componentDestroyed(Component& c) override;

 private:
  std::vector<Ref<Animator>> animators_;
  bool dirty_ = false;
};

}  // namespace ef
