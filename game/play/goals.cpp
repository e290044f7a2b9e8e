/*
 * Measures the player's goals from saved data, marks the ones reached, pays their rewards and
 * shows all this on screen. A goal's saved state moves from 0 (not reached) to 1 (reached, reward
 * waiting) to 2 (collected). GoalTracker watches the save revision, marks goals when it changes,
 * and drives the toast and the badge. GoalsPage collects rewards on a tap and has its rows read
 * everything again. The saved preferences are what the two share, so a collection on the page
 * reaches the badge through the revision.
 */
#include "game/play/goals.hpp"

#include <algorithm>
#include <numeric>

#include "engine/audio/audio_source.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/graphic.hpp"
#include "game/forge/sword_collection.hpp"
#include "game/forge/sword_sale.hpp"
#include "game/forge/sword_slots.hpp"
#include "game/forge/upgrades.hpp"
#include "game/fx/comfort.hpp"
#include "game/fx/palette.hpp"
#include "game/state/player_prefs.hpp"

namespace goals {

namespace {

constexpr int kCourses = 10;

// A best grade below 0 means the mould has nothing to count, so the total runs from 0 to the
// number of moulds.
int32_t moulds() {
  int32_t n = 0;
  for (int m = 1; m <= collection::kMoulds; ++m) n += collection::bestGrade(m) >= 0 ? 1 : 0;
  return n;
}

int32_t grades() {
  int32_t n = 0;
  for (std::string_view g : collection::kGrades) {
    bool any = false;
    // One sword of the grade from any mould is enough, so the result counts grades and not swords.
    for (int m = 1; m <= collection::kMoulds; ++m) any = any || collection::count(m, g) > 0;
    n += any ? 1 : 0;
  }
  return n;
}

// Counts the moulds that have this grade, not the swords: three Rare swords from one mould give 1.
int32_t ofGrade(std::string_view grade) {
  int32_t n = 0;
  for (int m = 1; m <= collection::kMoulds; ++m) n += collection::count(m, grade) > 0 ? 1 : 0;
  return n;
}

int32_t onRack() {
  int32_t n = 0;
  for (int slot = 1; slot <= sword_record::kSlotCount; ++slot) {
    n += SaveData::readSlot(slot).full() ? 1 : 0;
  }
  return n;
}

// A course is won once it has stars, or once a later one is open (opened only by winning the
// highest open course: so it counts runs won before stars were kept).
bool won(int level) { return _PlayerPrefs::GetStars(level) > 0 || level < _PlayerPrefs::GetM2LevelNumber(); }

int32_t coursesWon() {
  int32_t n = 0;
  for (int level = 1; level <= kCourses; ++level) n += won(level) ? 1 : 0;
  return n;
}

int32_t stars() {
  int32_t n = 0;
  // Clamping each course keeps a stray saved value from distorting the sum: a stored 7 counts as
  // 3. Ten courses at 3 stars make 30, the target of the stars goal.
  for (int level = 1; level <= kCourses; ++level) n += std::clamp(_PlayerPrefs::GetStars(level), 0, 3);
  return n;
}

}  // namespace

// Each entry holds title, target, reward and the function that measures progress. A goal's number
// is its position plus one, and its state is saved under that number, so inserting or reordering
// entries would attach saved states to other goals. New goals belong at the end.
const std::vector<Goal>& all() {
  static const std::vector<Goal> kAll = {
      {"Forge your first sword", 1, 50, [] { return _PlayerPrefs::GetSwordsTotalNumber(); }},
      {"Forge ten swords", 10, 100, [] { return _PlayerPrefs::GetSwordsTotalNumber(); }},
      {"Forge with every mould", 5, 150, moulds},
      {"Forge a Rare sword", 1, 100, [] { return ofGrade("Rare"); }},
      {"Forge an Epic sword", 1, 250, [] { return ofGrade("Epic"); }},
      {"Forge every grade", 4, 150, grades},
      {"Fill the rack", sword_record::kSlotCount, 300, onRack},
      {"Sell ten swords", 10, 200, [] { return _PlayerPrefs::GetSwordsSold(); }},
      {"Earn 1,000 coins in all", 1000, 300, [] { return _PlayerPrefs::GetCoinsEarned(); }},
      {"Complete the collection", collection::kSwords, 1000, [] { return int32_t(collection::found()); }},
      {"Win course 1", 1, 50, [] { return int32_t(won(1) ? 1 : 0); }},
      {"Win five courses", 5, 150, coursesWon},
      {"Win all ten courses", kCourses, 400, coursesWon},
      {"Earn 30 stars", 30, 500, stars},
      {"Buy an upgrade for the smithy", 1, 50, [] { return int32_t(upgrades::ownedCount()); }},
  };
  return kAll;
}

int count() { return int(all().size()); }

// An unknown goal number reads as 0, and a saved value outside 0 to 2 is clamped into that range.
int32_t state(int n) { return n >= 1 && n <= count() ? std::clamp(_PlayerPrefs::GetGoal(n), 0, 2) : 0; }

int32_t progress(int n) {
  if (n < 1 || n > count()) return 0;
  const Goal& g = all()[size_t(n - 1)];
  // A goal once reached stays complete even if its measure falls later, as when a sword leaves a
  // full rack.
  if (state(n) > 0) return g.target;
  // Caps the amount shown: 14 swords forged towards a target of 10 gives 10.
  return std::clamp(g.progress(), 0, g.target);
}

int markReached(std::vector<std::string>* titles) {
  // Gathers all the new marks into one write, which is skipped when nothing was reached, so a
  // check that finds nothing leaves the save alone.
  _PlayerPrefs::Together write;
  int reached = 0;
  for (int n = 1; n <= count(); ++n) {
    const Goal& g = all()[size_t(n - 1)];
    // Goals already marked or collected are passed over, so each one is announced once. The
    // measure is compared unclamped, and titles may be null when the caller wants just the count.
    if (state(n) != 0 || g.progress() < g.target) continue;
    write.Goal(n, 1);
    ++reached;
    if (titles) titles->push_back(g.title);
  }
  if (reached > 0) (void)write.Write();
  return reached;
}

int waiting() {
  int k = 0;
  for (int n = 1; n <= count(); ++n) k += state(n) == 1 ? 1 : 0;
  return k;
}

Collect collect(int n) {
  if (n < 1 || n > count()) return Collect::NoSuchGoal;
  if (state(n) == 2) return Collect::AlreadyCollected;
  if (state(n) != 1) return Collect::NotReached;
  // Checked before anything is changed: on Busy the goal stays at 1 and the same tap can be tried
  // again later.
  if (!sword_sale::settledForOtherCoins()) return Collect::Busy;
  // The new balance is worked out first, then stored in the same write as the collected mark, so
  // the coins and the state that prevents a second payment go together.
  int32_t coins = sword_sale::addCoins(_PlayerPrefs::GetCoins(), all()[size_t(n - 1)].reward);
  (void)_PlayerPrefs::Together().Goal(n, 2).Coins(coins).Write();
  return Collect::Collected;
}

}  // namespace goals

