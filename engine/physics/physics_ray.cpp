// Ray casts: the broadphase finds the candidates; boxes, spheres and capsules are then met in
// closed form, which is exact and several times cheaper than the general convex cast (the
// character probes the ground with a ray every step). Other shapes go to Bullet's own test.
// As there, a ray that starts inside a shape does not hit it.
#include "engine/physics/physics_impl.hpp"

namespace ef {

namespace {

struct LocalHit {
  btScalar fraction = 0;
  btVector3 normal{0, 0, 0};  // in the shape's frame
};

// The ray a + t (b - a), t in [0, limit], against the box of half extents h about the origin.
bool rayBox(const btVector3& a, const btVector3& b, const btVector3& h, btScalar limit, LocalHit& out) {
  btVector3 d = b - a;
  btScalar enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
  int axis = -1;
  btScalar side = 0;
  for (int i = 0; i < 3; ++i) {
    if (btFabs(d[i]) < btScalar(1e-12)) {
      if (a[i] < -h[i] || a[i] > h[i]) return false;
      continue;
    }
    btScalar inv = btScalar(1) / d[i];
    btScalar t0 = (-h[i] - a[i]) * inv, t1 = (h[i] - a[i]) * inv;
    btScalar s = -1;  // entering through the face facing -axis
    if (t0 > t1) {
      std::swap(t0, t1);
      s = 1;
    }
    if (t0 > enter) {
      enter = t0;
      axis = i;
      side = s;
    }
    exit = std::min(exit, t1);
    if (enter > exit) return false;
  }
  if (axis < 0 || enter < 0 || enter > limit) return false;
  out.fraction = enter;
  out.normal = btVector3(0, 0, 0);
  out.normal[axis] = side;
  return true;
}

// The nearest t >= 0 where the ray meets the sphere (c, r) from outside.
bool raySphere(const btVector3& a, const btVector3& d, const btVector3& c, btScalar r, btScalar& t) {
  btVector3 m = a - c;
  btScalar cc = m.dot(m) - r * r;
  if (cc < 0) return false;  // starts inside
  btScalar dd = d.dot(d), bb = m.dot(d);
  if (bb >= 0 || dd <= 0) return false;  // heading away
  btScalar disc = bb * bb - dd * cc;
  if (disc < 0) return false;
  t = (-bb - btSqrt(disc)) / dd;
  return t >= 0;
}

// A capsule along `axis`: the segment from -half to +half, swept by radius r.
bool rayCapsule(const btVector3& a, const btVector3& b, int axis, btScalar half, btScalar r, btScalar limit,
                LocalHit& out) {
  btVector3 d = b - a;
  btVector3 p0(0, 0, 0), p1(0, 0, 0);
  p0[axis] = -half;
  p1[axis] = half;
  // Inside: nearer than r to the segment.
  btScalar along = btClamped(a[axis], -half, half);
  btVector3 nearest(0, 0, 0);
  nearest[axis] = along;
  if ((a - nearest).length2() < r * r) return false;

  btScalar best = BT_LARGE_FLOAT;
  btVector3 normal(0, 0, 0);
  // The side: the infinite cylinder, between the end circles.
  int u = (axis + 1) % 3, v = (axis + 2) % 3;
  btScalar du = d[u], dv = d[v], au = a[u], av = a[v];
  btScalar qa = du * du + dv * dv;
  if (qa > btScalar(1e-12)) {
    btScalar qb = au * du + av * dv, qc = au * au + av * av - r * r;
    btScalar disc = qb * qb - qa * qc;
    if (disc >= 0 && qb < 0) {
      btScalar t = (-qb - btSqrt(disc)) / qa;
      btScalar y = a[axis] + t * d[axis];
      if (t >= 0 && y >= -half && y <= half) {
        best = t;
        normal = btVector3(0, 0, 0);
        normal[u] = au + t * du;
        normal[v] = av + t * dv;
      }
    }
  }
  // The two ends.
  for (const btVector3& c : {p0, p1}) {
    btScalar t;
    if (raySphere(a, d, c, r, t) && t < best) {
      best = t;
      normal = a + d * t - c;
    }
  }
  if (best > limit) return false;
  out.fraction = best;
  out.normal = normal.length2() > btScalar(1e-12) ? normal.normalized() : btVector3(0, 1, 0);
  return true;
}

// In closed form when the shape allows it; `known` is false for shapes left to Bullet.
bool primitiveHit(const btCollisionShape& shape, const btVector3& a, const btVector3& b, btScalar limit, LocalHit& out,
                  bool& known) {
  known = true;
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      return rayBox(a, b, static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(), limit, out);
    case SPHERE_SHAPE_PROXYTYPE: {
      btScalar t;
      btVector3 d = b - a;
      if (!raySphere(a, d, btVector3(0, 0, 0), static_cast<const btSphereShape&>(shape).getRadius(), t) || t > limit)
        return false;
      out.fraction = t;
      out.normal = (a + d * t).normalized();
      return true;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& c = static_cast<const btCapsuleShape&>(shape);
      return rayCapsule(a, b, c.getUpAxis(), c.getHalfHeight(), c.getRadius(), limit, out);
    }
    default: known = false; return false;
  }
}

// Bullet's test for one child of a compound, reported as that child.
struct ChildResult final : btCollisionWorld::RayResultCallback {
  ChildResult(btCollisionWorld::RayResultCallback& to, int index) : parent(to), child(index) {
    m_closestHitFraction = to.m_closestHitFraction;
    m_collisionFilterGroup = to.m_collisionFilterGroup;
    m_collisionFilterMask = to.m_collisionFilterMask;
    m_flags = to.m_flags;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    btCollisionWorld::LocalShapeInfo info{-1, child};
    btCollisionWorld::LocalRayResult mine(r.m_collisionObject, &info, r.m_hitNormalLocal, r.m_hitFraction);
    m_closestHitFraction = parent.addSingleResult(mine, normalInWorldSpace);
    return m_closestHitFraction;
  }
  btCollisionWorld::RayResultCallback& parent;
  int child;
};

struct RayWalk final : btBroadphaseRayCallback {
  RayWalk(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb)
      : rayFrom(from), rayTo(to), result(cb) {
    btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0 ? 1 : 0;
    }
    m_lambda_max = dir.dot(to - from);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (result.m_closestHitFraction == btScalar(0)) return false;
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!result.needsCollision(o->getBroadphaseHandle())) return true;
    const btCollisionShape* shape = o->getCollisionShape();
    const btTransform& pose = o->getWorldTransform();
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      for (int k = 0; k < compound->getNumChildShapes(); ++k)
        test(o, *compound->getChildShape(k), pose * compound->getChildTransform(k), k);
    } else {
      test(o, *shape, pose, -1);
    }
    return true;
  }

  void test(btCollisionObject* o, const btCollisionShape& shape, const btTransform& pose, int child) {
    btVector3 a = pose.invXform(rayFrom), b = pose.invXform(rayTo);
    LocalHit hit;
    bool known = false;
    if (primitiveHit(shape, a, b, result.m_closestHitFraction, hit, known)) {
      btCollisionWorld::LocalShapeInfo info{-1, child};
      btCollisionWorld::LocalRayResult r(o, child >= 0 ? &info : nullptr, pose.getBasis() * hit.normal, hit.fraction);
      result.addSingleResult(r, true);
    } else if (!known) {
      btTransform from(btMatrix3x3::getIdentity(), rayFrom), to(btMatrix3x3::getIdentity(), rayTo);
      if (child < 0) {
        btCollisionWorld::rayTestSingle(from, to, o, &shape, pose, result);
      } else {
        ChildResult forward(result, child);
        btCollisionWorld::rayTestSingle(from, to, o, &shape, pose, forward);
      }
    }
  }

  btVector3 rayFrom, rayTo;
  btCollisionWorld::RayResultCallback& result;
};

}  // namespace

void Physics::Impl::castRay(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb) {
  RayWalk walk(from, to, cb);
  broadphase.rayTest(from, to, walk);
}

}  // namespace ef
