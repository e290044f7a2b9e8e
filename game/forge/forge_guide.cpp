/*
 * Derives what the smithy's interface says from the current state instead of being told about
 * events. ForgeGuide and GradeBanner poll GameManager, the stored preferences and the scene
 * objects every frame; SwordCard reads them once each time it is enabled. CoinCounter compares the
 * stored balance with the one it last showed and animates a rise. References are tested before
 * use, so a scene may leave labels out.
 */
#include "game/forge/forge_guide.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/forge/dye_selection.hpp"
#include "game/forge/forge_handler.hpp"
#include "game/forge/forge_tools.hpp"
#include "game/forge/minerals.hpp"
#include "game/forge/sword_collection.hpp"
#include "game/fx/comfort.hpp"
#include "game/fx/palette.hpp"
#include "game/names.hpp"
#include "game/state/game_manager.hpp"
#include "game/state/player_prefs.hpp"

namespace {

using game::Palette;

bool shownNow(const ef::Ref<ef::GameObject>& obj) { return obj && obj->activeInScene(); }

const char* mouldName(int mould) {
  // The name is null outside 1 to 5, and building a std::string from null is undefined, hence the
  // fallback.
  const char* n = SwordDescription::swordName(mould);
  return n ? n : "sword";
}

// "a Jian", "an Excalibur": the article the name's first sound takes.
std::string withArticle(const std::string& name) {
  // std::tolower is undefined for negative values, which a plain char can hold, so the cast comes
  // first. An empty name counts as starting with a consonant.
  char c = name.empty() ? 'x' : char(std::tolower(static_cast<unsigned char>(name[0])));
  bool vowel = c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
  return (vowel ? "an " : "a ") + name;
}

void setShown(ef::GameObject* obj, bool on) {
  // Called every frame by its users, so it acts only when the object's own switch has to change.
  if (obj && obj->switchedOn() != on) obj->setActive(on);
}

// A hint's band is its label's parent: it shows while there is something to say.
void show(const ef::Ref<ef::Text>& label, const std::string& text) {
  if (!label) return;
  ef::GameObject* back = label->transform().parent() ? &label->transform().parent()->gameObject() : nullptr;
  // An empty text only hides the band; the label keeps its last words.
  if (!text.empty()) label->text = text;
  setShown(back, !text.empty());
}

}  // namespace

// ---------------------------------------------------------------- ForgeGuide

void ForgeGuide::start() { firstRun_ = _PlayerPrefs::GetSwordsTotalNumber() == 0; }

void ForgeGuide::update() {
  const GameManager& gm = GameManager::Instance();
  double now = world().time().time();
  int picks = 0;
  // The total of presses reveals a tap even on the mould already chosen, which leaves the stored
  // number unchanged.
  for (auto& m : moulds) picks += m ? m->picks() : 0;
  if (picks != picks_) {
    picks_ = picks;
    noteUntil_ = now + 2.5;
  }
  int mould = _PlayerPrefs::GetDyeNumber();
  if (mouldLine) mouldLine->text = "You will cast " + withArticle(mouldName(mould));

  bool forging = shownNow(station);
  std::string top;
  if (!forging) {
    if (now < noteUntil_)
      top = "This mould makes " + withArticle(mouldName(mould));
    else if (firstRun_ && picks_ == 0)
      top = "Tap a mould on the display to choose your sword";
    else if (firstRun_ && !shownNow(forgeEntry))
      top = "Walk to the forge";
  }
  // The branches above are in order of priority: a fresh tap's note covers the first-run hints
  // until it runs out.
  show(walkingHint, top);

  std::string bottom;
  int minerals = counter ? counter->mineralCount() : 0;
  // The first bend point being visible stands for the blade lying on the anvil.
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
    // More than three minerals may be in the bowl: with five the label still reads 3/3.
    int n = std::min(minerals, 3);
    if (mineralText) mineralText->text = "Minerals in the bowl: " + std::to_string(n) + "/3";
    // With n = 2 the first two gems are gold and the third stays faint white.
    for (size_t i = 0; i < mineralGems.size(); ++i)
      if (mineralGems[i]) mineralGems[i]->color = int(i) < n ? Palette::gold : ef::Color{1, 1, 1, 0.25f};
  }

  if (arrowTarget) arrowTarget->transform().setPosition(firstRun_ && picks_ == 0 ? displaySpot : forgeSpot);
}

// ---------------------------------------------------------------- GradeBanner

