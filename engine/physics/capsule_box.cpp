#include "engine/physics/capsule_box.hpp"

#include <algorithm>
#include <array>
#include <new>

namespace ef::physics_detail {

namespace {

// The squared distance of x from [-h, h], and the bound it lies beyond (0 inside).
btScalar outside(btScalar x, btScalar h, btScalar& bound) {
  if (x > h) {
    bound = h;
    return (x - h) * (x - h);
  }
  if (x < -h) {
    bound = -h;
    return (x + h) * (x + h);
  }
  bound = 0;
  return 0;
}

btScalar squaredDistance(const btVector3& q, const btVector3& h) {
  btScalar unused = 0;
  return outside(q.x(), h.x(), unused) + outside(q.y(), h.y(), unused) + outside(q.z(), h.z(), unused);
}

}  // namespace

btScalar CapsuleBoxContact::closest(const btVector3& p, const btVector3& d, const btVector3& h, btScalar& t) {
  // Where the segment crosses a face plane, the set of axes it lies beyond changes; between two
  // crossings the squared distance is one quadratic in t.
  std::array<btScalar, 8> cuts{};
  size_t n = 0;
  cuts[n++] = 0;
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0) continue;
    for (btScalar side : {-h[i], h[i]}) {
      btScalar c = (side - p[i]) / d[i];
      if (!(c > 0 && c < 1)) continue;
      size_t k = n++;  // kept sorted as they come
      for (; k > 1 && cuts[k - 1] > c; --k) cuts[k] = cuts[k - 1];
      cuts[k] = c;
    }
  }
  cuts[n++] = 1;
  t = 0;
  btScalar best = squaredDistance(p, h);
  for (size_t k = 0; k + 1 < n; ++k) {
    btScalar lo = cuts[k], hi = cuts[k + 1];
    if (hi <= lo) continue;
    btVector3 mid = p + d * ((lo + hi) / 2);
    btScalar a = 0, b = 0;  // the quadratic a t^2 + b t + c on this stretch
    for (int i = 0; i < 3; ++i) {
      btScalar bound = 0;
      if (outside(mid[i], h[i], bound) == 0) continue;
      a += d[i] * d[i];
      b += 2 * d[i] * (p[i] - bound);
    }
    btScalar at = a > 0 ? std::clamp(-b / (2 * a), lo, hi) : lo;
    for (btScalar c : {at, hi}) {
      btScalar dist = squaredDistance(p + d * c, h);
      if (dist < best) {
        best = dist;
        t = c;
      }
    }
  }
  return best;
}

CapsuleBoxContact::CapsuleBoxContact(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
                                     const btCollisionObjectWrapper* b, bool boxFirst)
    : btActivatingCollisionAlgorithm(ci, a, b), manifold_(ci.m_manifold), boxFirst_(boxFirst) {
  if (!manifold_ && m_dispatcher->needsCollision(a->getCollisionObject(), b->getCollisionObject())) {
    manifold_ = m_dispatcher->getNewManifold(a->getCollisionObject(), b->getCollisionObject());
    ownManifold_ = true;
  }
}

CapsuleBoxContact::~CapsuleBoxContact() {
  if (general_) {
    general_->~btCollisionAlgorithm();
    m_dispatcher->freeCollisionAlgorithm(general_);
  }
  if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
}

void CapsuleBoxContact::getAllContactManifolds(btManifoldArray& manifolds) {
  if (manifold_ && ownManifold_) manifolds.push_back(manifold_);
}

btCollisionAlgorithm* CapsuleBoxContact::general(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) {
  if (!general_) {
    btCollisionAlgorithmConstructionInfo ci(m_dispatcher, 0);
    ci.m_manifold = manifold_;  // it writes into this pair's manifold and never owns it
    // The configuration still holds Bullet's own test for the pair, whatever the dispatcher uses.
    auto* d = static_cast<btCollisionDispatcher*>(m_dispatcher);
    general_ = d->getCollisionConfiguration()
                   ->getCollisionAlgorithmCreateFunc(a->getCollisionShape()->getShapeType(),
                                                     b->getCollisionShape()->getShapeType())
                   ->CreateCollisionAlgorithm(ci, a, b);
  }
  return general_;
}

void CapsuleBoxContact::processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                         const btDispatcherInfo& info, btManifoldResult* out) {
  if (!manifold_) return;
  out->setPersistentManifold(manifold_);
  const btCollisionObjectWrapper* capW = boxFirst_ ? b : a;
  const btCollisionObjectWrapper* boxW = boxFirst_ ? a : b;
  const auto* cap = static_cast<const btCapsuleShape*>(capW->getCollisionShape());
  const auto* box = static_cast<const btBoxShape*>(boxW->getCollisionShape());
  const btTransform& ct = capW->getWorldTransform();
  const btTransform& bt = boxW->getWorldTransform();

  btVector3 axis(0, 0, 0);
  axis[cap->getUpAxis()] = cap->getHalfHeight();
  btVector3 top = bt.invXform(ct(axis)), bottom = bt.invXform(ct(-axis));
  btVector3 inner = box->getHalfExtentsWithoutMargin();
  btScalar t = 0;
  btScalar d2 = closest(bottom, top - bottom, inner, t);
  // Within a tenth of a millimetre the way out is no longer worth reading from the two points.
  constexpr btScalar kTouching2 = btScalar(1e-8);
  if (d2 <= kTouching2) {
    // The segment reaches into the inner box: Bullet's general test finds the way out.
    general(a, b)->processCollision(a, b, info, out);
  } else {
    btVector3 onSegment = bottom + (top - bottom) * t;
    btVector3 onBox = onSegment;
    onBox.setMax(-inner);
    onBox.setMin(inner);
    btScalar dist = btSqrt(d2);
    btVector3 n = bt.getBasis() * ((onSegment - onBox) / dist);  // from the box to the capsule
    btScalar radius = cap->getRadius(), margin = box->getMargin();
    btScalar depth = dist - radius - margin;
    if (depth < manifold_->getContactBreakingThreshold() + out->m_closestPointDistanceThreshold) {
      // The normal and point are given on the second of the pair, as Bullet's tests give them.
      if (boxFirst_)
        out->addContactPoint(-n, bt(onSegment) - n * radius, depth);
      else
        out->addContactPoint(n, bt(onBox) + n * margin, depth);
    }
  }
  if (ownManifold_) out->refreshContactPoints();
}

btCollisionAlgorithm* CapsuleBoxContact::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                              const btCollisionObjectWrapper* a,
                                                                              const btCollisionObjectWrapper* b) {
  void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxContact));
  return new (mem) CapsuleBoxContact(ci, a, b, m_swapped);
}

void useClosedFormContacts(btCollisionDispatcher& dispatcher) {
  static CapsuleBoxContact::CreateFunc capsuleFirst, boxFirst;
  boxFirst.m_swapped = true;
  dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &capsuleFirst);
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &boxFirst);
}

}  // namespace ef::physics_detail
