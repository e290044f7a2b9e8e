#pragma once
// FollowCamera (on the camera's object): keeps the camera behind and above a target and orbits
// it by the look axes. Each late update, on game time (it stands still at time scale 0):
//   - while `mobileControls` says true, yaw += "Camera X" * sensitivityX and
//     pitch -= "Camera Y" * sensitivityY (the on-screen look area's virtual axes, which already
//     are this frame's finger motion); otherwise the look axes are not read
//   - pitch stays within [minPitch, maxPitch] (degrees; positive looks down)
//   - the pivot is the target's position (a body's drawn position, Rigidbody::drawnPosition)
//     raised by `height`, followed with `sharpness` (per second; 0 snaps); the camera looks
//     along (pitch, yaw) at the pivot from `distance` away,
//     pulled in where a solid collider lies between (a ray cast back from the pivot, kept
//     `wallMargin` off the hit): a pull-in is immediate, the way back out is eased
// On start it takes the target's heading as its yaw (with alignOnStart) and snaps into place.
//
//   cam->target, alignOnStart, distance, height, pitch, yaw, minPitch, maxPitch, sensitivityX, sensitivityY,
//        sharpness, avoidWalls, wallMargin, mobileControls, lookXAxis, lookYAxis
//   cam->snap()      jump to the wanted place now
//   cam->pivot()     the point it looks at

#include <functional>
#include <string>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

namespace ef {

class FollowCamera : public Component {
 public:
  Ref<GameObject> target;
  bool alignOnStart = true;
  float distance = 4.5f;
  float height = 1.6f;
  float pitch = 18.0f;
  float yaw = 0.0f;
  float minPitch = -10.0f;
  float maxPitch = 65.0f;
  float sensitivityX = 3.0f;
  float sensitivityY = 2.0f;
  float sharpness = 12.0f;
  bool avoidWalls = true;
  float wallMargin = 0.2f;
  std::function<bool()> mobileControls;
  std::string lookXAxis = "Camera X";
  std::string lookYAxis = "Camera Y";

  void snap();
  [[nodiscard]] Vec3 pivot() const;

  void start() override;
  void afterMotion() override;

 private:
  [[nodiscard]] float clearDistance(const Vec3& from, const Vec3& back) const;
  void place(float dt);

  Vec3 followed_{0};
  float currentDistance_ = 0;
  bool placed_ = false;
};

}  // namespace ef