// ---------------------------------------------------------------- GoalTracker

namespace {
void setShown(const ef::Ref<ef::GameObject>& g, bool on) {
  // Compares with the object's own switch, so calling this again with the same value does nothing.
  if (g && g->switchedOn() != on) g->setActive(on);
}
}  // namespace

void GoalTracker::start() {
  setShown(toast, false);
  // Picks up goals that saved data already meets when the scene opens, and fills the badge for the
  // first time.
  check();
}

bool GoalTracker::blocked() const {
  return std::any_of(waitWhile.begin(), waitWhile.end(),
                     [](const ef::Ref<ef::GameObject>& g) { return g && g->activeInScene(); });
}

void GoalTracker::check() {
  seen_ = _PlayerPrefs::Revision();
  std::vector<std::string> titles;
  int n = goals::markReached(&titles);
  if (n > 0) {
    reached_ += n;
    // A newer message replaces one still waiting to be shown. One goal is named by its title;
    // three found in the same check read "3 goals reached!".
    pending_ = n == 1 ? "Goal reached: " + titles.front() : std::to_string(n) + " goals reached!";
  }
  // Marking writes, so the revision moves on: that change is ours.
  seen_ = _PlayerPrefs::Revision();
  int waiting = goals::waiting();
  setShown(badge, waiting > 0);
  if (badgeText) badgeText->text = std::to_string(waiting);
}

