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

#include "engine/ui/ui.hpp"
#include "game/forge/dye_selection.hpp"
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
// The two bands, in reference pixels: under the top row of buttons, and along the bottom.
const Box kTopBand{0, -315, 1000, 200, 0.5f, 1.0f};
const Box kBottomBand{0, 300, 960, 160, 0.5f, 0.0f};

bool shownNow(const ef::Ref<ef::GameObject>& obj) { return obj && obj->activeInScene(); }

const char* mouldName(int mould) {
  const char* n = SwordDescription::swordName(mould);
  return n ? n : "sword";
}

// A dark rounded band with one line of text, hidden at first.
ef::Text* bandLabel(ef::GameObject& parent, const std::string& name, const Box& b, float size) {
  ef::Image* back = ui::panel(parent, name, b, kBandBack, "rounded");
  back->takesPresses = false;
  ef::Text* t = ui::label(back->gameObject(), "Text", "", {0, 0, b.w - 50, b.h - 20}, size, Palette::cream, true);
  t->wrap = true;
  back->gameObject().setActive(false);
  return t;
}

void setShown(ef::GameObject* obj, bool on) {
  if (obj && obj->switchedOn() != on) obj->setActive(on);
}

// The coaching of the smithy. Every frame it works out where the run stands and says what the
// player does next: on the first forge run for every step, and on every run the mould a tap on
// the display chose. The arrow at the player's feet follows the same steps: to the mould
// display until a first run has a mould, then to the forge.
class ForgeGuide : public ef::Component {
 public:
  ef::Ref<ef::Text> walkingHint;  // top band
  ef::Ref<ef::Text> stepHint;     // bottom band
  ef::Ref<ef::Text> mouldLine;    // in the forge entry panel
  ef::Ref<ef::GameObject> mineralCounter;
  ef::Ref<ef::Text> mineralText;
  std::vector<ef::Ref<ef::Image>> mineralGems;
  ef::Ref<ef::GameObject> station;
  ef::Ref<ef::GameObject> forgeEntry;
  ef::Ref<CountMinerals> counter;
  ef::Ref<SwordObjects> sword;
  std::vector<ef::Ref<DyeSelection>> moulds;
  ef::Ref<ef::GameObject> arrowTarget;  // the object tagged "point"
  ef::Vec3 displaySpot{0}, forgeSpot{0};

  void start() override { firstRun_ = _PlayerPrefs::GetSwordsTotalNumber() == 0; }

  void update() override {
    const GameManager& gm = GameManager::Instance();
    double now = world().time().time();
    int picks = 0;
    for (auto& m : moulds) picks += m ? m->picks() : 0;
    if (picks != picks_) {
      picks_ = picks;
      noteUntil_ = now + 2.5;
    }
    int mould = _PlayerPrefs::GetDyeNumber();
    if (mouldLine) mouldLine->text = std::string("You will cast a ") + mouldName(mould);

    bool forging = shownNow(station);
    std::string top;
    if (!forging) {
      if (now < noteUntil_)
        top = std::string("This mould makes a ") + mouldName(mould);
      else if (firstRun_ && picks_ == 0)
        top = "Tap a mould on the display to choose your sword";
      else if (firstRun_ && !shownNow(forgeEntry))
        top = "Walk to the forge";
    }
    show(walkingHint, top);

    std::string bottom;
    int minerals = counter ? counter->mineralCount() : 0;
    bool onAnvil = sword && !sword->colliders.empty() && shownNow(sword->colliders[0]);
    if (forging && firstRun_) {
      if (!gm.SwordType && minerals == 0)
        bottom = "Drag the hammer over the stones to break them";
      else if (!gm.SwordType)
        bottom = "Watch the bowl fill: its first three minerals make your sword";
      else if (onAnvil && gm.StraightSwordCounter < 4)
        bottom = "Drag the anvil hammer along the blade";
    }
    show(stepHint, bottom);

    // The bowl's count, while the stones fall.
    bool counting = forging && !gm.SwordType;
    setShown(mineralCounter.get(), counting);
    if (counting) {
      int n = std::min(minerals, 3);
      if (mineralText) mineralText->text = "Minerals in the bowl: " + std::to_string(n) + "/3";
      for (size_t i = 0; i < mineralGems.size(); ++i)
        if (mineralGems[i]) mineralGems[i]->color = int(i) < n ? Palette::gold : Color{1, 1, 1, 0.25f};
    }

    if (arrowTarget) arrowTarget->transform().setPosition(firstRun_ && picks_ == 0 ? displaySpot : forgeSpot);
  }

 private:
  static void show(const ef::Ref<ef::Text>& label, const std::string& text) {
    if (!label) return;
    ef::GameObject* back = label->transform().parent() ? &label->transform().parent()->gameObject() : nullptr;
    if (!text.empty()) label->text = text;
    setShown(back, !text.empty());
  }

  bool firstRun_ = false;
  int picks_ = 0;
  double noteUntil_ = -1;
};

