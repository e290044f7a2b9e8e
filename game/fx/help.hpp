#pragma once
// The help book and the popup pointer tracker.
//
// Help (on the book): four spreads turned one at a time by two arrow buttons. A turn plays the
// click and the "Page" sound, re-stacks the page objects (siblings 8 to 15 of their one parent)
// so the turning side is drawn on top, shows the new spread's two pages together with the sword
// and mineral pictures of the spread open before the turn, and plays "PageRight" (forward) or
// "PageLeft" (back) on the new spread's page on that side. At spread 0 only the forward arrow is
// usable, at spread 3 only the back arrow; the scene opens the book at spread 0 with the back
// arrow not interactable. The open spread is kept while the scene lives.
//
//   help->BtnRight() / help->BtnLeft()   one spread forward / back (operations of the arrows)
//   help->spread()                       the open spread, 0..3
//
// AnimationEvent (on the pages): OnAnimLeft / OnAnimRight, where the page animations' events
// land. They do nothing.
// EventData (on popup panels): the pointer entering the panel sets GameManager::isOverPopup and
// leaving it clears it, so the forge's world objects ignore presses meant for a panel.
// RestWhenHidden (on the pages): a page hidden in the middle of its turn forgets the turn (its
// animator plays "Rest"): shown again without a turn of its own it lies still, not finishing
// the old one over the page now turning beside it.

#include <vector>

#include "engine/core/component.hpp"

class Help : public ef::Component {
 public:
  static constexpr int kSpreads = 4;

  std::vector<ef::Ref<ef::GameObject>> swords;      // sword pictures, one per spread
  std::vector<ef::Ref<ef::GameObject>> minerals;    // mineral pictures, one per spread
  std::vector<ef::Ref<ef::GameObject>> rightPages;  // animator state "PageRight"
  std::vector<ef::Ref<ef::GameObject>> leftPages;   // animator state "PageLeft"
  ef::Ref<ef::GameObject> left;                     // the back arrow (a button)
  ef::Ref<ef::GameObject> right;                    // the forward arrow (a button)

  void start() override;

  void BtnRight();
  void BtnLeft();

  [[nodiscard]] int spread() const { return count; }

  const ef::OperationTable* operations() const override;
  const ef::FieldTable* fields() const override;  // left, right, count

 private:
  void turnSounds();
  void setInteractable(const ef::Ref<ef::GameObject>& arrow, bool on);
  void hideAll();
  void stack(const std::vector<ef::Ref<ef::GameObject>>& lower, const std::vector<ef::Ref<ef::GameObject>>& upper);
  void show(const std::vector<ef::Ref<ef::GameObject>>& list, int index, const char* what);
  void playState(const std::vector<ef::Ref<ef::GameObject>>& list, int index, const char* state);

  int count = 0;
};

class AnimationEvent : public ef::Component {
 public:
  void OnAnimLeft() {}
  void OnAnimRight() {}

  const ef::OperationTable* operations() const override;
};

class EventData : public ef::Component {
 public:
  void onPointerEnter() override;
  void onPointerExit() override;
};

class RestWhenHidden : public ef::Component {
 public:
  void onDisable() override;
};