void GradeBanner::update() {
  const GameManager& gm = GameManager::Instance();
  double now = world().time().time();
  if (gm.SwordType && !seen_) {
    // Latched so the 3.5 s run from the first frame with a grade and are not extended by later
    // ones. It also keeps the finale from showing a banner before any grade was seen.
    seen_ = true;
    until_ = now + 3.5;
    if (grade) {
      grade->text = *gm.SwordType;
      grade->color = game::gradeColor(*gm.SwordType);
    }
  }
  setShown(banner.get(), seen_ && (now < until_ || shownNow(finale)));
}

// ---------------------------------------------------------------- SwordCard

void SwordCard::onEnable() {
  const GameManager& gm = GameManager::Instance();
  if (name) name->text = mouldName(_PlayerPrefs::GetDyeNumber());
  // The grade has to be decided before the card is enabled, or it stays blank until the next time.
  std::string g = gm.SwordType.value_or("");
  if (grade) {
    grade->text = g;
    grade->color = game::gradeColor(g);
  }
  if (price) price->text = std::to_string(gm.SwordPrice) + " coins";
  // A kind never forged before: the card says so, with a pop. The collection counts the sword
  // only once it is stored, after this card.
  bool fresh = collection::gradeIndex(g) >= 0 && collection::isNew(_PlayerPrefs::GetDyeNumber(), g);
  if (newFind) {
    newFind->setActive(fresh);
    if (fresh && !game::reducedMotion()) {
      // Shrunk before the tween is made, so the label waits small through the 0.4 s delay instead
      // of showing at full size first. OutBack overshoots full size and settles.
      newFind->transform().setLocalScale(ef::Vec3(0.2f));
      ef::tween::scale(newFind->transform(), ef::Vec3(1), 0.6f).ease(ef::Ease::OutBack).delay(0.4f);
    }
  }
}

// ---------------------------------------------------------------- CoinCounter

CoinCounter::CoinCounter() : coinsColor(Palette::cream) {}

// Starting from the stored balance keeps the opening of the scene from counting as a sale.
void CoinCounter::start() { shown_ = _PlayerPrefs::GetCoins(); }

void CoinCounter::afterMotion() {
  int now = _PlayerPrefs::GetCoins();
  // The first test stops a running count from restarting every frame; the second leaves out drops.
  // If a count from 100 to 150 has reached 130 when the balance becomes 200, it restarts from 130
  // and the gain reads +70.
  if (now != target_ && now > shown_) {
    from_ = shown_;
    target_ = now;
    t_ = 0;
    // Balances are whatever was stored: the difference may not fit an int.
    if (gain) gain->text = "+" + std::to_string(int64_t(now) - from_);
    // Only a sale raises the balance: the coins ring as they come.
    if (ef::GameObject* coin = world().find(game::sound::Coin))
      if (auto* src = coin->getComponent<ef::AudioSource>()) src->play();
  }
  // A target of -1 means no count is running, and the shown value simply follows the balance, down
  // as well as up.
  if (target_ < 0) {
    shown_ = now;
    return;
  }
  t_ += world().time().realDeltaTime();
  float k = std::min(1.0f, t_ / kSeconds);
  // The count slows towards the end: halfway through, k = 0.5 gives 1 - 0.25 = 0.75, so 100 to 200
  // reads 175. The 64-bit difference cannot overflow.
  shown_ = int(from_ + std::llround(double(int64_t(target_) - from_) * (1 - (1 - k) * (1 - k))));
  bool counting = k < 1;
  if (running) {
    running->text = std::to_string(shown_);
    setShown(&running->gameObject(), counting);
  }
  // Made transparent rather than switched off, then given its own colour back on the last frame.
  if (coins) coins->color = counting ? ef::Color{0, 0, 0, 0} : coinsColor;
  if (gain) {
    setShown(&gain->gameObject(), counting);
    // Less motion: the gain shows under the coins and fades there instead of flying to them.
    ef::Vec2 at = game::reducedMotion() ? gainTo + ef::Vec2(0, -130) : gainFrom + (gainTo - gainFrom) * k;
    if (auto* rt = gain->getComponent<ef::RectTransform>()) rt->anchoredPosition = at;
    // Fades late: at half time the gain is still at 0.75 opacity.
    gain->color = ef::Color{Palette::gold.r, Palette::gold.g, Palette::gold.b, 1 - k * k};
  }
  if (!counting) {
    // shown_ must take the target before it is cleared; left below the balance, it would start the
    // same count again next frame.
    shown_ = target_;
    target_ = -1;
  }
}
