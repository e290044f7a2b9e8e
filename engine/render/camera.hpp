#pragma once
// Camera: a perspective view from its object along the object's +z, with +y up and +x to the
// right. The pixel rectangle is the whole screen (world.screen()); screen points are pixels
// from the bottom-left corner, y up, with z the depth in world units in front of the camera.
//
//   fieldOfView (vertical degrees, 60), nearClip (0.3), farClip (1000), depth (draw order)
//   Camera::main(world)             first enabled camera marked isMain, on an active object
//   Camera::allCameras(world)       every enabled camera on an active object, in enable order
//   aspect()                        screen width / height
//   viewMatrix(), projectionMatrix()  world -> view (left-handed), view -> clip (GL depth -1..1)
//   worldToScreenPoint(w)           pixels x, y and depth z
//   screenToWorldPoint(s)           the world point at pixel (s.x, s.y), s.z in front of the camera
//   screenPointToRay(s)             from the near plane through pixel (s.x, s.y), unit direction

#include <vector>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

namespace ef {

class World;

struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};  // unit length
  [[nodiscard]] Vec3 getPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  float depth = 0.0f;
  Vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  // The camera presses and screen conversions go through (the player's view).
  bool isMain = false;

  [[nodiscard]] static Camera* main(const World& world);
  [[nodiscard]] static std::vector<Camera*> allCameras(const World& world);

  [[nodiscard]] float aspect() const;
  [[nodiscard]] Mat4 viewMatrix() const;
  [[nodiscard]] Mat4 projectionMatrix() const;

  [[nodiscard]] Vec3 worldToScreenPoint(const Vec3& world) const;
  [[nodiscard]] Vec3 screenToWorldPoint(const Vec3& screen) const;
  [[nodiscard]] Ray screenPointToRay(const Vec3& screen) const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  // Screen size in pixels, never zero.
  [[nodiscard]] Vec2 screenSize() const;
  [[nodiscard]] float tanHalfFov() const;
};

}  // namespace ef
