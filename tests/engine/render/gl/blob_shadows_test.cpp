// Blob shadows: where they land is the ground query's answer (y = 0 without one), and objects
// that move by themselves throw shadows of their own.
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/render/gl/blob_shadows.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_world.hpp"
#include "engine/render/renderer.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;
using ef::GroundHit;
using ef::GroundQuery;
using ef::gl::BlobShadow;

namespace {

class BlobShadows : public testing_support::WorldTest {
 protected:
  // The sphere is scaled to half size, so its lowest point lies 0.25 under `at`: a ball at y = 3
  // reaches down to 2.75. The position is set in world space, so a parent does not shift it.
  GameObject* ball(const char* name, Vec3 at, GameObject* parent = nullptr) {
    GameObject* g = world.createObject(name, parent ? &parent->transform() : nullptr);
    g->transform().setPosition(at);
    g->transform().setLocalScale(Vec3(0.5f));
    g->addComponent<MeshRenderer>(Primitive::Sphere, Material::create(name, ShaderKind::Lit, kWhite));
    return g;
  }
  // Runs one frame before gathering, so every call also advances the world. The list is new each
  // time, and shadows from an earlier query cannot add to the count.
  std::vector<BlobShadow> shadows(const GroundQuery& q) {
    frames(1);
    std::vector<BlobShadow> out;
    gl::gatherBlobShadows(world, world.service<RenderWorld>().renderers(), q, out);
    return out;
  }
};

TEST_F(BlobShadows, LandWhereTheGroundQuerySays) {
  ball("Ball", {2, 3, 1});
  struct Case {
    const char* what;
    GroundQuery query;
    int count;
    float y;
  };
  GroundQuery onShelf, nothing, wall;
  // Captured by reference, so the copy of `onShelf` stored in `cases` still writes here. No other
  // query touches it.
  Vec3 asked(0);
  onShelf.below = [&](World&, const Vec3& from, float) -> std::optional<GroundHit> {
    asked = from;
    return GroundHit{{from.x, 1.5f, from.z}, {0, 1, 0}};
  };
  nothing.below = [](World&, const Vec3&, float) -> std::optional<GroundHit> { return std::nullopt; };
  // The normal points almost sideways, (1, 0.1, 0). Such a hit drops the shadow altogether, unlike
  // a query that finds nothing, which falls back to y = 0.
  wall.below = [](World&, const Vec3& from, float) -> std::optional<GroundHit> {
    return GroundHit{{from.x, 1.0f, from.z}, {1, 0.1f, 0}};
  };
  const Case cases[] = {{"no query", {}, 1, 0.0f},
                        {"a shelf below", onShelf, 1, 1.5f},
                        {"nothing below", nothing, 1, 0.0f},
                        {"a wall below", wall, 0, 0.0f}};
  for (const Case& c : cases) {
    std::vector<BlobShadow> s = shadows(c.query);
    ASSERT_EQ(int(s.size()), c.count) << c.what;
    if (s.empty()) continue;
    EXPECT_NEAR(s[0].center.x, 2, 1e-4) << c.what;
    EXPECT_NEAR(s[0].center.z, 1, 1e-4) << c.what;
    EXPECT_NEAR(s[0].center.y, c.y, 0.02f) << c.what;
  }
  // Asked from just under the ball's lowest point.
  EXPECT_NEAR(asked.y, 3 - 0.25f + 0.02f, 1e-3);
  // Nearer the ground, darker and tighter.
  float highDark = shadows({})[0].darkness, highSize = shadows({})[0].halfSize.x;
  // The shelf at 1.5 is 1.25 below the ball's lowest point, against 2.75 for the ground at y = 0.
  EXPECT_GT(shadows(onShelf)[0].darkness, highDark);
  EXPECT_LT(shadows(onShelf)[0].halfSize.x, highSize);
}

TEST_F(BlobShadows, AnObjectMovingAloneThrowsItsOwn) {
  GameObject* pair = world.createObject("Pair");
  ball("Left", {0, 0.5f, 0}, pair);
  GameObject* right = ball("Right", {1.2f, 0.5f, 0}, pair);
  EXPECT_EQ(shadows({}).size(), 1u) << "a small group throws one shadow";
  GroundQuery q;
  q.movesAlone = [&](const GameObject& g) { return &g == right; };
  std::vector<BlobShadow> s = shadows(q);
  ASSERT_EQ(s.size(), 2u);
  // Min and max keep the check free of the order in which shadows are gathered. Left's shadow must
  // sit at 0, not at 0.6, the middle of the pair.
  EXPECT_NEAR(std::min(s[0].center.x, s[1].center.x), 0, 1e-4);
  EXPECT_NEAR(std::max(s[0].center.x, s[1].center.x), 1.2f, 1e-4);
}

}  // namespace
