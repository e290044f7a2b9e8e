#include "engine/render/camera.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"

namespace ef {

namespace {
// The enabled cameras of one world, in the order they were switched on; each camera removes
// itself when it is switched off or destroyed.
struct CameraList : Subsystem {
  std::vector<Camera*> cams;
};

const std::vector<Camera*>& camerasOf(const World& world) {
  static const std::vector<Camera*> none;
  const CameraList* list = world.findService<CameraList>();
  return list ? list->cams : none;
}

void unregister(Camera* c) {
  if (CameraList* list = c->world().findService<CameraList>())
    list->cams.erase(std::remove(list->cams.begin(), list->cams.end(), c), list->cams.end());
}
}  // namespace

void Camera::onEnable() {
  auto& r = world().service<CameraList>().cams;
  if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void Camera::onDisable() { unregister(this); }
void Camera::onDestroy() { unregister(this); }

Camera* Camera::main(const World& world) {
  for (Camera* c : camerasOf(world)) {
    if (!c->liveAndEnabled() || c->destroying() || c->gameObject().destroying()) continue;
    if (c->isMain) return c;
  }
  return nullptr;
}

std::vector<Camera*> Camera::allCameras(const World& world) {
  std::vector<Camera*> out;
  for (Camera* c : camerasOf(world))
    if (c->liveAndEnabled() && !c->destroying()) out.push_back(c);
  return out;
}

Vec2 Camera::screenSize() const {
  const Screen& s = world().screen();
  return {float(std::max(1, s.width)), float(std::max(1, s.height))};
}

float Camera::aspect() const {
  Vec2 s = screenSize();
  return s.x / s.y;
}

float Camera::tanHalfFov() const {
  float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
  return std::tan(fov * 0.5f * kDeg2Rad);
}

Mat4 Camera::viewMatrix() const {
  // The camera's pose without scale: a scaled camera object must not stretch the view.
  return glm::inverse(composeTRS(transform().position(), transform().rotation(), Vec3(1)));
}

Mat4 Camera::projectionMatrix() const {
  float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
  return glm::perspectiveLH_NO(fov * kDeg2Rad, aspect(), nearClip, farClip);
}

// The conversions run in double: a pixel near the top of a 1920-pixel screen has little
// precision to spare in float, and a round trip should give back the same pixel.
namespace {
struct Pose {
  glm::dvec3 pos;
  glm::dquat rot;
};
Pose poseOf(const Transform& t) { return {glm::dvec3(t.position()), glm::dquat(t.rotation())}; }
}  // namespace

Vec3 Camera::worldToScreenPoint(const Vec3& p) const {
  Pose cam = poseOf(transform());
  glm::dvec3 local = glm::conjugate(cam.rot) * (glm::dvec3(p) - cam.pos);
  Vec2 size = screenSize();
  double t = tanHalfFov();
  // A point in the camera's own plane has no projection; keep it finite.
  double z = std::abs(local.z) < 1e-12 ? (local.z < 0 ? -1e-12 : 1e-12) : local.z;
  double ndcX = local.x / (z * t * aspect());
  double ndcY = local.y / (z * t);
  return {float((ndcX * 0.5 + 0.5) * size.x), float((ndcY * 0.5 + 0.5) * size.y), float(local.z)};
}

Vec3 Camera::screenToWorldPoint(const Vec3& s) const {
  Pose cam = poseOf(transform());
  Vec2 size = screenSize();
  double t = tanHalfFov();
  double ndcX = double(s.x) / size.x * 2.0 - 1.0;
  double ndcY = double(s.y) / size.y * 2.0 - 1.0;
  glm::dvec3 local{ndcX * s.z * t * aspect(), ndcY * s.z * t, double(s.z)};
  return Vec3(cam.pos + cam.rot * local);
}

Ray Camera::screenPointToRay(const Vec3& s) const {
  Pose cam = poseOf(transform());
  Vec2 size = screenSize();
  double t = tanHalfFov();
  double ndcX = double(s.x) / size.x * 2.0 - 1.0;
  double ndcY = double(s.y) / size.y * 2.0 - 1.0;
  glm::dvec3 dirLocal = glm::normalize(glm::dvec3(ndcX * t * aspect(), ndcY * t, 1.0));
  Ray ray;
  ray.direction = Vec3(cam.rot * dirLocal);
  // Start on the near plane: what lies between the lens and the near plane is not seen.
  ray.origin = Vec3(cam.pos + cam.rot * (dirLocal * (double(nearClip) / dirLocal.z)));
  return ray;
}

}  // namespace ef
