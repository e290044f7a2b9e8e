// Shared materials, per-renderer instances and material properties.
#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/render/renderer.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;
using testing_support::WorldTest;

namespace {

class MaterialTest : public WorldTest {
 protected:
  // Without a material the renderer is handed a null pointer, which is how the test of an empty
  // renderer gets its start. The world owns the object, so the returned pointer is only good while
  // that object lives.
  MeshRenderer* renderer(const char* name, std::shared_ptr<Material> m = nullptr) {
    return world.createObject(name)->addComponent<MeshRenderer>(Primitive::Sphere, std::move(m));
  }
};

}  // namespace

TEST_F(MaterialTest, OwnInstanceIsClonedOnceAndReachesNoOtherRenderer) {
  auto stone = Material::create("Stone", ShaderKind::Lit, Color::hex(0x808080));
  MeshRenderer* a = renderer("A", stone);
  MeshRenderer* b = renderer("B", stone);

  // Asking through `material()` is what makes the copy; `sharedMaterial()` only reads what the
  // slot holds. Swapping the two here would leave `a` drawing with `stone` itself.
  std::shared_ptr<Material> own = a->material();
  EXPECT_NE(own, stone);
  EXPECT_EQ(own->name(), "Stone (Instance)");
  EXPECT_EQ(a->material(), own) << "cloned once, then kept";
  EXPECT_TRUE(a->ownsMaterial(0));
  EXPECT_FALSE(b->ownsMaterial(0));

  // Both a keyword and a colour are changed, to show that the instance holds its own values and
  // not references into `stone`.
  own->enableKeyword(Material::kEmission);
  own->setColor(kBlack);
  EXPECT_FALSE(stone->emits());
  EXPECT_EQ(b->sharedMaterial()->color(), Color::hex(0x808080));

  // Edits of the shared one reach every renderer still using it, not the instance.
  stone->setTextureOffset("_MainTex", {0.25f, 0});
  EXPECT_EQ(b->sharedMaterial()->textureOffset(), Vec2(0.25f, 0));
  // The instance was cloned before the offset was set, so it keeps the (0, 0) it copied then.
  EXPECT_EQ(a->sharedMaterial()->textureOffset(), Vec2(0, 0));
}

TEST_F(MaterialTest, GivenMaterialIsSharedAsIsUntilAnInstanceIsAskedFor) {
  auto glow = Material::create("Glow");
  std::vector<MeshRenderer*> minerals;
  for (const char* n : {"Gold", "Iron", "Tin"}) minerals.push_back(renderer(n, Material::create(n)));
  // All three slots now point at the one `glow` object, which is why enabling its keyword
  // afterwards still reaches each of them.
  for (MeshRenderer* m : minerals) m->setMaterial(glow);
  glow->enableKeyword("_EMISSION");
  for (MeshRenderer* m : minerals) EXPECT_TRUE(m->sharedMaterial()->emits()) << m->name();

  // One of them pulses on its own copy: the others keep glowing.
  minerals[0]->material()->disableKeyword("_EMISSION");
  // Once a renderer has its own copy, `sharedMaterial()` returns that copy, so the change shows
  // here while `glow` stays lit for the others.
  EXPECT_FALSE(minerals[0]->sharedMaterial()->emits());
  EXPECT_TRUE(minerals[1]->sharedMaterial()->emits());

  // Giving a material again drops the renderer's own copy.
  minerals[0]->setMaterial(glow);
  EXPECT_FALSE(minerals[0]->ownsMaterial(0));
  EXPECT_EQ(minerals[0]->sharedMaterial(), glow);
}

TEST_F(MaterialTest, MaterialListsReplaceEverySlot) {
  auto blade = Material::create("Blade"), hilt = Material::create("Hilt"), gem = Material::create("Gem");
  MeshRenderer* sword = renderer("Sword", Material::create("Rough"));
  // The renderer starts with one slot, and the list sets the new count: 1 becomes 3, with "Rough"
  // gone.
  sword->setMaterials({blade, hilt, gem});
  ASSERT_EQ(sword->materialCount(), 3u);
  EXPECT_EQ(sword->sharedMaterials()[1], hilt);

  // Clones every slot in one call, keeping the slot order, so `own[i]` is the instance of
  // `given[i]`.
  auto own = sword->materials();
  ASSERT_EQ(own.size(), 3u);
  const std::shared_ptr<Material> given[] = {blade, hilt, gem};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(sword->ownsMaterial(i));
    EXPECT_NE(own[i], given[i]);
  }
  EXPECT_EQ(own[2]->name(), "Gem (Instance)");
  // Comparing the vectors compares pointers, so equal means the very same instances and not just
  // equal values.
  EXPECT_EQ(sword->materials(), own) << "asking again clones nothing more";

  MeshRenderer* bare = renderer("Bare");
  // Must be checked before `material()` is called, since that call fills the empty slot and brings
  // the count to 1.
  EXPECT_EQ(bare->sharedMaterial(), nullptr);
  EXPECT_NE(bare->material(), nullptr) << "an empty renderer gets a default material of its own";
  EXPECT_EQ(bare->materialCount(), 1u);
}

TEST(Material, PropertiesReadTheirDefaultsUntilSet) {
  auto sky = Material::create("Sky", ShaderKind::Sky);
  EXPECT_EQ(sky->getFloat("_Rotation"), 0.0f);
  EXPECT_EQ(sky->getFloat("exposure", 1.3f), 1.3f);
  // Reading with a fallback stores nothing: the property still counts as unset after both reads.
  EXPECT_FALSE(sky->hasFloat("_Rotation"));
  EXPECT_EQ(sky->textureScale("_MainTex"), Vec2(1, 1));
  EXPECT_EQ(sky->emissionColor(), kBlack);
  // Taken before the first change. Only growth is checked later, not by how much, so repeated or
  // idle edits may or may not count.
  uint64_t v = sky->version();

  sky->setFloat("_Rotation", 90);
  sky->setFloat("_Rotation", 91);
  EXPECT_EQ(sky->getFloat("_Rotation"), 91.0f);
  sky->enableKeyword("_EMISSION");
  sky->enableKeyword("_EMISSION");
  EXPECT_EQ(sky->keywords().size(), 1u);
  // Disabling a keyword that was never enabled is accepted and leaves the others alone, as the
  // copy's `_EMISSION` shows below.
  sky->disableKeyword("fog");
  EXPECT_GT(sky->version(), v) << "changes are visible to a drawing cache";

  auto copy = sky->clone();
  copy->setFloat("_Rotation", 0);
  EXPECT_EQ(sky->getFloat("_Rotation"), 91.0f);
  EXPECT_TRUE(copy->isKeywordEnabled("_EMISSION"));
}
