// A forge run played by the autopilot and looked at the way a player sees it: at every step the
// place where the work is (the mould chosen, the grate, the crucible, the mould being filled, the
// blade, the finished sword, the new sword on the rack) is drawn the same with and without the
// interface's panels, so no panel covers it. The screen fade is no panel: it stays in both.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/front_ends.hpp"
#include "app/options.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "game/fx/facing.hpp"
#include "game/screens/fade_script.hpp"
#include "tests/support/game_fixture.hpp"
#include "tests/window/render_fixture.hpp"

using testing_support::GameTest;
using window_testing::RenderedImage;

namespace {

constexpr int kW = 540, kH = 960;

// The screen rect (bottom-left origin) that the renderers of `objects` cover, clipped to the
// picture; empty when none is in front of the camera.
ef::Rect workRect(ef::World& w, const std::vector<ef::GameObject*>& objects) {
  ef::Camera* cam = ef::Camera::main(w);
  ef::Vec2 lo(1e9f), hi(-1e9f);
  auto add = [&](const ef::Bounds& b) {
    for (int i = 0; i < 8; ++i) {
      ef::Vec3 c{i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z};
      ef::Vec3 s = cam->worldToScreenPoint(c);
      if (s.z <= 0) continue;
      lo = glm::min(lo, ef::Vec2(s));
      hi = glm::max(hi, ef::Vec2(s));
    }
  };
  std::vector<ef::Transform*> todo;
  for (ef::GameObject* o : objects) todo.push_back(&o->transform());
  while (!todo.empty()) {
    ef::Transform* t = todo.back();
    todo.pop_back();
    if (!t->gameObject().activeInScene()) continue;
    if (auto* mr = t->gameObject().getComponent<ef::MeshRenderer>()) add(mr->worldBounds());
    if (auto* sk = t->gameObject().getComponent<ef::SkinnedMeshRenderer>()) {
      const ef::Mesh& m = sk->bakedMesh();
      if (!m.indices.empty()) add({m.boundsMin, m.boundsMax});
    }
    for (ef::Transform* c : t->children()) todo.push_back(c);
  }
  lo = glm::max(lo, ef::Vec2(0));
  hi = glm::min(hi, ef::Vec2(float(kW), float(kH)));
  if (hi.x <= lo.x || hi.y <= lo.y) return {};
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// The fraction of a rect's pixels that differ between two pictures by more than a trace.
double changedIn(const RenderedImage& a, const RenderedImage& b, const ef::Rect& r) {
  long long changed = 0, all = 0;
  a.forEachIn(r, [&](int x, int y, window_testing::Rgb c) {
    window_testing::Rgb d = b.at(x, y);
    ++all;
    if (std::max({std::abs(c.r - d.r), std::abs(c.g - d.g), std::abs(c.b - d.b)}) > 8) ++changed;
  });
  return all ? double(changed) / double(all) : 0.0;
}

// The interface's panels: the heads-up canvas and the bars drawn in the world. Not the fade.
std::vector<ef::Canvas*> panels(ef::World& w) {
  std::vector<ef::Canvas*> out;
  for (ef::GameObject* g : w.allObjects()) {
    auto* c = g->getComponent<ef::Canvas>();
    if (!c || !c->enabled() || !c->isRoot() || g->getComponent<FadeScript>()) continue;
    if (c->space == ef::CanvasSpace::Screen || g->getComponent<BillboardBar>()) out.push_back(c);
  }
  return out;
}

class ForgeViewTest : public GameTest {};

TEST_F(ForgeViewTest, NoPanelCoversTheWorkAtAnyStepOfAForgeRun) {
  world->screen().width = kW;
  world->screen().height = kH;
  if (!window_testing::glEnvironment().ok) GTEST_SKIP() << window_testing::glEnvironment().why;
  ASSERT_EQ(play("start SwordMaking\nframes 1"), 0) << lastError();

  std::map<std::string, double> covered;  // step -> share of its work under a panel
  std::string failure;
  app::AutopilotWatch watch = [&](std::string_view step, const std::vector<ef::GameObject*>& work) {
    std::string name(step);
    if (work.empty()) {
      covered[name] = 0;  // nothing worked on yet (the forge's entry is a panel itself)
      return;
    }
    ef::Rect r = workRect(*world, work);
    if (r.width < 12 || r.height < 12) {
      failure += name + ": the work is not in view; ";
      return;
    }
    RenderedImage with, without;
    std::string why;
    ASSERT_TRUE(window_testing::renderWorld(*world, kW, kH, with, why)) << why;
    std::vector<ef::Canvas*> off = panels(*world);
    for (ef::Canvas* c : off) c->setEnabled(false);
    ASSERT_TRUE(window_testing::renderWorld(*world, kW, kH, without, why)) << why;
    for (ef::Canvas* c : off) c->setEnabled(true);
    covered[name] = changedIn(with, without, r);
    if (covered[name] > 0.01) {
      with.save("forge_view_" + name + "_with.png");
      without.save("forge_view_" + name + "_without.png");
    }
  };
  app::Options opts;
  ASSERT_EQ(app::runAutopilot(*world, *runner, "forge", opts, 0, watch), 0) << err.str();
  EXPECT_EQ(failure, "");

  const char* steps[] = {"mould display", "mould chosen", "forge entry", "stones", "melting",
                         "pouring",       "hammering",    "finished",    "rack"};
  for (const char* s : steps) {
    ASSERT_TRUE(covered.count(s)) << "the run never showed the step '" << s << "'";
    EXPECT_LE(covered[s], 0.01) << s << ": " << covered[s] * 100 << "% of the work lies under a panel";
  }
}

// The check itself sees a panel over the work: the grate with the melting hint moved onto it.
TEST_F(ForgeViewTest, APanelOverTheGrateIsSeen) {
  world->screen().width = kW;
  world->screen().height = kH;
  if (!window_testing::glEnvironment().ok) GTEST_SKIP() << window_testing::glEnvironment().why;
  ASSERT_EQ(play("start SwordMaking\nframes 1\ncall StartForge\nwait 3.5"), 0) << lastError();
  ef::GameObject* hint = findAny("indication1");
  ASSERT_NE(hint, nullptr);
  hint->getComponent<ef::RectTransform>()->anchoredPosition = {0, 960};  // the middle of the screen
  hint->setActive(true);
  ef::Rect r = workRect(*world, {find("Grate")});
  ASSERT_GT(r.width, 20);
  RenderedImage with, without;
  std::string why;
  ASSERT_TRUE(window_testing::renderWorld(*world, kW, kH, with, why)) << why;
  for (ef::Canvas* c : panels(*world)) c->setEnabled(false);
  ASSERT_TRUE(window_testing::renderWorld(*world, kW, kH, without, why)) << why;
  EXPECT_GT(changedIn(with, without, r), 0.05);
}

}  // namespace
