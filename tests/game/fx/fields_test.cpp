// The effects' fields as scripts read them, where the scenes give no two fields of a component
// distinct values (the pages rest at (0, 0, 0), the pulses use one delay for both phases).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/fields.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/ui.hpp"
#include "game/fx/facing.hpp"
#include "game/fx/glow.hpp"
#include "game/fx/lifetime.hpp"
#include "game/fx/ui_slide_in.hpp"
#include "tests/support/test_support.hpp"

namespace {

class FxFieldsTest : public testing_support::WorldTest {
 protected:
  void SetUp() override { world.makeCurrent(); }
};

struct Row {
  const ef::Component* component;
  const char* field;
  std::string want;  // as a script prints it
};

TEST_F(FxFieldsTest, EachFieldReadsItsOwnMember) {
  ef::GameObject* page = world.createObject("Page");
  auto* rest = page->addComponent<CheckDisblePage>();
  rest->x = 10;
  rest->y = 20;
  rest->z = 30;

  ef::GameObject* bead = world.createObject("Bead");
  bead->addComponent<ef::MeshRenderer>(ef::Primitive::Sphere, ef::Material::create("Bead"));
  auto* glow = bead->addComponent<GlowObject>();
  glow->firstDelay = 0.5f;
  glow->secondDelay = 2;

  // The renderer is taken when the pulse is switched on, not before.
  ef::GameObject* cue = world.createObject("Cue");
  cue->addComponent<ef::MeshRenderer>(ef::Primitive::Box, ef::Material::create("Cue"));
  cue->setActive(false);
  auto* pulse = cue->addComponent<EmissionM>();
  pulse->firstDelay = 0.25f;
  pulse->secondDelay = 4;
  const std::string skinBefore = ef::formatField(*ef::readField(*pulse, "skin"));
  cue->setActive(true);

  auto* doomed = world.createObject("Spark")->addComponent<DestroyObject>();
  doomed->time = 2.5f;
  auto* hint = world.createObject("Hint")->addComponent<DisableObject>();
  hint->time = 6;

  // With no level controller the bar falls back to the scene's main camera.
  world.createObject("BarCamera")->addComponent<ef::Camera>()->isMain = true;
  auto* bar = ef::uiCreateCanvas(world, "Bar", ef::CanvasSpace::World)->gameObject().addComponent<BillboardBar>();

  ef::Canvas* canvas = ef::uiCreateCanvas(world, "Canvas");
  ef::RectTransform* panelRect = ef::uiCreateElement(canvas->gameObject(), "Panel");
  auto* slide = panelRect->gameObject().addComponent<UISlideIn>();
  slide->slideType = SlideType::FromRight;
  slide->smooth = 0.75f;
  frames(2);

  EXPECT_EQ(skinBefore, "none");
  const std::vector<Row> rows = {
      {rest, "x", "10"},
      {rest, "y", "20"},
      {rest, "z", "30"},
      {glow, "firstDelay", "0.5"},
      {glow, "secondDelay", "2"},
      {pulse, "firstDelay", "0.25"},
      {pulse, "secondDelay", "4"},
      {pulse, "skin", "Cue"},
      {doomed, "time", "2.5"},
      {hint, "time", "6"},
      {bar, "m_Camera", "BarCamera"},
      {slide, "slideType", "3"},
      {slide, "smooth", "0.75"},
      {slide, "rectObject", "Panel"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(ef::componentTypeName(*r.component) + "." + r.field);
    auto value = ef::readField(*r.component, r.field);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(ef::formatField(*value), r.want);
  }
}

}  // namespace
