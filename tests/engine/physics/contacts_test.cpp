// Capsule against box in closed form, checked against Bullet's general convex test on the same
// pairs: turned and scaled shapes, capsules along each axis, both orders of the pair, capsules
// as parts of a compound, from well apart to sunk below the radius.
#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/physics/capsule_box.hpp"

namespace {

using ef::physics_detail::CapsuleBoxContact;

struct Contact {
  bool found = false;
  btScalar distance = 0;
  btVector3 normal{0, 0, 0}, onA{0, 0, 0}, onB{0, 0, 0};
};

// One pass of the narrow phase over the pair (a, b) with the given dispatcher; the deepest
// point of what it reports.
Contact meet(btCollisionDispatcher& dispatcher, btCollisionObject& a, btCollisionObject& b) {
  btCollisionObjectWrapper wa(nullptr, a.getCollisionShape(), &a, a.getWorldTransform(), -1, -1);
  btCollisionObjectWrapper wb(nullptr, b.getCollisionShape(), &b, b.getWorldTransform(), -1, -1);
  btCollisionAlgorithm* alg = dispatcher.findAlgorithm(&wa, &wb, nullptr, BT_CONTACT_POINT_ALGORITHMS);
  btManifoldResult result(&wa, &wb);
  btDispatcherInfo info;
  alg->processCollision(&wa, &wb, info, &result);
  btManifoldArray manifolds;
  alg->getAllContactManifolds(manifolds);
  Contact c;
  for (int m = 0; m < manifolds.size(); ++m) {
    const btPersistentManifold& mf = *manifolds[m];
    bool flip = mf.getBody0() != &a;
    for (int k = 0; k < mf.getNumContacts(); ++k) {
      const btManifoldPoint& p = mf.getContactPoint(k);
      if (c.found && p.getDistance() >= c.distance) continue;
      c = {true, p.getDistance(), flip ? -p.m_normalWorldOnB : p.m_normalWorldOnB,
           flip ? p.m_positionWorldOnB : p.m_positionWorldOnA, flip ? p.m_positionWorldOnA : p.m_positionWorldOnB};
    }
  }
  alg->~btCollisionAlgorithm();
  dispatcher.freeCollisionAlgorithm(alg);
  return c;
}

TEST(CapsuleBoxContactTest, AgreesWithBulletsGeneralTestOnEveryPairKind) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher bullet(&config), closed(&config);
  ef::physics_detail::useClosedFormContacts(closed);

