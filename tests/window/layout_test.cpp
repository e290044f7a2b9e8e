// Every screen of the game laid out at the sizes players have: 360 x 640 and 540 x 960 phones,
// 1080 x 1920, and the portrait column a landscape browser window gives (960 x 540: 304 x 540).
// For each scene and state (popups open, panels shown, the simulated banner up where it can
// be), every button that can be seen is checked against everything drawn over it: nothing may
// cover it, be it a panel, an image or the ink of a text. A full-screen layer (a popup's dim
// layer) hides what lies under it on purpose; the buttons under it count as out of sight. On
// the small phone every button is at least 44 px each way; and at every text size (100, 125 and
// 150 %) every text stays inside its own panel and the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/ad_overlay.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/platform/ads.hpp"
#include "engine/render/gl/font_atlas.hpp"
#include "engine/ui/ui.hpp"
#include "game/forge/sword_record.hpp"
#include "game/play/game_play_script.hpp"
#include "tests/support/game_fixture.hpp"

namespace {

using ef::Rect;
using ef::Vec2;

struct Size {
  int w, h;
  const char* name;
};
// The landscape browser: a 960 x 540 window keeps a 9:16 column (web/index.html).
const Size kSizes[] = {
    {360, 640, "360x640"}, {540, 960, "540x960"}, {1080, 1920, "1080x1920"}, {304, 540, "landscape"}};

struct State {
  const char* name;
  const char* script;  // after the fresh data folder's first launch answers
  bool banner;         // the simulated banner can be up here
  bool policyAnswered = true;
};

const State kStates[] = {
    {"menu first launch", "start 0_MainMenu\nwait 1.5", false, false},
    {"menu consent", "set pref Policy 1\nstart 0_MainMenu\nwait 1.5", true, false},
    {"menu", "start 0_MainMenu\nwait 1.5", true},
    {"menu settings", "start 0_MainMenu\nframes 2\nclick BtnSetting\nwait 1.5", true},
    {"menu exit dialog", "start 0_MainMenu\nframes 2\nkey back\nwait 1.5", true},
    {"mode selection", "start 1_ModeSelection\nwait 1.5", true},
    {"mode selection training", "start 1_ModeSelection\nframes 2\nclick BtnMode 2\nwait 1.5", true},
    {"level selection", "start 2_LevelSelection\nframes 20", true},
    {"smithy", "set state Mode 1\nstart SwordMaking\nwait 1", false},
    {"smithy at the forge", "set state Mode 1\nstart SwordMaking\nframes 2\nstick 0 1 1.4\nframes 10", false},
    {"forging", "set state Mode 1\nstart SwordMaking\nframes 2\ncall StartForge\nwait 4", false},
    {"help", "set state Mode 1\nstart SwordMaking\nframes 2\nclick BtnHelp\nwait 1", false},
    {"inventory", "set state Mode 1\nstart SwordMaking\nframes 2\nclick BtnInventory\nwait 1", false},
    {"shop", "set state Mode 1\nstart SwordMaking\nframes 2\nclick BtnShop\nclick BtnSellItems\nwait 1", false},
    {"forge pause", "set state Mode 1\nstart SwordMaking\nframes 2\nclick BtnPause\nframes 40", false},
    {"forge settings", "set state Mode 1\nstart SwordMaking\nframes 2\nclick BtnPause\nclick BtnSettings\nframes 60",
     false},
    {"rack sword", "set state Mode 1\nstart SwordMaking\nwait 2.5\nclick RackSword1\nwait 1", false},
    {"course", "set state Mode 2\nstart Training\nwait 1", true},
    {"course pause", "set state Mode 2\nstart Training\nframes 2\nclick BtnPause\nframes 40", true},
    {"course settings", "set state Mode 2\nstart Training\nframes 2\nclick BtnPause\nclick BtnSettings\nframes 60",
     true},
    {"course health", "set state Mode 2\nstart Training\nframes 2\nclick BtnHealth\nframes 40", true},
    {"course failed", "set state Mode 2\nstart Training\nframes 2\ncall LevelFail\nwait 1.5", true},
    {"course won", "set state Mode 2\nstart Training\nframes 2\ncall LevelWin\nwait 1.5", true},
    {"last course won",
     "set state Mode 2\nset pref M2Level 10\nset pref M2levelConditions 10\nstart Training\nframes 2\n"
     "call LevelWin\nwait 1.5",
     true},
};

class LayoutTest : public testing_support::GameTest {
 protected:
  static ef::gl::FontAtlas& fonts() {
    static ef::gl::FontAtlas f;
    static bool ok = f.loadDefault();
    (void)ok;
    return f;
  }

