// The pages of the collection, the goals and the upgrades, the goals' toast and badge, and the
// runner's outfits. Every page is a dim layer over the whole screen with one parchment body
// (1000 x 1800 reference pixels), its title and a close button in the top corners, and its
// content below a header band of 220.
#include "scenes/progress_pages.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "engine/ui/button.hpp"
#include "game/forge/forge_handler.hpp"
#include "game/forge/sword_collection.hpp"
#include "game/forge/upgrades.hpp"
#include "game/fx/help.hpp"
#include "game/fx/material_swap.hpp"
#include "game/names.hpp"
#include "game/play/game_pages.hpp"
#include "game/play/game_play_script.hpp"
#include "game/play/goals.hpp"
#include "game/state/game_manager.hpp"
#include "scenes/forge_parts.hpp"
#include "scenes/kit.hpp"

namespace scenes {

namespace {

using ui::Box;

// The content of a page is placed from the body's top centre, so x may run from -500 to 500 and y
// from 0 down to -1800.
constexpr float kBodyW = 1000, kBodyH = 1800;
constexpr Color kDarkBack{0.1f, 0.07f, 0.05f, 0.72f};

// The panel must have a child named "Body", as the ones from ui::popup do: the lookup's result is
// followed at once, without a test for null.
ef::GameObject& bodyOf(ef::GameObject* panel) { return panel->transform().find("Body")->gameObject(); }

// A page: its title on the left of the header, a close button in the corner; pressed over, it
// keeps presses from the world beneath (EventData on the body).
ef::GameObject* page(ef::GameObject& canvas, std::string_view name, const std::string& title, GamePages& pages) {
  ef::GameObject* panel = ui::popup(canvas, std::string(name), kBodyW, kBodyH, "");
  ef::GameObject& b = bodyOf(panel);
  // Boxes give a centre, a size and an anchor. This title covers x -470 to 90, the pill of
  // headerPill covers 70 to 350, and the close button, anchored to the right edge, covers 365 to
  // 485. A wider pill would run under the button.
  ui::label(b, "Title", title, {-190, -80, 560, 110, 0.5f, 1.0f}, 68, Palette::ink, true, ef::TextAlign::MiddleLeft);
  ui::button(b, "CloseButton", &pages, "BtnClosePage", "", {-75, -75, 120, 120, 1.0f, 1.0f}, Palette::brick, "",
             "close");
  b.addComponent<EventData>();
  // The panel is hidden before the page builders fill it; they go on adding components and
  // children to the inactive panel.
  panel->setActive(false);
  return panel;
}

// A dark pill in the header with an icon and a label: the page's count or the coin balance.
ef::Text* headerPill(ef::GameObject& body, const std::string& name, const char* icon, Color iconColor,
                     const std::string& text) {
  ef::Image* back = ui::panel(body, name + "Back", {210, -80, 280, 100, 0.5f, 1.0f}, kDarkBack, "bar");
  // The pill and its icon are decoration, so they let presses through.
  back->takesPresses = false;
  ui::panel(back->gameObject(), "Icon", {-90, 0, 74, 74}, iconColor, icon)->takesPresses = false;
  ef::Text* t =
      ui::label(back->gameObject(), name, text, {35, 0, 170, 90}, 52, Palette::cream, true, ef::TextAlign::MiddleLeft);
  // The text has 170 units beside the icon; with wrapping off, a long balance stays on one line
  // instead of breaking inside the pill.
  t->wrap = false;
  return t;
}

// ---------------------------------------------------------------- collection

CollectionCard* collectionCard(ef::GameObject& parent, int mould, int grade, float x, float y) {
  // `mould` counts from 1 while `grade` is an index from 0 into kGrades; the card stores the grade
  // as its string, which also ends the object's name.
  std::string g(collection::kGrades[size_t(grade)]);
  ef::Image* border = ui::panel(parent, "Card" + std::to_string(mould) + g, {x, y, 228, 300, 0.5f, 1.0f},
                                Palette::stoneDark, "rounded");
  border->takesPresses = false;
  ef::GameObject& c = border->gameObject();
  // The back is 16 units smaller than the border both ways, so 8 units of the border show as a
  // frame on every side. The card keeps both images.
  ef::Image* back = ui::panel(c, "Back", {0, 0, 212, 284}, Palette::night, "rounded");
  back->takesPresses = false;
  auto* card = c.addComponent<CollectionCard>();
  card->mould = mould;
  card->grade = g;
  card->border = border;
  card->back = back;
  // The sword across the card's upper half, point up to the right.
  card->picture = drawSword(c, {0, 62, 200, 70});
  if (ef::Transform* pic = c.transform().find("SwordPicture")) pic->setLocalEulerAngles({0, 0, 32});
  // swordName may give null for a mould; the card then gets an empty name.
  const char* sword = SwordDescription::swordName(mould);
  auto line = [&](const std::string& name, const std::string& text, const Box& at, float size, Color col) {
    ef::Text* t = ui::label(c, name, text, at, size, col, true);
    t->wrap = false;
    return t;
  };
  card->name = line("Name", sword ? sword : "", {0, -28, 212, 44}, 30, Palette::cream);
  card->gradeText = line("Grade", g, {0, -64, 208, 40}, 32, game::gradeColor(g));
  // With grade marks on, the grade's shape and letter under its name.
  ui::gradeBadge(*card->gradeText, {0, -34, 34, 34});
  // How many, and the best price (a coin before it).
  card->countText = line("Count", "", {-64, -128, 76, 40}, 32, Palette::sand);
  // The coin hangs on the price's label, 70 left of its centre: at 62 - 70 = -8 on the card,
  // covering -23 to 7. That fits between the count, which ends at -26, and the price, which starts
  // at 10. Moving the label moves the coin with it.
  card->priceText = line("Best", "", {62, -128, 104, 40}, 32, Palette::gold);
  card->priceText->alignment = ef::TextAlign::MiddleLeft;
  ui::panel(card->priceText->gameObject(), "Coin", {-70, 0, 30, 30}, Palette::gold, "coin")->takesPresses = false;
  return card;
}

}  // namespace

ef::GameObject* collectionPage(ef::GameObject& canvas, GamePages& pages) {
  // The CollectionPage sits on the panel, not on the body, and gathers the count's label and the
  // cards as they are built, so whatever updates the page needs no lookup by name.
  ef::GameObject* panel = page(canvas, game::object::CollectionPanel, "Collection", pages);
  ef::GameObject& b = bodyOf(panel);
  auto* shown = panel->addComponent<CollectionPage>();
  shown->count = headerPill(b, std::string(game::object::CollectionCount), "cards", Palette::gold, "0/20");
  // The grades over their columns, in words (and with grade marks on their shapes), so a missing
  // card says what it lacks.
  ui::panel(b, "Headings", {0, -186, 960, 84, 0.5f, 1.0f}, kDarkBack, "rounded")->takesPresses = false;
  for (int g = 0; g < 4; ++g) {
    // Four columns 240 apart, centred on the body: -360, -120, 120 and 360. The cards below use
    // the same formula, and the two must change together or the headings leave their columns.
    float x = -360 + float(g) * 240;
    std::string grade(collection::kGrades[size_t(g)]);
    ef::Text* heading =
        ui::label(b, "Heading" + grade, grade, {x, -186, 228, 56, 0.5f, 1.0f}, 38, game::gradeColor(grade), true);
    heading->wrap = false;
    ui::gradeBadge(*heading, {0, -30, 26, 26});
  }
  // The cards are stored mould by mould with the four grades side by side, so the card of mould m
  // and grade g is at (m - 1) * 4 + g: mould 2 starts at index 4. Rows are 312 apart for cards 300
  // tall; a fifth row is centred at -1628 and ends at -1778, just inside the body, and a sixth
  // would not fit.
  for (int m = 1; m <= collection::kMoulds; ++m)
    for (int g = 0; g < 4; ++g)
      shown->cards.emplace_back(collectionCard(b, m, g, -360 + float(g) * 240, -380 - float(m - 1) * 312));
  return panel;
}

// ---------------------------------------------------------------- goals

ef::GameObject* goalsPage(ef::GameObject& canvas, GamePages& pages, ef::AudioSource* click) {
  ef::GameObject* panel = page(canvas, game::object::GoalsPanel, "Goals", pages);
  ef::GameObject& b = bodyOf(panel);
  // The GoalsPage is both the target of the row buttons and the holder of the rows, so it must
  // exist before the loop.
  auto* shown = panel->addComponent<GoalsPage>();
  shown->click = click;
  shown->coins = headerPill(b, "GoalsCoins", "coin", Palette::gold, "0");
  shown->message = ui::label(b, "GoalsMessage", "", {0, -172, 900, 60, 0.5f, 1.0f}, 38, Palette::emberDark, true);
  // Goals are numbered from 1, and that number is used for the row's name, the argument of its
  // press and GoalRow::goal alike. Rows are 98 tall and 104 apart: the first begins at -213, under
  // the message, and a fifteenth would end at -1767. A sixteenth would leave the body.
  for (int n = 1; n <= goals::count(); ++n) {
    float y = -262 - float(n - 1) * 104;
    // The whole row is the collect button: one press, and a big place to press (a goal not yet
    // reached says so).
    ef::Button* row = ui::button(b, std::string(game::object::GoalPrefix) + std::to_string(n), shown, "BtnCollectGoal",
                                 std::to_string(n), {0, y, 950, 98, 0.5f, 1.0f}, Palette::cream, "");
    ef::GameObject& r = row->gameObject();
    auto* goal = r.addComponent<GoalRow>();
    goal->goal = n;
    // The row's background is the button's own image, not a new one.
    goal->back = r.getComponent<ef::Image>();
    goal->title = ui::label(r, "Title", "", {-170, 18, 580, 54}, 38, Palette::ink, true, ef::TextAlign::MiddleLeft);
    goal->title->wrap = false;
    ui::panel(r, "BarBack", {-250, -26, 420, 20}, Color{0.1f, 0.07f, 0.05f, 0.25f}, "bar")->takesPresses = false;
    // The bar has the same box as its back and is of the filled type, so progress is shown by how
    // much of it is drawn, and its size and place stay fixed.
    ef::Image* bar = ui::panel(r, "Bar", {-250, -26, 420, 20}, Palette::ember, "bar");
    bar->takesPresses = false;
    bar->type = ef::ImageType::Filled;
    bar->fillMethod = ef::FillMethod::Horizontal;
    goal->bar = bar;
    goal->amount =
        ui::label(r, "Amount", "", {80, -26, 200, 44}, 32, Palette::woodDark, true, ef::TextAlign::MiddleLeft);
    goal->amount->wrap = false;
    // Right: the reward while open, "Collect" while it waits, a check once collected.
    ef::GameObject& reward = ui::element(r, "Reward", {350, 0, 220, 80})->gameObject();
    // The reward, the "Collect" plate and the "Done" mark share one place at x 350 and are left
    // active here. The GoalRow gets the reward's label and the objects of the other two. Their
    // images take no presses, so a press on them still reaches the row's button.
    ui::panel(reward, "Coin", {-70, 0, 56, 56}, Palette::gold, "coin")->takesPresses = false;
    goal->reward =
        ui::label(reward, "Text", "", {30, 0, 140, 64}, 40, Palette::emberDark, true, ef::TextAlign::MiddleLeft);
    ef::Image* collect = ui::panel(r, "Collect", {350, 0, 230, 80}, Palette::leaf, "bar");
    collect->takesPresses = false;
    ui::label(collect->gameObject(), "Text", "Collect", {0, 0, 210, 70}, 40, Palette::cream, true)->wrap = false;
    goal->collect = &collect->gameObject();
    ef::GameObject& done = ui::element(r, "Done", {350, 0, 230, 80})->gameObject();
    ui::panel(done, "Check", {-80, 0, 56, 56}, Palette::leaf, "check")->takesPresses = false;
    ui::label(done, "Text", "Done", {25, 0, 150, 64}, 38, Palette::leaf, true, ef::TextAlign::MiddleLeft);
    goal->done = &done;
    shown->rows.emplace_back(goal);
  }
  return panel;
}

void goalsBadge(ef::GameObject& button, GoalTracker& tracker) {
  // Anchored to the button's top right corner, 8 units in from both edges. The count is a child of
  // the disc, so hiding the disc hides the number too.
  ef::Image* disc = ui::panel(button, "GoalsBadge", {-8, -8, 64, 64, 1.0f, 1.0f}, Palette::gold, "circle");
  disc->takesPresses = false;
  tracker.badgeText = ui::label(disc->gameObject(), "Count", "0", {0, 0, 60, 56}, 40, Palette::ink, true);
  tracker.badge = &disc->gameObject();
  disc->gameObject().setActive(false);
}

ef::GameObject* goalToast(ef::GameObject& parent, float fromTop, ef::Text** textOut) {
  // Heights grow upwards from the anchor at the top edge, hence the minus: with `fromTop` 300 the
  // toast covers 230 to 370 below the top.
  ef::Image* back = ui::panel(parent, std::string(game::object::GoalToast), {0, -fromTop, 820, 140, 0.5f, 1.0f},
                              kDarkBack, "rounded");
  back->takesPresses = false;
  ef::GameObject& t = back->gameObject();
  ui::panel(t, "Trophy", {-340, 0, 96, 96}, Palette::gold, "trophy")->takesPresses = false;
  ef::Text* text = ui::label(t, "Text", "", {50, 14, 680, 64}, 44, Palette::cream, true);
  text->wrap = false;
  ui::label(t, "Hint", "Collect the reward on the Goals page", {50, -38, 680, 44}, 32, Palette::sand);
  t.setActive(false);
  // A caller that has no use for the label may pass null.
  if (textOut) *textOut = text;
  return &t;
}

// ---------------------------------------------------------------- upgrades

ef::GameObject* upgradesPage(ef::GameObject& canvas, GamePages& pages) {
  ef::GameObject* panel = page(canvas, game::object::UpgradesPanel, "Upgrades", pages);
  ef::GameObject& b = bodyOf(panel);
  // The shop is made first because the buy buttons are bound to it.
  auto* shop = panel->addComponent<UpgradeShop>();
  shop->coins = headerPill(b, "UpgradeCoins", "coin", Palette::gold, "0");
  shop->message = ui::label(b, std::string(game::object::UpgradeMessage), "", {0, -178, 900, 90, 0.5f, 1.0f}, 36,
                            Palette::emberDark, true);
  shop->message->wrap = true;
  const auto& all = upgrades::all();
  for (size_t i = 0; i < all.size(); ++i) {
    const upgrades::Upgrade& u = all[i];
    std::string n = std::to_string(i + 1);
    // Rows are 128 tall and 136 apart, from a first top edge at -236. Eleven rows end at -1724; a
    // twelfth would end at -1860, below the body's edge.
    float y = -300 - float(i) * 136;
    ef::Image* rowBack = ui::panel(b, "UpgradeRow" + n, {0, y, 950, 128, 0.5f, 1.0f}, Color{1, 1, 1, 0.45f}, "rounded");
    rowBack->takesPresses = false;
    ef::GameObject& r = rowBack->gameObject();
    ui::panel(r, "Icon", {-412, 0, 92, 92}, Color::hex(u.tint), u.icon)->takesPresses = false;
    ui::label(r, "Name", u.name, {-120, 26, 470, 56}, 40, Palette::ink, true, ef::TextAlign::MiddleLeft)->wrap = false;
    ef::Text* line =
        ui::label(r, "Line", u.line, {-120, -28, 470, 64}, 28, Palette::woodDark, false, ef::TextAlign::MiddleLeft);
    line->wrap = true;
    ui::panel(r, "Coin", {158, 0, 50, 50}, Palette::gold, "coin")->takesPresses = false;
    ef::Text* price = ui::label(r, "Price", std::to_string(u.price), {232, 0, 100, 60}, 38, Palette::ink, true,
                                ef::TextAlign::MiddleLeft);
    price->wrap = false;
    // The press carries the upgrade's number counted from 1, as text. The "Owned" tag takes the
    // same box and starts hidden, so an upgrade shows as for sale until the tag and the button are
    // swapped.
    ef::Button* buy =
        ui::button(r, "BuyButton" + n, shop, "BuyUpgrade", n, {378, 0, 170, 104}, Palette::ember, "Buy", "", 44);
    ef::GameObject& owned = ui::element(r, "OwnedTag" + n, {378, 0, 170, 104})->gameObject();
    ui::panel(owned, "Check", {-62, 0, 46, 46}, Palette::leaf, "check")->takesPresses = false;
    ui::label(owned, "Text", "Owned", {24, 0, 120, 60}, 34, Palette::leaf, true)->wrap = false;
    owned.setActive(false);
    // Pushed in the order of upgrades::all(), so row i belongs to upgrade i + 1. The braces fill
    // the row's fields by position: buy button, owned tag, price.
    shop->rows.push_back({&buy->gameObject(), &owned, price});
  }
  return panel;
}

// ---------------------------------------------------------------- the other scenes

namespace {
// Every call makes another object in the world, so a scene's builder should call it once and share
// the result.
GoalTracker* tracker(ef::World& w) { return w.createObject("GoalTracker")->addComponent<GoalTracker>(); }
}  // namespace

GamePages* buildMenuGoals(ef::World& w, ef::GameObject& canvas, ef::AudioSource* click) {
  // The GamePages comes first, since the button and the page's close button are both bound to it.
  // Of its pages this builder sets the goals alone.
  auto* pages = w.createObject("GamePages")->addComponent<GamePages>();
  pages->click = click;
  // Under Play, clear of the row of round buttons along the bottom.
  ef::Button* btn = ui::button(canvas, "GoalsButton", pages, "BtnGoals", "", {0, -390, 480, 150}, Palette::slate,
                               "Goals", "trophy", 56);
  pages->goals = goalsPage(canvas, *pages, click);
  // On the menu the tracker gets a badge and no toast; buildTrainingGoals does the reverse.
  goalsBadge(btn->gameObject(), *tracker(w));
  return pages;
}

void buildTrainingGoals(ef::World& w, const PlayHud& hud) {
  // The toast was built with the HUD and is handed over here. Without a controller or popups
  // nothing is added to `waitWhile`.
  GoalTracker* t = tracker(w);
  t->toast = hud.toast;
  t->toastText = hud.toastText;
  // Over the win panel the toast sits above its body; the pause panel it waits for.
  if (hud.controller && !hud.controller->popups.empty()) t->waitWhile.emplace_back(hud.controller->popups[0]);
}

namespace {
// Searches depth first and returns the first match: a child is tested before its own children, and
// those before its next sibling. The starting transform itself is not tested, and null means that
// no descendant has the name.
ef::Transform* descendant(ef::Transform& t, std::string_view name) {
  for (ef::Transform* c : t.children()) {
    if (c->gameObject().name() == name) return c;
    if (ef::Transform* d = descendant(*c, name)) return d;
  }
  return nullptr;
}
}  // namespace

std::vector<ef::Ref<ef::GameObject>> runnerOutfits(ef::World& w, ef::GameObject& player) {
  // Sized for every upgrade, with empty entries for those that are no outfit. Upgrade 9 is stored
  // at index 8, so upgrades::count() must be at least 9.
  std::vector<ef::Ref<ef::GameObject>> items(static_cast<size_t>(upgrades::count()));
  ef::Transform* spine = descendant(player.transform(), "Spine");
  ef::Transform* hips = descendant(player.transform(), "Hips");
  // Both bones are needed before anything is built, so a failure leaves no half-made outfit. The
  // list returned still has its full length, and callers can index it as usual.
  if (!spine || !hips) {
    ef::log::error("SCENE", "the runner has no spine or hips: no outfits");
    return items;
  }
  struct Outfit {
    int item;
    Color shirt, pants;
    ef::Transform* on;  // the cape hangs from the shoulders, the belt sits on the hips
  };
  const Outfit outfits[] = {{4, Color::hex(0x3a78c8), Color::hex(0x2c3446), hips},
                            {9, Color::hex(0x7a3cb4), Color::hex(0x2a1a3a), spine}};
  for (const Outfit& o : outfits) {
    std::string n = std::to_string(o.item);
    // The root hangs on the bone, so the belt or cape follows the runner's movements, and
    // switching the root switches the whole outfit.
    ef::GameObject* root = prop::empty(w, std::string(game::object::UpgradePrefix) + n, o.on, {0, 0, 0});
    auto* swap = root->addComponent<MaterialSwap>();
    auto shirt = mat::lit("Outfit shirt " + n, o.shirt, "");
    auto pants = mat::lit("Outfit pants " + n, o.pants, "");
    // Only notes which renderer is to get which material; nothing on the runner changes here. A
    // body shape that is missing or has no renderer is passed over, and the rest of the outfit
    // still works.
    auto wear = [&](const char* shape, const std::shared_ptr<ef::Material>& m) {
      ef::Transform* t = descendant(player.transform(), shape);
      if (auto* r = t ? t->gameObject().getComponent<ef::Renderer>() : nullptr) swap->swaps.push_back({r, m});
    };
    for (const char* s : {"TorsoShape", "LeftUpperArmShape", "RightUpperArmShape"}) wear(s, shirt);
    for (const char* s :
         {"PelvisShape", "LeftUpperLegShape", "RightUpperLegShape", "LeftLowerLegShape", "RightLowerLegShape"})
      wear(s, pants);
    ef::Transform* r = &root->transform();
    // Outfits are told apart by number, and the other branch takes whatever is not 4: a new entry
    // in the table would get a cape unless it has a branch of its own.
    if (o.item == 4) {
      // A leather belt with a brass buckle.
      prop::box(w, "Belt", r, {0, 0.07f, 0}, {0.36f, 0.06f, 0.22f}, mat::lit("Belt", Color::hex(0x4a2c18), ""));
      // The belt's front is at 0.11 and the buckle reaches from 0.105 to 0.125, so it is sunk a
      // little into the belt and stands out in front.
      prop::box(w, "Buckle", r, {0, 0.07f, 0.115f}, {0.08f, 0.06f, 0.02f},
                mat::lit("Buckle", Palette::gold, "metal", 1.0f, 0.7f));
    } else {
      // A short cape from the shoulders down the back, with a gold hem.
      ef::GameObject* cape = prop::empty(w, "Cape", r, {0, 0.5f, -0.125f}, {6, 0, 0});
      // The cloth is 0.54 long and centred 0.27 below the cape's origin, so its top edge lies on
      // the origin and the tilt of 6 degrees turns it about the shoulders.
      prop::box(w, "Cloth", &cape->transform(), {0, -0.27f, 0}, {0.44f, 0.54f, 0.02f},
                mat::lit("Cape", Color::hex(0xa0242e), ""));
      // The hem covers -0.57 to -0.53 and the cloth ends at -0.54, so they overlap by 0.01 and no
      // gap shows.
      prop::box(w, "Hem", &cape->transform(), {0, -0.55f, 0}, {0.45f, 0.04f, 0.025f},
                mat::lit("Cape hem", Palette::gold, "metal", 0.8f, 0.6f));
    }
    root->setActive(false);
    items[size_t(o.item - 1)] = root;
  }
  return items;
}

}  // namespace scenes
