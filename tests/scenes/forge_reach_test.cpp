// The smithy read and reached as a player on a small phone (360 x 640) sees it: the mould
// display's moulds are taps of at least 44 px and the names on their plaques at least 12 px
// tall, from where the game starts and from where its arrow leads; the forge's button shows
// where the hint and the arrow lead, in front of the furnace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/front_ends.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/input/picking.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "game/forge/dye_selection.hpp"
#include "tests/support/game_fixture.hpp"

namespace {

constexpr int kW = 360, kH = 640;

class ForgeReachTest : public testing_support::GameTest {
 protected:
  void smithy(const std::string& extra = "") {
    world->screen().width = kW;
    world->screen().height = kH;
    ASSERT_EQ(play("set state Mode 1\nstart SwordMaking\n" + extra + "frames 30"), 0) << lastError();
  }
  // How wide and tall the pick area of `target` is on screen, through its middle: the screen
  // points (a pixel apart) whose tap lands on it.
  ef::Vec2 tapSize(ef::GameObject* target) {
    ef::Camera* cam = ef::Camera::main(*world);
    auto* box = target->getComponent<ef::BoxCollider>();
    ef::Vec3 mid = cam->worldToScreenPoint(target->transform().transformPoint(box ? box->center() : ef::Vec3(0)));
    auto hits = [&](float x, float y) { return ef::pickObject(*world, {x, y}) == target; };
    auto run = [&](ef::Vec2 from, ef::Vec2 step) {
      int n = 0;
      for (int k = -kW; k <= kW; ++k)
        if (hits(from.x + step.x * float(k), from.y + step.y * float(k))) ++n;
      return float(n);
    };
    return {run({mid.x, mid.y}, {1, 0}), run({mid.x, mid.y}, {0, 1})};
  }
  // The height in screen pixels of one em of a world text (its font size), at its middle.
  float textPixels(ef::Text* text) {
    ef::Camera* cam = ef::Camera::main(*world);
    const ef::Transform& t = text->transform();
    ef::Vec3 a = cam->worldToScreenPoint(t.transformPoint({0, -text->fontSize * 0.5f, 0}));
    ef::Vec3 b = cam->worldToScreenPoint(t.transformPoint({0, text->fontSize * 0.5f, 0}));
    return glm::length(ef::Vec2(b) - ef::Vec2(a));
  }
  ef::Rect screenBounds(ef::GameObject* root) {
    ef::Camera* cam = ef::Camera::main(*world);
    ef::Vec2 lo(1e9f), hi(-1e9f);
    std::vector<ef::Transform*> todo{&root->transform()};
    while (!todo.empty()) {
      ef::Transform* t = todo.back();
      todo.pop_back();
      for (ef::Transform* c : t->children()) todo.push_back(c);
      auto* mr = t->gameObject().getComponent<ef::MeshRenderer>();
      if (!mr || !t->gameObject().activeInScene()) continue;
      ef::Bounds b = mr->worldBounds();
      for (int i = 0; i < 8; ++i) {
        ef::Vec3 s =
            cam->worldToScreenPoint({i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z});
        if (s.z <= 0) continue;
        lo = glm::min(lo, ef::Vec2(s));
        hi = glm::max(hi, ef::Vec2(s));
      }
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }
  static bool overlap(const ef::Rect& a, const ef::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  }
  bool shown(const char* name) {
    ef::GameObject* g = findAny(name);
    return g && g->activeInScene();
  }
};

}  // namespace

// Where the game starts, the mould display is in its own view: every mould a tap of 44 px and
// more each way, every name 12 px tall and more, on a 360 x 640 phone.
TEST_F(ForgeReachTest, TheMouldsAreTapsAndTheirNamesReadOnASmallPhone) {
  smithy();
  ef::GameObject* view = findAny("MouldDisplayView");
  ASSERT_NE(view, nullptr);
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE("mould " + std::to_string(i));
    ef::Vec2 tap = tapSize(find("Mould" + std::to_string(i)));
    EXPECT_GE(tap.x, 44);
    EXPECT_GE(tap.y, 44);
    ef::Text* name = find("MouldLabel" + std::to_string(i))->getComponentsInChildren<ef::Text>()[0];
    EXPECT_GE(textPixels(name), 12);
  }
  // A tap on a mould chooses it, the character standing by or not.
  ASSERT_EQ(play("press Mould2\nrelease\nexpect pref Dye 2"), 0) << lastError();
  // Walking off toward the forge gives the view back to the camera that follows the character.
  ASSERT_EQ(play("stick 0 1 1.5"), 0) << lastError();
  EXPECT_EQ(play("expect field MouldDisplayView SpotView.weight 0"), 0) << lastError();
}

