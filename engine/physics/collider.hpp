#pragma once
// Colliders: the shapes the physics world, ray casts and pointer picking see.
//
// A collider belongs to the nearest enabled Rigidbody on its object or above it and moves with
// that body; with none it is static and follows its transform whenever code moves it. Shapes
// scale with the object's world scale (a unit Box on an object scaled (2, 0.1, 1) is a 2 x 0.1
// x 1 slab). A trigger never pushes: it reports overlaps with every other collider, static,
// kinematic or dynamic alike.
//
//   BoxCollider(size = (1,1,1), center = 0)       size()/setSize(v)
//   SphereCollider(radius = 0.5, center = 0)      radius()/setRadius(r)  (the object's own units)
//   CapsuleCollider(radius = 0.5, height = 2, axis = 1 (y), center = 0)
//   MeshCollider(mesh = unit box)                 the convex hull of mesh's vertices
//   center()/setCenter(c)                          offset in the object's local space
//   isTrigger()/setTrigger(b)
//   setEnabled(b)                                  a switched-off collider leaves the world
//   attachedRigidbody()                            the body it belongs to, or null (static)
//   passesPointer                                  false by default; true: pointer picking looks
//                                                  through it to what lies behind (a character
//                                                  standing before what the player taps)
//
// Events, after each physics step, reach every enabled component of the collider's object and,
// when different, of the object carrying its rigid body:
//   onTriggerBegin(Collider& other) / onTriggerEnd(Collider& other)
//   onContactEnter / onContactStay (every later step) / onContactExit (const Contact&)
// A pair whose collider is switched off or whose object is deactivated ends with an exit to the
// side still taking part; a pair whose collider or object is destroyed ends silently.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

namespace ef {

class Physics;
class Rigidbody;
struct Mesh;

struct ContactPoint {
  Vec3 point{0};
  Vec3 normal{0};        // points from the other collider toward this one
  float separation = 0;  // negative while the shapes overlap
};

// What a contact event hands to the components of one side.
struct Contact {
  Collider* collider = nullptr;      // the other collider
  GameObject* gameObject = nullptr;  // its object
  Rigidbody* rigidbody = nullptr;    // its body, null when it is static
  Vec3 relativeVelocity{0};          // this side's velocity minus the other's
  Vec3 normal{0};                    // mean contact normal, from the other toward this side
  std::array<ContactPoint, 4> points{};
  int pointCount = 0;

  [[nodiscard]] std::span<const ContactPoint> contacts() const { return {points.data(), size_t(pointCount)}; }
  [[nodiscard]] const std::string& tag() const;
  [[nodiscard]] Transform& transform() const;
};

class Collider : public Component {
 public:
  enum class Kind { Box, Sphere, Capsule, Mesh };

  bool passesPointer = false;

  [[nodiscard]] Kind kind() const { return kind_; }
  [[nodiscard]] bool isTrigger() const { return trigger_; }
  void setTrigger(bool trigger);
  [[nodiscard]] const Vec3& center() const { return center_; }
  void setCenter(const Vec3& c);

  // The nearest enabled rigid body on this object or above it that is not being destroyed.
  [[nodiscard]] Rigidbody* attachedRigidbody() const;

  void onEnable() override;
  void onDisable() override;

 protected:
  Collider(Kind kind, const Vec3& center) : kind_(kind), center_(center) {}
  void shapeChanged();

 private:
  friend class Physics;
  Kind kind_;
  Vec3 center_;
  bool trigger_ = false;
  Physics* physics_ = nullptr;
  int slot_ = -1;
};

class BoxCollider final : public Collider {
 public:
  explicit BoxCollider(const Vec3& size = Vec3(1), const Vec3& center = Vec3(0))
      : Collider(Kind::Box, center), size_(size) {}
  [[nodiscard]] const Vec3& size() const { return size_; }
  void setSize(const Vec3& s);

 private:
  Vec3 size_;
};

class SphereCollider final : public Collider {
 public:
  explicit SphereCollider(float radius = 0.5f, const Vec3& center = Vec3(0))
      : Collider(Kind::Sphere, center), radius_(radius) {}
  [[nodiscard]] float radius() const { return radius_; }
  void setRadius(float r);

 private:
  float radius_;
};

class CapsuleCollider final : public Collider {
 public:
  // axis: 0 = x, 1 = y, 2 = z; height is end to end, caps included.
  explicit CapsuleCollider(float radius = 0.5f, float height = 2.0f, int axis = 1, const Vec3& center = Vec3(0))
      : Collider(Kind::Capsule, center), radius_(radius), height_(height), axis_(axis < 0 || axis > 2 ? 1 : axis) {}
  [[nodiscard]] float radius() const { return radius_; }
  [[nodiscard]] float height() const { return height_; }
  [[nodiscard]] int axis() const { return axis_; }
  void setRadius(float r);
  void setHeight(float h);
  void setAxis(int a);

 private:
  float radius_;
  float height_;
  int axis_;
};

class MeshCollider final : public Collider {
 public:
  // The mesh must outlive the collider (the generated primitives always do). Null is a unit box.
  explicit MeshCollider(const Mesh* mesh = nullptr) : Collider(Kind::Mesh, Vec3(0)), mesh_(mesh) {}
  [[nodiscard]] const Mesh* mesh() const { return mesh_; }
  void setMesh(const Mesh* m);

 private:
  const Mesh* mesh_;
};

}  // namespace ef
