#pragma once
// The clocks of one world. Game time is scaled by the time scale and stands still at 0; real
// time is not. The frame loop (World::frame) advances them.
//
//   time()              seconds of game time since the world started (scaled)
//   realTime()          seconds of real time since the world started
//   deltaTime()         this frame's length in game time (0 while frozen)
//   realDeltaTime()     this frame's real length
//   smoothedFrameTime()   running average of recent game frame lengths
//   fixedDeltaTime()    length of a physics step (0.02 s)
//   stepFraction()      how far game time has gone past the last physics step, in steps (0..1):
//                       where a picture lies between the last two physics poses
//   timeScale()/setTimeScale(s)
//   frameCount()        frames run so far

#include <cstdint>

namespace ef {

class Time {
 public:
  double time() const { return time_; }
  double realTime() const { return realTime_; }
  float deltaTime() const { return deltaTime_; }
  float realDeltaTime() const { return realDeltaTime_; }
  float smoothedFrameTime() const { return smoothedFrameTime_; }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  float stepFraction() const {
    float f = fixedDeltaTime_ > 0 ? float(fixedAccumulator_ / double(fixedDeltaTime_)) : 0.0f;
    return f < 0 ? 0.0f : f > 1 ? 1.0f : f;
  }
  // Inside a physics step this is the step's game time; otherwise the frame's.
  double fixedTime() const { return fixedTime_; }
  float timeScale() const { return timeScale_; }
  void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  uint64_t frameCount() const { return frameCount_; }
  bool inFixedStep() const { return inFixedStep_; }

  // The longest game time one frame may cover, so a stall does not run hundreds of steps.
  static constexpr float kMaxDeltaTime = 1.0f / 3.0f;

 private:
  friend class World;
  double time_ = 0;
  double realTime_ = 0;
  double fixedTime_ = 0;
  double fixedAccumulator_ = 0;
  float deltaTime_ = 0;
  float realDeltaTime_ = 0;
  float smoothedFrameTime_ = 1.0f / 60.0f;
  float fixedDeltaTime_ = 0.02f;
  float timeScale_ = 1;
  uint64_t frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace ef