void GoalTracker::update() {
  // Comparing revisions is cheap enough for each update; the goals are measured again only after
  // the save has changed.
  if (_PlayerPrefs::Revision() != seen_) check();
  double now = world().time().realTime();
  // A negative until_ means no toast is up. The end is kept in real time, so the toast also leaves
  // while the game is frozen.
  if (until_ >= 0 && now >= until_) {
    until_ = -1;
    setShown(toast, false);
  }
  // A toast waits for the panels it would lie over, then comes up with a little pop.
  if (!pending_.empty() && until_ < 0 && toast && !blocked()) {
    if (toastText) toastText->text = pending_;
    // Emptying the text marks the message as delivered, so it is shown once.
    pending_.clear();
    setShown(toast, true);
    // Tweens run on game time: a frozen game gets the toast without its pop, and so does a
    // player who asked for less motion.
    if (world().time().timeScale() > 0 && !game::reducedMotion()) {
      toast->transform().setLocalScale(ef::Vec3(0.85f));
      ef::tween::scale(toast->transform(), ef::Vec3(1), 0.35f).ease(ef::Ease::OutBack);
    }
    until_ = now + kToastSeconds;
  }
  // Hidden at once when something it must not cover opens.
  if (until_ >= 0 && blocked()) {
    // The message was cleared when the toast came up, so a toast cut short here does not return
    // once the panel closes.
    until_ = -1;
    setShown(toast, false);
  }
}

const ef::FieldTable* GoalTracker::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<GoalTracker>()
                                          .add("toast", &GoalTracker::toast)
                                          .add("badge", &GoalTracker::badge)
                                          .add("reached", &GoalTracker::reached_)
                                          .add("pending", &GoalTracker::pending_);
  return &table;
}

// ---------------------------------------------------------------- the page

void GoalRow::refresh() {
  // A row with a goal number outside the list keeps whatever the scene gave it.
  if (goal < 1 || goal > goals::count()) return;
  const goals::Goal& g = goals::all()[size_t(goal - 1)];
  state_ = goals::state(goal);
  int32_t p = goals::progress(goal);
  if (title) title->text = g.title;
  if (amount) amount->text = std::to_string(p) + "/" + std::to_string(g.target);
  if (reward) reward->text = "+" + std::to_string(g.reward);
  if (bar) {
    // With 4 of 10 the bar fills to 0.4. A target of 0 counts as full, which avoids dividing by
    // zero.
    bar->setFillAmount(g.target > 0 ? float(p) / float(g.target) : 1.0f);
    bar->color = state_ == 0 ? game::Palette::ember : game::Palette::leaf;
  }
  // Gold marks a reward waiting to be taken; otherwise the white backing is fainter for a
  // collected goal (0.25) than for an unreached one (0.5).
  if (back) back->color = state_ == 1 ? game::Palette::gold : ef::Color{1, 1, 1, state_ == 2 ? 0.25f : 0.5f};
  setShown(collect, state_ == 1);
  setShown(done, state_ == 2);
  // The reward and its coin stand together; they go once the reward is there to take.
  if (ef::Transform* holder = reward ? reward->transform().parent() : nullptr)
    holder->gameObject().setActive(state_ == 0);
}

void GoalsPage::onEnable() {
  // Restores the hint each time the page opens, replacing the result of an earlier tap.
  if (message) message->text = "Reach a goal, then tap it to collect its coins.";
  refresh();
}

void GoalsPage::refresh() {
  for (auto& r : rows)
    if (r) r->refresh();
  if (coins) coins->text = std::to_string(_PlayerPrefs::GetCoins());
}

void GoalsPage::BtnCollectGoal(int n) {
  if (click) click->play();
  goals::Collect c = goals::collect(n);
  if (message) {
    // The number comes from the button, so the reward is looked up only within the list; an
    // unknown goal uses 0 and gets its own message below.
    int32_t reward = n >= 1 && n <= goals::count() ? goals::all()[size_t(n - 1)].reward : 0;
    switch (c) {
      case goals::Collect::Collected: message->text = "+" + std::to_string(reward) + " coins!"; break;
      case goals::Collect::NotReached: message->text = "Reach this goal first."; break;
      case goals::Collect::AlreadyCollected: message->text = "Already collected."; break;
      case goals::Collect::Busy: message->text = "Your last sale is still being saved. Try again in a moment."; break;
      case goals::Collect::NoSuchGoal: message->text = "There is no such goal."; break;
    }
  }
  if (c == goals::Collect::NoSuchGoal) ef::log::error("GOALS", "BtnCollectGoal ", n, ": there is no such goal");
  // Runs after refusals as well as payments, so the rows and the coin total match the saved data
  // whatever the outcome.
  refresh();
}

const ef::OperationTable* GoalsPage::operations() const {
  static const ef::OperationTable table =
      ef::OperationTable::of<GoalsPage>().add("BtnCollectGoal", &GoalsPage::BtnCollectGoal);
  return &table;
}

const ef::FieldTable* GoalRow::fields() const {
  static const ef::FieldTable table =
      ef::FieldTable::of<GoalRow>().add("goal", &GoalRow::goal).add("state", &GoalRow::state_);
  return &table;
}