// The forge's button shows where the hint and the arrow lead, before the furnace, from a few
// steps off to right up to the fire, and a push of the stick does not carry the character past it.
TEST_F(ForgeReachTest, TheForgeButtonShowsBeforeTheFurnaceAndStaysUpToIt) {
  smithy();
  ASSERT_FALSE(shown("ForgeEntry"));
  ASSERT_EQ(play("press Mould2\nrelease\nstick 0 1 0.7"), 0) << lastError();
  EXPECT_TRUE(shown("ForgeEntry")) << "a short walk toward the fire";
  ASSERT_EQ(play("stick 0 1 2.5"), 0) << lastError();
  EXPECT_TRUE(shown("ForgeEntry")) << "pushed on into the furnace: still there";
  ef::Vec3 at = find("Player")->transform().position();
  EXPECT_LT(at.z, -1.5f) << "right at the furnace";
  ef::Vec3 spot = findAny("ForgePoint")->transform().position();
  EXPECT_LT(std::abs(spot.z - at.z), 1.0f) << "the arrow leads here";
  ASSERT_EQ(play("stick 0.8 0 0.15"), 0) << lastError();
  EXPECT_TRUE(shown("ForgeEntry")) << "turned along the furnace's face";
  ASSERT_EQ(play("stick 0 -1 1.5"), 0) << lastError();
  EXPECT_FALSE(shown("ForgeEntry")) << "walked back into the room";
}

// Back from a forge run the new sword is in full view, the character clear of it; and once it is
// sold no arrow points at its empty place.
TEST_F(ForgeReachTest, BackFromARunTheNewSwordIsInViewAndAfterTheSaleNoArrowPointsAtItsPlace) {
  smithy();
  app::Options opts;
  ASSERT_EQ(app::runAutopilot(*world, *runner, "forge", opts, 1), 0) << err.str();
  ASSERT_EQ(play("wait 2.5"), 0) << lastError();
  ef::GameObject* sword = find("RackSword1");
  ASSERT_NE(sword, nullptr);
  ef::Rect s = screenBounds(sword);
  EXPECT_GT(s.height, 60) << "the sword is seen, not a speck";
  EXPECT_GE(s.x, 0);
  EXPECT_LE(s.x + s.width, kW);
  EXPECT_GE(s.y, 0);
  EXPECT_LE(s.y + s.height, kH);
  ef::Rect body = screenBounds(find("Player"));
  EXPECT_FALSE(body.width > 0 && overlap(s, body)) << "the character stands clear of the sword";
  EXPECT_EQ(tapSize(sword).x >= 20, true) << "and it can be tapped";

  ASSERT_EQ(play("click RackSword1\nframes 5\nclick SellSword\nframes 5"), 0) << lastError();
  ef::Camera* cam = ef::Camera::main(*world);
  ef::Vec3 place = findAny("RackPlace1")->transform().position();
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(play(i == 0 ? "frames 1" : "stick 0 1 0.4\nframes 30"), 0) << lastError();
    ef::GameObject* arrow = findAny("ForgeArrow");
    if (!arrow->activeInScene()) continue;
    // Its way on the screen and the way to the empty place, seen from the arrow.
    ef::Vec3 a = cam->worldToScreenPoint(arrow->transform().position());
    ef::Vec3 tip = cam->worldToScreenPoint(arrow->transform().position() + arrow->transform().forward());
    ef::Vec3 p = cam->worldToScreenPoint(place);
    if (a.z <= 0 || a.x < 0 || a.x > kW || a.y < 0 || a.y > kH) continue;  // not in the picture
    ef::Vec2 way = glm::normalize(ef::Vec2(tip) - ef::Vec2(a)), toPlace = glm::normalize(ef::Vec2(p) - ef::Vec2(a));
    EXPECT_LT(glm::dot(way, toPlace), 0.9f) << "step " << i << ": the arrow points at the empty place";
  }
}