  // A Rare sword in rack place 1 of this test's folder, so the rack has one to tap.
  void storeSword() {
    SwordData d;
    d.id = 1;
    d.swordbool = true;
    d.swordDye = 2;
    d.swordNumber = 1;
    d.swordType = "Rare";
    d.swordPrice = 60;
    std::vector<uint8_t> bytes = sword_record::encode(d);
    std::ofstream(std::filesystem::path(data.str()) / "sword.dat1", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  bool enter(const State& st, const Size& size, int textScale) {
    restart();
    world->screen().width = size.w;
    world->screen().height = size.h;
    app::installAdOverlay(*world);
    std::string setup =
        "set pref TextScale " + std::to_string(textScale) + "\nset pref Swords 1\nset pref GameStart 1\n";
    if (st.policyAnswered) setup += "set pref Policy 1\nset pref ConsentSet 1\n";
    storeSword();
    if (play(setup + st.script) != 0) {
      ADD_FAILURE() << st.name << ": " << lastError();
      return false;
    }
    if (st.banner) {
      world->service<ef::Ads>().initialize();
      world->service<ef::Ads>().showBanner();
      frames(2);
    }
    return true;
  }

  static Rect bounds(const ef::Mat4& toOutput, const Rect& r) {
    Vec2 lo(1e9f), hi(-1e9f);
    for (Vec2 c :
         {Vec2(r.x, r.y), Vec2(r.x + r.width, r.y), Vec2(r.x, r.y + r.height), Vec2(r.x + r.width, r.y + r.height)}) {
      ef::Vec4 o = toOutput * ef::Vec4(c, 0, 1);
      lo = glm::min(lo, Vec2(o));
      hi = glm::max(hi, Vec2(o));
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }
  // Where a text's letters are on the screen (empty for none), at the size it is drawn.
  Rect ink(const ef::UiDrawItem& item, float* drawnSize = nullptr) {
    ef::gl::TextLayoutInput in;
    in.text = item.text->text;
    in.fontSize = item.text->fontSize;
    in.bold = item.text->bold;
    in.alignment = item.text->alignment;
    in.wrap = item.text->wrap;
    in.rect = item.rect;
    if (item.textScale != 1) in.fontSize = fonts().fittedSize(in, item.textScale);
    if (drawnSize) *drawnSize = in.fontSize;
    std::vector<ef::gl::GlyphQuad> q;
    fonts().layout(in, q);
    if (q.empty()) return {};
    float pad = float(ef::gl::FontAtlas::kPadding) * in.fontSize / float(ef::gl::FontAtlas::kBakeEm);
    Vec2 lo(1e9f), hi(-1e9f);
    for (const auto& g : q) {
      lo = glm::min(lo, g.min + Vec2(pad));
      hi = glm::max(hi, g.max - Vec2(pad));
    }
    return bounds(item.toOutput, {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y});
  }
  static bool meets(const Rect& a, const Rect& b, float slack = 1) {
    return a.width > 0 && b.width > 0 && a.x + slack < b.x + b.width && b.x + slack < a.x + a.width &&
           a.y + slack < b.y + b.height && b.y + slack < a.y + a.height;
  }
  static bool inside(const Rect& inner, const Rect& outer, float slack = 2) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
           inner.x + inner.width <= outer.x + outer.width + slack &&
           inner.y + inner.height <= outer.y + outer.height + slack;
  }
  static bool below(const ef::GameObject* obj, const ef::GameObject* root) {
    for (const ef::Transform* t = &obj->transform(); t; t = t->parent())
      if (&t->gameObject() == root) return true;
    return false;
  }
  // What the player can press: buttons and sliders that are shown and take clicks.
  static bool pressable(const ef::GameObject& g) {
    if (!ef::uiElementShown(g)) return false;
    if (auto* b = g.getComponent<ef::Button>(); b && b->liveAndEnabled() && b->isInteractable()) return true;
    if (auto* s = g.getComponent<ef::Slider>(); s && s->liveAndEnabled() && s->interactable) return true;
    return false;
  }

  // Every problem seen in this state at this size, one line each.
  std::vector<std::string> check(const std::string& where, const Size& size, bool smallChecks, bool fitChecks) {
    std::vector<std::string> problems;
    std::vector<ef::UiDrawItem> items = world->service<ef::UiSystem>().drawList(ef::CanvasSpace::Screen);
    const Rect screen{0, 0, float(size.w), float(size.h)};
    const float k = 360.0f / float(size.w);  // pixels on the small phone per pixel here
    auto covers = [&](const ef::UiDrawItem& it) {
      if (it.text) return false;
      Rect r = bounds(it.toOutput, it.rect);
      return r.x <= 1 && r.y <= 1 && r.x + r.width >= screen.width - 1 && r.y + r.height >= screen.height - 1;
    };
    auto drawn = [&](const ef::UiDrawItem& it) {
      if (it.text) return it.color.a > 0.02f;
      // Seen, or taking the presses meant for what lies under it.
      return it.color.a > 0.02f || (it.image && it.image->takesPresses && ef::groupStateOf(*it.object).blocksInput);
    };
    for (size_t i = 0; i < items.size(); ++i) {
      const ef::GameObject* btn = items[i].object;
      if (!pressable(*btn)) continue;
      Rect r = btn->getComponent<ef::RectTransform>()->screenRect();
      if (!meets(r, screen, 0)) continue;
      std::string name = btn->name();
      bool hidden = false;
      std::vector<std::string> over;
      for (size_t j = i + 1; j < items.size(); ++j) {
        const ef::UiDrawItem& it = items[j];
        if (below(it.object, btn) || !drawn(it)) continue;
        if (covers(it)) {
          hidden = true;
          break;
        }
        Rect o = it.text ? ink(it) : bounds(it.toOutput, it.rect);
        if (meets(r, o)) over.push_back(it.object->name());
      }
      if (hidden) continue;
      for (const std::string& o : over)
        problems.push_back(where + ": '" + o + "' is drawn over the button '" + name + "'");
      if (smallChecks && (r.width * k < 43.5f || r.height * k < 43.5f))
        problems.push_back(where + ": the button '" + name + "' is " + std::to_string(int(r.width * k)) + " x " +
                           std::to_string(int(r.height * k)) + " px on a 360 x 640 phone, under 44");
    }
    for (const ef::UiDrawItem& it : items) {
      if (!it.text || it.text->text.empty() || it.color.a <= 0.02f) continue;
      Rect letters = ink(it);
      if (letters.width <= 0) continue;
      // Hidden under a full-screen layer drawn later: not read.
      bool underLayer = false;
      for (auto jt = std::find_if(items.begin(), items.end(), [&](const ef::UiDrawItem& x) { return &x == &it; });
           jt != items.end(); ++jt)
        if (covers(*jt) && !below(it.object, jt->object) && drawn(*jt)) underLayer = true;
      if (underLayer) continue;
      const std::string name = it.object->name() + " \"" + it.text->text.substr(0, 24) + "\"";
      if (!fitChecks) continue;
      if (!inside(letters, screen)) problems.push_back(where + ": the text " + name + " runs off the screen");
      // Its panel: the nearest body or band above it with a picture of its own.
      for (const ef::Transform* t = it.object->transform().parent(); t; t = t->parent()) {
        auto* img = t->gameObject().getComponent<ef::Image>();
        if (!img || (img->sprite != "panel" && img->sprite != "rounded")) continue;
        if (t->gameObject().getComponent<ef::Button>()) continue;  // a caption may fill its button
        Rect panel = t->gameObject().getComponent<ef::RectTransform>()->screenRect();
        if (!inside(letters, panel, 4))
          problems.push_back(where + ": the text " + name + " runs out of its panel '" + t->gameObject().name() + "'");
        break;
      }
    }
    return problems;
  }
};

}  // namespace

TEST_F(LayoutTest, NothingCoversAButtonOnAnyScreenAtAnySize) {
  if (!fonts().ok()) GTEST_SKIP() << "DejaVu fonts not installed (package fonts-dejavu-core)";
  std::vector<std::string> problems;
  for (const Size& size : kSizes)
    for (const State& st : kStates) {
      if (!enter(st, size, 100)) continue;
      std::vector<std::string> p = check(std::string(st.name) + " at " + size.name, size, size.w == 360, true);
      problems.insert(problems.end(), p.begin(), p.end());
    }
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

TEST_F(LayoutTest, EveryTextFitsItsPanelAtTheLargerTextSizes) {
  if (!fonts().ok()) GTEST_SKIP() << "DejaVu fonts not installed (package fonts-dejavu-core)";
  std::vector<std::string> problems;
  for (int scale : {125, 150})
    for (const State& st : kStates) {
      if (!enter(st, kSizes[0], scale)) continue;
      std::vector<std::string> p =
          check(std::string(st.name) + " at " + std::to_string(scale) + " %", kSizes[0], false, true);
      problems.insert(problems.end(), p.begin(), p.end());
    }
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// The check sees a cover: the level selection's hint moved back onto its Start button.
TEST_F(LayoutTest, AHintOverTheStartButtonIsSeen) {
  if (!fonts().ok()) GTEST_SKIP() << "DejaVu fonts not installed (package fonts-dejavu-core)";
  ASSERT_TRUE(enter(kStates[7], kSizes[0], 100));
  findAny("CourseHint")->getComponent<ef::RectTransform>()->anchoredPosition = {0, 200};
  std::vector<std::string> p = check("moved", kSizes[0], false, false);
  ASSERT_FALSE(p.empty());
  EXPECT_NE(p[0].find("StartButton"), std::string::npos) << p[0];
}
