#pragma once
// Contacts between a capsule and a box, in closed form. The character stands on boxes every
// step, and Bullet's general convex test (an iterative closest-point search) was the largest
// part of the narrow phase. The geometry is Bullet's own: the capsule's segment swept by its
// radius against the box's inner box swept by its margin (the rounded box Bullet collides). The
// closest points of a segment and a box come from the few stretches of the segment over which
// the squared distance is one quadratic. A segment reaching into the inner box (a capsule sunk
// deeper than its radius and the margin) goes to Bullet's general test, which can push it out.
//
//   useClosedFormContacts(dispatcher)   capsule against box, either order, from now on
//   CapsuleBoxContact::closest(...)     the closest points of a segment and a box (for tests)

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <btBulletCollisionCommon.h>

namespace ef::physics_detail {

class CapsuleBoxContact final : public btActivatingCollisionAlgorithm {
 public:
  CapsuleBoxContact(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
                    const btCollisionObjectWrapper* b, bool boxFirst);
  ~CapsuleBoxContact() override;

  void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                        const btDispatcherInfo& info, btManifoldResult* out) override;
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }
  void getAllContactManifolds(btManifoldArray& manifolds) override;

  // The point of the segment p + t d (t in [0, 1]) nearest the box of half extents h about the
  // origin, as its t; the squared distance is returned.
  static btScalar closest(const btVector3& p, const btVector3& d, const btVector3& h, btScalar& t);

  struct CreateFunc final : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* a,
                                                   const btCollisionObjectWrapper* b) override;
  };

 private:
  btCollisionAlgorithm* general(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b);

  btPersistentManifold* manifold_ = nullptr;
  bool ownManifold_ = false;
  bool boxFirst_;
  btCollisionAlgorithm* general_ = nullptr;  // Bullet's test, for a sunk segment; made when first needed
};

void useClosedFormContacts(btCollisionDispatcher& dispatcher);

}  // namespace ef::physics_detail
