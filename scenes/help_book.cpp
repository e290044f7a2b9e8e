// The forge's help popup as a book of four spreads that teach a run step by step: stones and the
// hammer; minerals and grades; melting, pouring and the moulds; hammering and the rack.
//
// The page that turns carries a leaf: a sheet showing the picture of the page it replaces, which
// folds from the outer edge over to the spine, uncovering the new page beneath; then the new
// page on the other side unfolds from the spine over the old spread's picture, which until
// then lies there uncovered. The pictures of each spread (the mineral picture of its left page,
// the sword picture of its right page) lie under the pages, where the book shows them again
// during a turn.
#include <array>
#include <string>

#include "engine/anim/animator.hpp"
#include "engine/core/transform.hpp"
#include "engine/ui/ui.hpp"
#include "game/fx/help.hpp"
#include "game/fx/lifetime.hpp"
#include "game/names.hpp"
#include "scenes/forge_parts.hpp"
#include "scenes/kit.hpp"

namespace scenes {

namespace {

using ui::Box;

enum class Side { Left, Right };

constexpr float kPageW = 390, kPageH = 1120;
constexpr float kTurnSeconds = 0.8f;
constexpr Color kPaper = Color::hex(0xf3e2bf);  // the sheet under the pages
constexpr Color kPage = Color::hex(0xfbf0d8);
const Box kPicture{0, -150, 330, 330};  // where a page's picture sits, from the page centre

struct PageText {
  const char* title;
  const char* text;
};

// Spread by spread, the left page then the right page.
const std::array<std::array<PageText, 2>, 4> kPages = {{
    {{{"1. Start a run", "Tap a mould on the display. Walk to the forge and press Forge."},
      {"Break the stones", "Stones fall onto the grate. Drag the hammer over them to break them."}}},
    {{{"2. Minerals", "Minerals drop into the bowl. The first three decide your sword."},
      {"Grades", "Three rare minerals of different kinds make an Epic sword."}}},
    {{{"3. Melt and pour", "Hold the crucible to melt the minerals. Hold it again to pour."},
      {"Moulds", "The mould you chose shapes the blade: Jian, Excalibur, Long Sword, Claymore or Short Sword."}}},
    {{{"4. Hammer", "Drag the anvil hammer along the blade until every bend is straight."},
      {"Your rack", "Tap a sword on the rack to see its grade and price. Sell it for coins."}}},
}};

// A piece of a picture. Its name says it is drawn, so nothing the game finds by name in the
// smithy ("Burner", "Face", "Cup", ...) is ever mistaken for it.
ef::Image* shape(ef::GameObject& parent, const std::string& name, const Box& b, Color c, const std::string& sprite,
                 float turn = 0) {
  ef::Image* img = ui::panel(parent, name + "Drawing", b, c, sprite);
  img->takesPresses = false;
  if (turn != 0) img->transform().setLocalEulerAngles({0, 0, turn});
  return img;
}

void caption(ef::GameObject& parent, const std::string& text, const Box& b, float size = 24) {
  ui::label(parent, "Caption", text, b, size, Palette::ink, true);
}

// ---------------------------------------------------------------- the pictures

const Color kMineralColors[8] = {Color::hex(0xb8b4aa), Color::hex(0xcfd6dc), Color::hex(0xc8703a),
                                 Color::hex(0xf4c430), Color::hex(0x6d5048), Color::hex(0xbfeaff),
                                 Color::hex(0x8ea2b4), Color::hex(0x8fd6e8)};
const char* const kMineralNames[8] = {"Tin", "Silver", "Copper", "Gold", "Iron", "Diamond", "Steel", "Glass"};

void stonesPicture(ef::GameObject& p) {
  const Vec2 stones[3] = {{-80, 40}, {70, 70}, {0, -80}};
  for (int i = 0; i < 3; ++i) {
    shape(p, "Stone", {stones[i].x, stones[i].y, 130, 120}, Palette::stone, "circle");
    shape(p, "Gem", {stones[i].x + 20, stones[i].y + 25, 48, 48}, kMineralColors[(i * 3 + 3) % 8], "gem");
  }
}

void hammerPicture(ef::GameObject& p) {
  shape(p, "Stone", {-30, -60, 170, 150}, Palette::stoneDark, "circle");
  shape(p, "Crack", {-30, -60, 12, 130}, Palette::night, "", 25);
  shape(p, "Bit", {70, -110, 44, 44}, kMineralColors[3], "gem");
  shape(p, "Bit", {-120, -120, 40, 40}, kMineralColors[5], "gem");
  shape(p, "Hammer", {40, 70, 190, 190}, Palette::woodDark, "hammer", -20);
}

void mineralsPicture(ef::GameObject& p) {
  // Two columns of four, each gem with its name beside it.
  for (int i = 0; i < 8; ++i) {
    float x = i < 4 ? -150.0f : 15.0f, y = 110 - float(i % 4) * 72;
    shape(p, kMineralNames[i], {x + 30, y, 56, 56}, kMineralColors[i], "gem");
    ui::label(p, "Caption", kMineralNames[i], {x + 110, y, 110, 40}, 24, Palette::ink, true, ef::TextAlign::MiddleLeft);
  }
}

void gradesPicture(ef::GameObject& p) {
  const char* grades[4] = {"Common", "Uncommon", "Rare", "Epic"};
  const Color colors[4] = {gradeColor(grades[0]), gradeColor(grades[1]), gradeColor(grades[2]), gradeColor(grades[3])};
  for (int i = 0; i < 4; ++i) {
    float x = i % 2 == 0 ? -80.0f : 80.0f, y = i < 2 ? 70.0f : -95.0f;
    shape(p, grades[i], {x, y + 12, 70, 120}, colors[i], "sword", -45);
    caption(p, grades[i], {x, y - 62, 150, 34}, 24);
  }
}

void cruciblePicture(ef::GameObject& p) {
  shape(p, "Heat", {0, 50, 260, 200}, Color{1.0f, 0.55f, 0.15f, 0.55f}, "glow");
  shape(p, "Cup", {0, 10, 170, 130}, Color::hex(0x4a4f55), "rounded");
  shape(p, "Metal", {0, 55, 140, 36}, Palette::fire, "bar");
  shape(p, "Flame", {0, -100, 180, 90}, Color{0.35f, 0.6f, 1.0f, 0.8f}, "glow");
  shape(p, "Burner", {0, -130, 200, 24}, Palette::night, "bar");
}

void mouldsPicture(ef::GameObject& p) {
  const float lengths[5] = {0.75f, 0.95f, 1.0f, 1.15f, 0.6f};
  for (int i = 0; i < 5; ++i) {
    // The sword icon lies corner to corner; turned upright it stands on the baseline.
    float h = 215 * lengths[i];
    shape(p, "MouldSword", {-128 + float(i) * 64, -120 + h * 0.5f, h, h}, Palette::iron, "sword", -45);
  }
}

void anvilPicture(ef::GameObject& p) {
  shape(p, "Foot", {0, -120, 220, 40}, Color::hex(0x4a4f55), "rounded");
  shape(p, "Waist", {0, -70, 110, 70}, Color::hex(0x4a4f55), "");
  shape(p, "Face", {0, -25, 280, 40}, Palette::iron, "rounded");
  // A bent blade with its bend points glowing.
  const float angles[4] = {8, -10, 12, -6};
  for (int i = 0; i < 4; ++i) {
    float x = -105 + float(i) * 70;
    shape(p, "Blade", {x, 15 + float(i % 2) * 10, 74, 16}, Color::hex(0xd06a2a), "", angles[i]);
    shape(p, "BendPoint", {x + 35, 20, 26, 26}, Palette::gold, "circle");
  }
  shape(p, "Hammer", {90, 110, 130, 130}, Palette::woodDark, "hammer", 30);
}

void rackPicture(ef::GameObject& p) {
  shape(p, "Board", {0, 70, 300, 26}, Palette::woodDark, "rounded");
  for (int i = 0; i < 4; ++i)
    shape(p, "HangingSword", {-105 + float(i) * 70, -5, 150, 150}, Palette::steel, "sword", 135);
  shape(p, "Coin", {90, -120, 90, 90}, Palette::gold, "coin");
  caption(p, "+ coins", {-40, -120, 160, 50}, 30);
}

void picture(ef::GameObject& into, int spread, Side side) {
  using Draw = void (*)(ef::GameObject&);
  const Draw left[4] = {stonesPicture, mineralsPicture, cruciblePicture, anvilPicture};
  const Draw right[4] = {hammerPicture, gradesPicture, mouldsPicture, rackPicture};
  (side == Side::Left ? left : right)[spread](into);
}

// A spread's picture as its own element at `at` (reference pixels from its parent's centre).
ef::GameObject* pictureAt(ef::GameObject& parent, const std::string& name, int spread, Side side, const Box& at) {
  ef::GameObject& p = ui::element(parent, name, at)->gameObject();
  picture(p, spread, side);
  return &p;
}

// ---------------------------------------------------------------- the pages

// The page's rect: half of the spread, its pivot on the spine so it turns about it.
void placeHalf(ef::RectTransform& rt, Side side) {
  rt.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rt.pivot = {side == Side::Left ? 1.0f : 0.0f, 0.5f};
  rt.anchoredPosition = {0, 0};
  rt.sizeOffset = {kPageW, kPageH};
}

ef::GameObject* buildPage(ef::GameObject& pages, int spread, Side side) {
  const PageText& t = kPages[size_t(spread)][side == Side::Left ? 0 : 1];
  std::string name = std::string(side == Side::Left ? "LeftPage" : "RightPage") + std::to_string(spread + 1);
  ef::RectTransform* rt = ui::element(pages, name, {});
  placeHalf(*rt, side);
  ef::GameObject& page = rt->gameObject();
  auto* face = page.addComponent<ef::Image>();
  face->color = kPage;
  face->takesPresses = false;
  // A soft shadow toward the spine.
  shape(page, "Gutter", {side == Side::Left ? 180.0f : -180.0f, 0, 30, kPageH, 0.5f, 0.5f},
        Color{0.4f, 0.25f, 0.1f, 0.12f}, "");
  ui::label(page, "Title", t.title, {0, 480, kPageW - 50, 80}, 42, Palette::emberDark, true);
  auto* text = ui::label(page, "Text", t.text, {0, 280, kPageW - 56, 300}, 34, Palette::ink);
  text->wrap = true;
  pictureAt(page, "Picture", spread, side, kPicture);
  ui::label(page, "Number", std::to_string(spread * 2 + (side == Side::Left ? 1 : 2)), {0, -505, 80, 50}, 30,
            Palette::woodDark);
  page.addComponent<AnimationEvent>();
  page.addComponent<CheckDisblePage>();  // back flat whenever it is hidden, even mid-turn
  page.addComponent<RestWhenHidden>();
  return &page;
}

// The sheet that folds away during a turn: the picture of the page being replaced.
ef::Image* buildLeaf(ef::GameObject& page, int oldSpread, Side side) {
  ef::RectTransform* rt = ui::element(page, "Leaf", ui::fill());
  rt->pivot = {side == Side::Left ? 1.0f : 0.0f, 0.5f};
  auto* sheet = rt->gameObject().addComponent<ef::Image>();
  sheet->color = kPage;
  sheet->takesPresses = false;
  pictureAt(rt->gameObject(), "OldPicture", oldSpread, side, kPicture);
  rt->transform().setLocalScale({0, 1, 1});  // hidden until a turn
  return sheet;
}

// The turn, played on the new spread's page on the turning side: its leaf folds to the spine in
// the first half, the page opposite unfolds from the spine in the second.
ef::AnimState turnState(const char* state, const char* event, Side side, ef::GameObject* opposite, ef::Image* leaf) {
  const float half = kTurnSeconds / 2;
  const float toSpine = side == Side::Right ? 90.0f : -90.0f;
  ef::AnimState s;
  s.name = state;
  s.length = kTurnSeconds;
  s.loop = false;
  ef::AnimTrack rotation;
  rotation.bone = "Leaf";
  rotation.channel = ef::AnimChannel::Rotation;
  rotation.keys = {{0, {0, 0, 0}}, {half * 0.6f, {0, toSpine * 0.35f, 0}}, {half, {0, toSpine, 0}}};
  ef::AnimTrack scale;
  scale.bone = "Leaf";
  scale.channel = ef::AnimChannel::Scale;
  scale.keys = {{0, {1, 1, 1}}, {half - 0.001f, {1, 1, 1}}, {half, {0, 1, 1}}};
  s.tracks = {rotation, scale};
  s.events = {{kTurnSeconds, event}};
  ef::Ref<ef::GameObject> other(opposite);
  ef::Ref<ef::Image> sheet(leaf);
  const float fromSpine = -toSpine;
  s.pose = [other, sheet, half, fromSpine](ef::AnimPose& p) {
    // Edge-on (unseen) until the leaf reaches the spine, then it opens out, slowing as it lands.
    float open = p.time < half ? 0.0f : std::min(1.0f, (p.time - half) / half);
    float rest = 1.0f - open;
    if (other) other->transform().setLocalEulerAngles({0, fromSpine * rest * rest, 0});
    // The leaf darkens as it rises toward the light.
    if (sheet) {
      float rise = std::min(1.0f, p.time / half);
      float shade = 1.0f - 0.22f * std::sin(rise * ef::kPi * 0.5f);
      sheet->color = Color{kPage.r * shade, kPage.g * shade, kPage.b * shade, 1};
    }
  };
  return s;
}

void addStates(ef::GameObject& page, ef::AnimState* turn) {
  auto* anim = page.addComponent<ef::Animator>();
  anim->ikPass = false;
  ef::AnimState rest;
  rest.name = "Rest";  // still: the page waits for a turn
  anim->addState(rest);
  if (turn) anim->addState(*turn);
}

ef::Button* arrow(ef::GameObject& parent, const std::string& name, Help* help, const char* op, float x,
                  const char* icon) {
  return ui::button(parent, name, help, op, "", {x, 95, 170, 140, 0.5f, 0.0f}, Palette::ember, "", icon);
}

}  // namespace

void buildHelpBook(ef::GameObject& helpPanel) {
  ef::GameObject& body = helpPanel.transform().find("Body")->gameObject();
  // Clear of the close button above it and the page arrows below.
  ef::Image* cover = ui::panel(body, "Book", {0, 10, 800, 1160}, Palette::woodDark, "rounded");
  cover->takesPresses = false;
  ef::GameObject& book = cover->gameObject();
  auto* help = book.addComponent<Help>();

  // The pages' parent: the paper beneath them, the eight pictures (siblings 0 to 7), then the
  // eight pages (8 to 15), whose order the turns set.
  ef::Image* paper = ui::panel(book, "Pages", {0, 0, kPageW * 2, kPageH}, kPaper, "");
  paper->takesPresses = false;
  ef::GameObject& pages = paper->gameObject();
  for (int s = 0; s < 4; ++s) {
    ef::GameObject* sword = pictureAt(pages, "SwordPicture" + std::to_string(s + 1), s, Side::Right,
                                      {kPageW * 0.5f + kPicture.x, kPicture.y, kPicture.w, kPicture.h});
    sword->setActive(false);
    help->swords.emplace_back(sword);
  }
  for (int s = 0; s < 4; ++s) {
    ef::GameObject* mineral = pictureAt(pages, "MineralPicture" + std::to_string(s + 1), s, Side::Left,
                                        {-kPageW * 0.5f + kPicture.x, kPicture.y, kPicture.w, kPicture.h});
    mineral->setActive(false);
    help->minerals.emplace_back(mineral);
  }
  std::array<ef::GameObject*, 4> lefts{}, rights{};
  for (int s = 0; s < 4; ++s) {
    lefts[size_t(s)] = buildPage(pages, s, Side::Left);
    rights[size_t(s)] = buildPage(pages, s, Side::Right);
  }
  // A forward turn lands on spreads 1 to 3 and turns their right page; a back turn lands on 0 to
  // 2 and turns their left page.
  for (int s = 0; s < 4; ++s) {
    ef::AnimState forward, back;
    bool turnsForward = s >= 1, turnsBack = s <= 2;
    if (turnsForward) {
      ef::Image* leaf = buildLeaf(*rights[size_t(s)], s - 1, Side::Right);
      forward = turnState("PageRight", "OnAnimRight", Side::Right, lefts[size_t(s)], leaf);
    }
    if (turnsBack) {
      ef::Image* leaf = buildLeaf(*lefts[size_t(s)], s + 1, Side::Left);
      back = turnState("PageLeft", "OnAnimLeft", Side::Left, rights[size_t(s)], leaf);
    }
    addStates(*rights[size_t(s)], turnsForward ? &forward : nullptr);
    addStates(*lefts[size_t(s)], turnsBack ? &back : nullptr);
    lefts[size_t(s)]->setActive(s == 0);
    rights[size_t(s)]->setActive(s == 0);
    help->leftPages.emplace_back(lefts[size_t(s)]);
    help->rightPages.emplace_back(rights[size_t(s)]);
  }
  // The fold between the pages, over them.
  shape(book, "Spine", {0, 0, 14, kPageH}, Color{0.3f, 0.18f, 0.08f, 0.35f}, "");

  // Opened at spread 0: only the forward arrow leads anywhere.
  ef::Button* back = arrow(body, "BackPageButton", help, "BtnLeft", -300, "arrow_left");
  back->interactable = false;
  ef::Button* forward = arrow(body, "NextPageButton", help, "BtnRight", 300, "arrow");
  help->left = &back->gameObject();
  help->right = &forward->gameObject();
}

}  // namespace scenes
