// The rack's swords seen elsewhere: the shop's sword page lists them in slot order, and a rack
// sword's gem takes its grade's colour.
#include "game/forge/rack_looks.hpp"

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/graphic.hpp"
#include "game/forge/forge_handler.hpp"
#include "game/fx/palette.hpp"
#include "tests/support/test_support.hpp"

namespace {

// Builds a rack and a shop page by hand, without the forge scene, and checks how sword records
// turn into text and colour. The swords are children of the rack, and the page reads them when it
// is switched on, filling its rows and then the line below them. The last test needs no rack: it
// hangs a gem under a single sword and lets one frame colour it.
class RackLooksTest : public testing_support::WorldTest {
 protected:
  ef::GameObject* rack = world.createObject("Rack");

  // The mould number decides the name the shop shows: 1 reads as Jian and 2 as Excalibur.
  SwordDescription* sword(int id, int mould, const char* grade, int price) {
    ef::GameObject* g = world.createObject("Sword" + std::to_string(id), &rack->transform());
    auto* d = g->addComponent<SwordDescription>();
    d->id = id;
    d->dyeNumber = mould;
    d->swordType = grade;
    d->swordPrice = price;
    return d;
  }

  // A page of `n` rows, each a row object holding its "Name", "Price" and "Gem", switched off.
  RackPrices* page(int n) {
    ef::GameObject* p = world.createObject("Page");
    // Switched off before the component is added, so the page first fills when a test shows it.
    p->setActive(false);
    auto* prices = p->addComponent<RackPrices>();
    prices->rack = rack;
    for (int i = 0; i < n; ++i) {
      ef::GameObject* row = world.createObject("Row" + std::to_string(i), &p->transform());
      // Only the name label is kept in rows; price and gem are found through its parent, so their
      // object names must stay as they are.
      prices->rows.emplace_back(world.createObject("Name", &row->transform())->addComponent<ef::Text>());
      world.createObject("Price", &row->transform())->addComponent<ef::Text>();
      world.createObject("Gem", &row->transform())->addComponent<ef::Image>();
    }
    prices->more = world.createObject("More", &p->transform())->addComponent<ef::Text>();
    return prices;
  }
  // A missing label reads as "?", which fails the comparison instead of crashing the test.
  static std::string text(const ef::Ref<ef::Text>& t) { return t ? t->text : "?"; }
  static ef::Text* price(const RackPrices& p, size_t row) {
    return p.rows[row]->transform().parent()->find("Price")->gameObject().getComponent<ef::Text>();
  }
};

TEST_F(RackLooksTest, TheShopsSwordPageListsTheRackInSlotOrderEachTimeItShows) {
  RackPrices* prices = page(2);
  prices->gameObject().setActive(true);
  EXPECT_EQ(text(prices->more), "No swords on the rack yet: forge one at the forge.");
  EXPECT_FALSE(prices->rows[0]->transform().parent()->gameObject().switchedOn());

  // The list is rebuilt on showing, so the page goes off before the rack changes.
  prices->gameObject().setActive(false);
  // Made in the order 7, 3, 9 but listed by slot: 3 and 7 fill the two rows, and 9 is left over as
  // the "1 more".
  sword(7, 2, "Rare", 120);
  sword(3, 1, "Common", 30);
  sword(9, 4, "Epic", 150);
  prices->gameObject().setActive(true);
  EXPECT_EQ(text(prices->rows[0]), "Jian, Common");
  EXPECT_EQ(price(*prices, 0)->text, "30 coins");
  EXPECT_EQ(text(prices->rows[1]), "Excalibur, Rare");
  auto* gem = prices->rows[1]->transform().parent()->find("Gem")->gameObject().getComponent<ef::Image>();
  EXPECT_EQ(gem->color, game::gradeColor("Rare"));
  EXPECT_EQ(text(prices->more), "and 1 more on the rack");
}

TEST_F(RackLooksTest, ARackSwordsGemGlowsInItsGradesColour) {
  ef::GameObject* g = world.createObject("RackSword");
  g->addComponent<SwordDescription>()->swordType = "Epic";
  ef::GameObject* gemObj = world.createObject("Gem", &g->transform());
  // Starts white, so the grade's colour can only come from GradeGem.
  auto* r = gemObj->addComponent<ef::MeshRenderer>(ef::Primitive::Sphere,
                                                   ef::Material::create("Gem", ef::ShaderKind::Lit, ef::kWhite));
  g->addComponent<GradeGem>()->gem = r;
  frames(1);
  EXPECT_EQ(r->material()->color(), game::gradeColor("Epic"));
  EXPECT_TRUE(r->material()->isKeywordEnabled(ef::Material::kEmission));
}

}  // namespace
