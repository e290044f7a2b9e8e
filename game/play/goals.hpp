#pragma once
// Goals across both modes: forge, sell, collect, run the courses, decorate. Each has a title, a
// target, a progress read from what is stored (the stored settings, the rack's slot files) and
// a reward in coins. Goal n is stored as _PlayerPrefs "Goal<n>": 0 open, 1 reached (the reward
// waits), 2 collected. A goal once reached stays reached, whatever happens after (a rack that
// was full and is sold off).
//
//   goals::all()                 the table, goal n at index n - 1
//   goals::progress(n)           0..target (the target once reached)
//   goals::state(n)              0, 1 or 2
//   goals::markReached(&names)   stores 1 for every open goal whose target is met, all in one
//                                write; how many, and their titles
//   goals::waiting()             rewards reached and not yet collected
//   goals::collect(n)            the reward onto the coins and the goal collected, one write:
//                                Collected, or why not (NotReached, Collected already, Busy while
//                                a sale is still being saved, NoSuchGoal)
//
// GoalTracker (in every scene that shows goals): whenever the stored values change it marks the
//   goals newly reached and shows `toast` (its `toastText`) for 3 s of real time, once no object
//   of `waitWhile` is shown; `badge` with `badgeText` counts the rewards waiting.
// GoalRow: one goal's row on the goals page (the row is its collect button): title, progress
//   bar and count, and the reward, "Collect" or a check as the goal stands.
// GoalsPage (on the goals panel): refreshes its rows and `coins` each time it shows;
//   BtnCollectGoal N collects goal N's reward.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace ef {
class AudioSource;
class GameObject;
class Image;
class Text;
}  // namespace ef

namespace goals {

struct Goal {
  const char* title;
  int32_t target;
  int32_t reward;
  int32_t (*progress)();  // the raw count, may pass the target
};

[[nodiscard]] const std::vector<Goal>& all();
[[nodiscard]] int count();
[[nodiscard]] int32_t progress(int n);
[[nodiscard]] int32_t state(int n);
int markReached(std::vector<std::string>* titles = nullptr);
[[nodiscard]] int waiting();

enum class Collect { Collected, NotReached, AlreadyCollected, Busy, NoSuchGoal };
Collect collect(int n);

}  // namespace goals

class GoalTracker : public ef::Component {
 public:
  static constexpr double kToastSeconds = 3.0;

  ef::Ref<ef::GameObject> toast;
  ef::Ref<ef::Text> toastText;
  ef::Ref<ef::GameObject> badge;
  ef::Ref<ef::Text> badgeText;
  std::vector<ef::Ref<ef::GameObject>> waitWhile;

  void start() override;
  void update() override;
  const ef::FieldTable* fields() const override;

 private:
  void check();
  bool blocked() const;

  uint64_t seen_ = 0;
  std::string pending_;  // what the next toast says
  double until_ = -1;    // real time the shown toast goes
  int reached_ = 0;      // goals this tracker saw reached
};

class GoalRow : public ef::Component {
 public:
  int goal = 1;
  ef::Ref<ef::Text> title, amount, reward;
  ef::Ref<ef::Image> bar;  // its fill shows the progress
  ef::Ref<ef::Image> back;
  ef::Ref<ef::GameObject> collect;  // "Collect +N", while the reward waits
  ef::Ref<ef::GameObject> done;     // the check once collected

  void refresh();
  const ef::FieldTable* fields() const override;

 private:
  int state_ = 0;
};

class GoalsPage : public ef::Component {
 public:
  std::vector<ef::Ref<GoalRow>> rows;
  ef::Ref<ef::Text> coins;
  ef::Ref<ef::Text> message;
  ef::Ref<ef::AudioSource> click;

  void onEnable() override;
  void BtnCollectGoal(int n);

  const ef::OperationTable* operations() const override;

 private:
  void refresh();
};