  std::mt19937 rng(11);
  auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto turn = [&] {
    btQuaternion q(uni(-1, 1), uni(-1, 1), uni(-1, 1), uni(-1, 1));
    return q.normalized();
  };
  int touching = 0, apart = 0, sunk = 0, deep = 0;
  for (int i = 0; i < 1500; ++i) {
    // A box, sometimes scaled, with the small margin the engine gives small boxes.
    btVector3 half(uni(0.1f, 3), uni(0.1f, 3), uni(0.1f, 3));
    btBoxShape box(half);
    box.setMargin(std::min(0.04f, 0.2f * half[half.minAxis()]));
    if (i % 5 == 0) box.setLocalScaling(btVector3(uni(0.5f, 2), uni(0.5f, 2), uni(0.5f, 2)));
    btCollisionObject boxObj;
    boxObj.setCollisionShape(&box);
    btTransform boxPose(turn(), btVector3(uni(-5, 5), uni(-5, 5), uni(-5, 5)));
    boxObj.setWorldTransform(boxPose);

    float r = uni(0.1f, 0.8f), h = uni(0, 2);
    std::unique_ptr<btCapsuleShape> cap;
    switch (i % 3) {
      case 0: cap = std::make_unique<btCapsuleShapeX>(r, h); break;
      case 1: cap = std::make_unique<btCapsuleShape>(r, h); break;
      default: cap = std::make_unique<btCapsuleShapeZ>(r, h); break;
    }
    // Its centre near a random point of the box's surface, from well outside to sunk in.
    btVector3 dir(uni(-1, 1), uni(-1, 1), uni(-1, 1));
    if (dir.length2() < 1e-4f) dir = btVector3(0, 1, 0);
    dir.normalize();
    btVector3 scaled = box.getHalfExtentsWithMargin();
    btVector3 onBox = boxPose(dir * (1 / std::max({std::abs(dir.x() / scaled.x()), std::abs(dir.y() / scaled.y()),
                                                   std::abs(dir.z() / scaled.z())})));
    btVector3 out = (onBox - boxPose.getOrigin()).normalized();
    btTransform capPose(turn(), onBox + out * (r * uni(-1.2f, 1.6f) + h * uni(0.25f, 0.8f)));

    btCollisionObject capObj;
    btCompoundShape compound;
    if (i % 4 == 3) {
      // As a part of a moving body: one child of a compound, off its centre.
      btTransform part(turn(), btVector3(uni(-1, 1), uni(-1, 1), uni(-1, 1)));
      compound.addChildShape(part, cap.get());
      capObj.setCollisionShape(&compound);
      capObj.setWorldTransform(capPose * part.inverse());
    } else {
      capObj.setCollisionShape(cap.get());
      capObj.setWorldTransform(capPose);
    }

    auto fromSegment = [&](const btVector3& x) {
      btVector3 l = capPose.invXform(x), axis(0, 0, 0);
      axis[cap->getUpAxis()] = 1;
      btScalar along = std::clamp(l.dot(axis), -cap->getHalfHeight(), cap->getHalfHeight());
      return (l - axis * along).length();
    };
    auto fromInnerBox = [&](const btVector3& x) {
      btVector3 l = boxPose.invXform(x), inner = box.getHalfExtentsWithoutMargin(), q = l;
      q.setMax(-inner);
      q.setMin(inner);
      return (l - q).length();
    };
    for (bool boxFirst : {false, true}) {
      btCollisionObject& a = boxFirst ? boxObj : capObj;
      btCollisionObject& b = boxFirst ? capObj : boxObj;
      Contact want = meet(bullet, a, b), got = meet(closed, a, b);
      SCOPED_TRACE(testing::Message() << "case " << i << (boxFirst ? " box first" : " capsule first")
                                      << " bullet distance " << want.distance);
      // Right at the reach of a contact either may report it.
      btScalar reach = gContactBreakingThreshold;
      if (want.found != got.found) {
        EXPECT_NEAR(want.found ? want.distance : got.distance, reach, 2e-3f);
        continue;
      }
      if (!want.found) {
        ++apart;
        continue;
      }
      if (want.distance < -r) ++sunk;
      if (want.distance < -r - box.getMargin()) ++deep;  // the segment inside: Bullet's test answers
      ++touching;
      EXPECT_NEAR(got.distance, want.distance, 2e-3f);
      EXPECT_GT(got.normal.dot(want.normal), 0.995f);
      // The points lie on the two surfaces (where a capsule lies along a face many points are
      // nearest, and the two tests may pick different ones), that far apart along the normal,
      // which runs from the second of the pair to the first.
      const btVector3& onCap = boxFirst ? got.onB : got.onA;
      const btVector3& onBoxSide = boxFirst ? got.onA : got.onB;
      EXPECT_NEAR(fromSegment(onCap), r, 1e-3f);
      EXPECT_NEAR(fromInnerBox(onBoxSide), box.getMargin(), 1e-3f);
      EXPECT_NEAR((got.onA - got.onB).dot(got.normal), got.distance, 1e-3f);
    }
  }
  // The draw covers contacts, clear misses, capsules sunk past their radius and deeper still.
  EXPECT_GT(touching, 1000);
  EXPECT_GT(apart, 300);
  EXPECT_GT(sunk, 20);
  EXPECT_GT(deep, 10);
}

// Between breaks in the set of faces it lies beyond, the squared distance is a quadratic; the
// minimum is found wherever it lies along the segment.
TEST(CapsuleBoxContactTest, ClosestPointOfASegmentAndABox) {
  const btVector3 h(1, 2, 3);
  struct Case {
    btVector3 p, d;
    btScalar t, d2;
  };
  const Case cases[] = {
      {{3, 0, 0}, {0, 1, 0}, 0, 4},                // alongside a face: the first end
      {{3, 3, 0}, {0, -2, 0}, 0.5f, 4},            // over a face's edge and on
      {{3, 1, 0}, {-3, 3, 0}, 0.5f, 0.5f},         // past an edge, nearest inside a stretch
      {{2, 1.5f, 0}, {-2, 2, 0}, 0.375f, 0.125f},  // the same, off the middle
      {{0, 0, 5}, {0, 0, 0}, 0, 4},                // a point (a sphere)
      {{0, 0, 0}, {5, 5, 5}, 0, 0},                // starting inside
      {{2, 3, 4}, {-4, -6, -8}, 0, 0},             // through the box
  };
  for (const Case& c : cases) {
    btScalar t = -1;
    btScalar d2 = CapsuleBoxContact::closest(c.p, c.d, h, t);
    EXPECT_NEAR(d2, c.d2, 1e-5f) << c.p.x() << "," << c.p.y();
    if (c.d2 > 0) {
      EXPECT_NEAR(t, c.t, 1e-5f) << c.p.x() << "," << c.p.y();
    }
  }
}

}  // namespace