// The grade's moment: the congratulation message, and under it the grade in its own colour.
// It shows for a few seconds when the grade is decided, and again while the finished sword is
// shown.
class GradeBanner : public ef::Component {
 public:
  ef::Ref<ef::GameObject> banner;
  ef::Ref<ef::Text> message;  // the counter's swordText
  ef::Ref<ef::Text> grade;
  ef::Ref<ef::GameObject> finale;  // the finished sword's card

  void update() override {
    const GameManager& gm = GameManager::Instance();
    double now = world().time().time();
    if (gm.SwordType && !seen_) {
      seen_ = true;
      until_ = now + 3.5;
      if (grade) {
        grade->text = *gm.SwordType;
        grade->color = gradeColor(*gm.SwordType);
      }
    }
    setShown(banner.get(), seen_ && (now < until_ || shownNow(finale)));
  }

 private:
  bool seen_ = false;
  double until_ = 0;
};

// The finished sword's card: its name, its grade in the grade's colour and its price.
class SwordCard : public ef::Component {
 public:
  ef::Ref<ef::Text> name, grade, price;

  void onEnable() override {
    const GameManager& gm = GameManager::Instance();
    if (name) name->text = mouldName(_PlayerPrefs::GetDyeNumber());
    std::string g = gm.SwordType.value_or("");
    if (grade) {
      grade->text = g;
      grade->color = gradeColor(g);
    }
    if (price) price->text = std::to_string(gm.SwordPrice) + " coins";
  }
};

// A sale counts the coin label up to the new balance while "+N" flies from the middle of the
// screen into it. The controller's own label keeps the stored balance all along; while the
// count runs, a second label over it shows the running figure.
class CoinCounter : public ef::Component {
 public:
  ef::Ref<ef::Text> coins;    // the controller's coinsText
  ef::Ref<ef::Text> running;  // drawn over it while counting
  ef::Ref<ef::Text> gain;     // "+N"
  ef::Vec2 gainFrom{0}, gainTo{0};
  Color coinsColor = Palette::cream;

  void start() override { shown_ = _PlayerPrefs::GetCoins(); }

  void afterMotion() override {
    int now = _PlayerPrefs::GetCoins();
    if (now != target_ && now > shown_) {
      from_ = shown_;
      target_ = now;
      t_ = 0;
      // Balances are whatever was stored: the difference may not fit an int.
      if (gain) gain->text = "+" + std::to_string(int64_t(now) - from_);
    }
    if (target_ < 0) {
      shown_ = now;
      return;
    }
    t_ += world().time().realDeltaTime();
    float k = std::min(1.0f, t_ / kSeconds);
    shown_ = int(from_ + std::llround(double(int64_t(target_) - from_) * (1 - (1 - k) * (1 - k))));
    bool counting = k < 1;
    if (running) {
      running->text = std::to_string(shown_);
      setShown(&running->gameObject(), counting);
    }
    if (coins) coins->color = counting ? Color{0, 0, 0, 0} : coinsColor;
    if (gain) {
      setShown(&gain->gameObject(), counting);
      if (auto* rt = gain->getComponent<ef::RectTransform>()) rt->anchoredPosition = gainFrom + (gainTo - gainFrom) * k;
      gain->color = Color{Palette::gold.r, Palette::gold.g, Palette::gold.b, 1 - k * k};
    }
    if (!counting) {
      shown_ = target_;
      target_ = -1;
    }
  }

 private:
  static constexpr float kSeconds = 0.9f;
  int shown_ = 0, from_ = 0, target_ = -1;
  float t_ = 0;
};

}  // namespace

void buildForgeGuide(ef::World& w, ForgeParts& parts) {
  ef::GameObject& h = *parts.hud->hudRoot;
  auto* guide = w.createObject("ForgeGuide")->addComponent<ForgeGuide>();
  guide->walkingHint = bandLabel(h, "WalkingHint", kTopBand, 50);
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
  bb.setActive(false);

  // The finished sword's card, in the bottom band.
  ef::Image* card = ui::panel(h, "SwordReady", {0, 270, 980, 430, 0.5f, 0.0f}, kBandBack, "rounded");
  card->takesPresses = false;
  ef::GameObject& cg = card->gameObject();
  ui::label(cg, "Title", "Your sword is ready!", {0, 150, 920, 80}, 56, Palette::cream, true);
  auto* sc = cg.addComponent<SwordCard>();
  sc->name = ui::label(cg, "SwordName", "", {0, 62, 920, 84}, 66, Palette::gold, true);
  sc->grade = ui::label(cg, "SwordGrade", "", {-210, -32, 400, 74}, 52, Palette::cream, true);
  ui::panel(cg, "CoinIcon", {94, -32, 66, 66}, Palette::gold, "coin")->takesPresses = false;
  sc->price = ui::label(cg, "SwordPrice", "", {300, -32, 320, 74}, 52, Palette::cream, true, ef::TextAlign::MiddleLeft);
  sc->price->wrap = false;
  ui::label(cg, "Subtitle", "It goes on your rack.", {0, -132, 920, 64}, 42, Palette::sand);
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
