// What the drawing back end gathers: renderers, lights, particle systems, outlines, settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "engine/core/engine.hpp"
#include "engine/render/light.hpp"
#include "engine/render/outline.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_world.hpp"
#include "engine/render/renderer.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;
using testing_support::WorldTest;

namespace {

// Checks which components the RenderWorld service offers for drawing, and the shapes that skinned
// blades and mesh renderers derive from their transforms. Components appear in its lists without
// the tests registering them, are left out while they or a parent object are switched off, and
// stay tracked until they are destroyed. Destroying completes with the frame, so the tests step
// one before they count again. The helper deduces T from both arguments, which is why a
// MeshRenderer is cast to Renderer before it is looked up.
template <class T>
bool listed(const std::vector<T*>& list, const T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

TEST_F(WorldTest, QueriesListOnlyWhatIsShown) {
  RenderWorld& rw = world.service<RenderWorld>();
  auto* table = world.createObject("Table")->addComponent<MeshRenderer>(Primitive::Box);
  GameObject* rack = world.createObject("Rack");
  auto* hook = world.createObject("Hook", &rack->transform())->addComponent<MeshRenderer>(Primitive::Cylinder);
  auto* sun = world.createObject("Sun")->addComponent<Light>();
  EXPECT_TRUE(listed(rw.renderers(), static_cast<Renderer*>(table)));
  EXPECT_TRUE(listed(rw.renderers(), static_cast<Renderer*>(hook)));
  EXPECT_TRUE(listed(rw.lights(), sun));

  // Two ways of hiding: the hook goes with its inactive parent, the table through its own
  // component switch.
  rack->setActive(false);
  table->setEnabled(false);
  EXPECT_TRUE(rw.renderers().empty());
  // Table, hook and sun: the count includes the two that are hidden.
  EXPECT_EQ(rw.trackedCount(), 3u);

  // An object that starts switched off is listed once it is switched on.
  GameObject* lamp = world.createObject("Lamp");
  // Switched off before the light is added, so the light has never been active when it is first
  // looked up.
  lamp->setActive(false);
  auto* bulb = lamp->addComponent<Light>();
  EXPECT_FALSE(listed(rw.lights(), bulb));
  lamp->setActive(true);
  EXPECT_TRUE(listed(rw.lights(), bulb));

  world.destroy(rack);
  world.destroy(sun);
  frames(1);
  // Of four components, the hook goes with its parent rack and the sun with its own object, which
  // leaves the table and the bulb.
  EXPECT_EQ(rw.trackedCount(), 2u) << "destroyed components leave the lists";
}

TEST_F(WorldTest, OutlineMarksItsObjectWhileAttached) {
  RenderWorld& rw = world.service<RenderWorld>();
  GameObject* mould = world.createObject("Mould");
  EXPECT_FALSE(rw.isOutlined(*mould));
  mould->addComponent<Outline>();
  EXPECT_TRUE(rw.isOutlined(*mould));
  mould->removeComponent<Outline>();
  EXPECT_FALSE(rw.isOutlined(*mould)) << "cleared at once, though removal completes at the frame's end";
  frames(1);
  EXPECT_EQ(mould->getComponent<Outline>(), nullptr);
  mould->addComponent<Outline>();
  // One entry, not two: the removed outline left nothing behind in the list.
  EXPECT_EQ(rw.outlines().size(), 1u);
}

TEST_F(WorldTest, ParticleSystemsComeInSortingOrder) {
  RenderWorld& rw = world.service<RenderWorld>();
  auto* smoke = world.createObject("Smoke")->addComponent<ParticleSystem>();
  auto* collision = world.createObject("collision")->addComponent<ParticleSystem>();
  auto* sparks = world.createObject("Sparks")->addComponent<ParticleSystem>();
  collision->sortingOrder = 50;
  smoke->sortingOrder = 1;
  sparks->sortingOrder = 1;
  // The orders were set after the systems had been added, so the query has to use current values.
  // Smoke and sparks tie at 1 and keep the order they were created in.
  EXPECT_EQ(rw.particleSystems(), (std::vector<ParticleSystem*>{smoke, sparks, collision}));
}

TEST_F(WorldTest, EveryNewSceneStartsWithTheDefaultSky) {
  world.scenes().setBuildList({{"A", [](World&) {}}, {"B", [](World&) {}}});
  world.scenes().loadNow("A");
  RenderWorld& rw = world.service<RenderWorld>();
  ASSERT_NE(rw.settings().skybox, nullptr);
  EXPECT_EQ(rw.settings().skybox->shader(), ShaderKind::Sky);
  // Changes the sky material itself, not just the settings, so scene B passes only if it does not
  // get this edited material back.
  rw.settings().skybox->setFloat("_Rotation", 90);
  rw.settings().fog = true;
  world.scenes().loadNow("B");
  // Read through the reference taken in scene A: the service outlives the scene change, its
  // settings do not.
  EXPECT_EQ(rw.settings().skybox->getFloat("_Rotation"), 0.0f);
  EXPECT_FALSE(rw.settings().fog);
}

TEST_F(WorldTest, SkinnedBladeSegmentsFollowTheirBones) {
  GameObject* blade = world.createObject("Blade");
  auto* smr = blade->addComponent<SkinnedMeshRenderer>();
  smr->tipLength = 0.5f;
  Transform* parent = &blade->transform();
  for (int i = 0; i < 3; ++i) {
    GameObject* bone = world.createObject("Bone" + std::to_string(i), parent);
    // The first bone sits at the blade's origin and each later one 1 unit above its parent, so the
    // joints are at y = 0, 1 and 2.
    bone->transform().setLocalPosition({0, i == 0 ? 0.0f : 1.0f, 0});
    smr->bones.push_back(bone);
    parent = &bone->transform();
  }
  auto segs = smr->segments();
  ASSERT_EQ(segs.size(), 3u);
  EXPECT_TRUE(nearlyEqual(segs[0].start, {0, 0, 0}));
  EXPECT_TRUE(nearlyEqual(segs[1].end, {0, 2, 0}));
  // A segment runs from its bone to the next; the last has no next bone and extends by tipLength,
  // 2 + 0.5 = 2.5.
  EXPECT_TRUE(nearlyEqual(segs[2].end, {0, 2.5f, 0}));
  // The unit box maps onto the segment: centre at the middle, height the segment's length.
  Vec3 mid = Vec3(segs[1].matrix * Vec4(0, 0, 0, 1));
  Vec3 top = Vec3(segs[1].matrix * Vec4(0, 0.5f, 0, 1));
  EXPECT_TRUE(nearlyEqual(mid, {0, 1.5f, 0}));
  EXPECT_TRUE(nearlyEqual(top, {0, 2, 0}));

  // Bending the middle bone by 90 degrees about z swings everything above it.
  smr->bones[1]->transform().setLocalEulerAngles({0, 0, 90});
  segs = smr->segments();
  // Up turns into -x at the middle bone at (0, 1, 0), so the last bone lands at (-1, 1, 0) and the
  // tip 0.5 further out.
  EXPECT_TRUE(nearlyEqual(segs[1].end, {-1, 1, 0}));
  EXPECT_TRUE(nearlyEqual(segs[2].end, {-1.5f, 1, 0}));

  // The test does not take the bone out of the list, so segments() has to cope with an entry whose
  // object is gone.
  world.destroy(smr->bones[2].get());
  frames(1);
  EXPECT_EQ(smr->segments().size(), 2u) << "a bone that is gone is skipped";
}

TEST_F(WorldTest, ABentBladeIsDrawnAsOnePieceWithAPoint) {
  GameObject* blade = world.createObject("Blade");
  auto* smr = blade->addComponent<SkinnedMeshRenderer>();
  smr->width = 0.2f;
  smr->thickness = 0.05f;
  smr->tipLength = 0.4f;
  Transform* parent = &blade->transform();
  for (int i = 0; i < 3; ++i) {
    GameObject* bone = world.createObject("Bone" + std::to_string(i), parent);
    bone->transform().setLocalPosition({0, i == 0 ? 0.0f : 1.0f, 0});
    smr->bones.push_back(bone);
    parent = &bone->transform();
  }
  smr->bones[1]->transform().setLocalEulerAngles({0, 0, 40});
  smr->bones[2]->transform().setLocalEulerAngles({0, 0, -25});
  const Mesh& m = smr->bakedMesh();
  ASSERT_FALSE(m.indices.empty());
  // Where the segments meet they share their corners: four per joint, two where the point
  // narrows to its edge; separate boxes would leave eight corners at every joint.
  std::set<std::tuple<long, long, long>> corners;
  // A mesh may repeat a corner for each face that meets there; rounding to 1/10000 unit and
  // collecting in a set counts each place once.
  for (const Vec3& p : m.positions)
    corners.insert({std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)});
  EXPECT_EQ(corners.size(), 4u * 3 + 2);
  // The point lies at the tip, and across a bend the blade keeps at least its width.
  auto segs = smr->segments();
  bool tip = false;
  // The blade ends in an edge of two corners and not in a single vertex, so a vertex within one
  // thickness of the end is enough.
  for (const Vec3& p : m.positions) tip = tip || glm::length(p - segs.back().end) < smr->thickness;
  EXPECT_TRUE(tip);
  float widest = 0;
  for (const Vec3& p : m.positions)
    if (glm::length(p - segs[1].start) < 0.3f) widest = std::max(widest, glm::length(p - segs[1].start));
  // Half the diagonal of the cross-section is sqrt(0.2² + 0.05²) / 2, about 0.103. The joints are
  // 1 unit apart, so the 0.3 radius picks up corners of the middle one only.
  EXPECT_GE(widest, glm::length(Vec2(smr->width, smr->thickness)) * 0.5f * 0.99f);
}

TEST_F(WorldTest, MeshRendererBoundsFollowTheTransform) {
  auto* r = world.createObject("Pillar")->addComponent<MeshRenderer>(Primitive::Capsule);
  r->transform().setPosition({1, 2, 3});
  r->transform().setLocalScale({2, 1, 2});
  Bounds b = r->worldBounds();
  // The unscaled capsule reaches 0.5 sideways and 1 up and down; scaled by (2, 1, 2) that is 1 on
  // each axis around (1, 2, 3).
  EXPECT_TRUE(nearlyEqual(b.min, {0, 1, 2}));
  EXPECT_TRUE(nearlyEqual(b.max, {2, 3, 4}));
  EXPECT_EQ(r->primitive(), Primitive::Capsule);
  auto custom = std::make_shared<Mesh>(primitiveMesh(Primitive::Box));
  r->setMesh(custom);
  EXPECT_FALSE(r->primitive().has_value());
  // Compares addresses: the renderer uses the given mesh itself, not a copy.
  EXPECT_EQ(&r->mesh(), custom.get());
}
