// What the smithy tells the player, on the interface: the coaching of a first forge run (a line
// for each step the game itself says nothing about), the mould the run will cast, the minerals
// in the bowl, the grade's moment and the finished sword's card.
//
// The screen is laid out in bands so that nothing covers the work: the row of round buttons at
// the top, a band under it for the messages (grade, minerals, walking hints), the work in the
// middle, and a band at the bottom for what to do with the hands (the hints, the sword's card).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/ui.hpp"
#include "game/forge/dye_selection.hpp"
#include "game/forge/forge_guide.hpp"
#include "game/forge/forge_handler.hpp"
#include "game/forge/forge_tools.hpp"
#include "game/forge/melting.hpp"
#include "game/forge/minerals.hpp"
#include "game/play/game_play_script.hpp"
#include "game/state/game_manager.hpp"
#include "game/state/player_prefs.hpp"
#include "scenes/forge_parts.hpp"
#include "scenes/kit.hpp"

namespace scenes {

namespace {

using ui::Box;

constexpr Color kBandBack{0.1f, 0.07f, 0.05f, 0.78f};
// The two bands, in reference pixels: under the top row of buttons, and along the bottom. While
// walking a second row of buttons (the collection, goals and upgrades) stands in the top band's
// place, so the walking hints come under it.
const Box kTopBand{0, -315, 1000, 200, 0.5f, 1.0f};
const Box kWalkingBand{0, -460, 1000, 200, 0.5f, 1.0f};
const Box kBottomBand{0, 300, 960, 160, 0.5f, 0.0f};

// A dark rounded band with one line of text, hidden at first.
ef::Text* bandLabel(ef::GameObject& parent, const std::string& name, const Box& b, float size) {
  ef::Image* back = ui::panel(parent, name, b, kBandBack, "rounded");
  back->takesPresses = false;
  ef::Text* t = ui::label(back->gameObject(), "Text", "", {0, 0, b.w - 50, b.h - 20}, size, Palette::cream, true);
  t->wrap = true;
  back->gameObject().setActive(false);
  return t;
}

}  // namespace

void buildForgeGuide(ef::World& w, ForgeParts& parts) {
  ef::GameObject& h = *parts.hud->hudRoot;
  auto* guide = w.createObject("ForgeGuide")->addComponent<ForgeGuide>();
  guide->walkingHint = bandLabel(h, "WalkingHint", kWalkingBand, 50);
  guide->stepHint = bandLabel(h, "StepHint", kBottomBand, 50);

  // The entry panel says which sword the run will make, picked or not.
  guide->mouldLine = ui::label(*parts.forgeEntry, "MouldLine", "", {0, 55, 700, 70}, 42, Palette::sand);

  // The bowl's count: a line and three gems that light up one by one.
  ef::Image* counterBack = ui::panel(h, "MineralCounter", {0, -315, 860, 140, 0.5f, 1.0f}, kBandBack, "rounded");
  counterBack->takesPresses = false;
  ef::GameObject& cb = counterBack->gameObject();
  guide->mineralText =
      ui::label(cb, "Text", "", {-100, 0, 600, 110}, 40, Palette::cream, true, ef::TextAlign::MiddleLeft);
  guide->mineralText->wrap = false;
  for (int i = 0; i < 3; ++i) {
    ef::Image* gem =
        ui::panel(cb, "Gem" + std::to_string(i + 1), {250 + float(i) * 74, 0, 60, 60}, Palette::gold, "gem");
    gem->takesPresses = false;
    guide->mineralGems.emplace_back(gem);
  }
  cb.setActive(false);
  guide->mineralCounter = &cb;

  guide->station = parts.station;
  guide->forgeEntry = parts.forgeEntry;
  guide->counter = parts.counter;
  guide->sword = parts.swordObjects;
  if (parts.mouldDisplay)
    for (ef::Transform* t : parts.mouldDisplay->transform().children())
      if (auto* sel = t->gameObject().getComponent<DyeSelection>()) guide->moulds.emplace_back(sel);
  guide->arrowTarget = parts.arrowTarget;
  guide->displaySpot = parts.displaySpot;
  guide->forgeSpot = parts.forgeSpot;

  // The grade's banner, in the top band; the counter's label is its first line.
  ef::Image* banner = ui::panel(h, "GradeBanner", {0, -330, 1000, 240, 0.5f, 1.0f}, kBandBack, "rounded");
  banner->takesPresses = false;
  ef::GameObject& bb = banner->gameObject();
  ef::Text* swordText = ui::label(bb, "swordText", "", {0, 45, 940, 130}, 50, Palette::cream, true);
  swordText->wrap = true;
  parts.counter->swordText = swordText;
  ef::Text* gradeLabel = ui::label(bb, "GradeText", "", {0, -70, 600, 80}, 66, Palette::gold, true);
  ui::gradeBadge(*gradeLabel, {-270, 0, 80, 80});
  bb.setActive(false);

  // The finished sword's card, in the bottom band.
  ef::Image* card = ui::panel(h, "SwordReady", {0, 270, 980, 430, 0.5f, 0.0f}, kBandBack, "rounded");
  card->takesPresses = false;
  ef::GameObject& cg = card->gameObject();
  ui::label(cg, "Title", "Your sword is ready!", {0, 150, 920, 80}, 56, Palette::cream, true);
  auto* sc = cg.addComponent<SwordCard>();
  sc->name = ui::label(cg, "SwordName", "", {0, 62, 920, 84}, 66, Palette::gold, true);
  sc->grade = ui::label(cg, "SwordGrade", "", {-210, -32, 400, 74}, 52, Palette::cream, true);
  ui::gradeBadge(*sc->grade, {-238, 0, 74, 74});
  ui::panel(cg, "CoinIcon", {94, -32, 66, 66}, Palette::gold, "coin")->takesPresses = false;
  sc->price = ui::label(cg, "SwordPrice", "", {300, -32, 320, 74}, 52, Palette::cream, true, ef::TextAlign::MiddleLeft);
  sc->price->wrap = false;
  ui::label(cg, "Subtitle", "It goes on your rack.", {0, -132, 920, 64}, 42, Palette::sand);
  // A kind the collection lacks: a gold ribbon over the card's top edge.
  ef::Image* ribbon = ui::panel(cg, "NewInCollection", {0, 255, 700, 92}, Palette::gold, "bar");
  ribbon->takesPresses = false;
  ui::label(ribbon->gameObject(), "Text", "New in your collection!", {0, 0, 660, 80}, 46, Palette::ink, true)->wrap =
      false;
  ribbon->gameObject().setActive(false);
  sc->newFind = &ribbon->gameObject();
  cg.setActive(false);
  parts.tools->popup = &cg;

  // The coins counting up after a sale, over the controller's label.
  if (GamePlayScript* gp = parts.hud->controller) {
    auto* cc = w.createObject("CoinCounter")->addComponent<CoinCounter>();
    cc->coins = gp->coinsText;
    if (gp->coinsText) cc->coinsColor = gp->coinsText->color;
    cc->running = ui::label(h, "CoinsRunning", "", {240, -100, 200, 100, 0.0f, 1.0f}, 60, Palette::cream, true,
                            ef::TextAlign::MiddleLeft);
    cc->running->gameObject().setActive(false);
    // "+N" flies from the middle of the screen to the coins (positions from the top-left corner).
    cc->gain = ui::label(h, "CoinsGain", "", {540, -960, 400, 130, 0.0f, 1.0f}, 96, Palette::gold, true);
    cc->gain->gameObject().setActive(false);
    cc->gainFrom = {540, -960};
    cc->gainTo = {240, -100};
  }

  auto* gb = w.createObject("GradeBannerCue")->addComponent<GradeBanner>();
  gb->banner = &bb;
  gb->message = swordText;
  gb->grade = gradeLabel;
  gb->finale = &cg;
}

}  // namespace scenes
