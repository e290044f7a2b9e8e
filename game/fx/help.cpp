/*
 * Turns the book by changing one counter and rebuilding the view around it: everything is hidden,
 * the pages are re-stacked, the new entries are shown, and the turning page's animation starts.
 * The two arrow handlers mirror each other and share the same helpers, which log a missing object
 * and let the rest of the turn go on. The small components at the end only answer engine
 * callbacks.
 */
#include "game/fx/help.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/ui/button.hpp"
#include "game/fx/sound_objects.hpp"
#include "game/names.hpp"
#include "game/play/game_play_script.hpp"
#include "game/state/game_manager.hpp"

namespace {
constexpr const char* kLog = "FX";
// The pages take the sibling positions from here on; the pictures lie below them.
constexpr int kFirstPagePosition = 8;
}  // namespace

// ---------------------------------------------------------------- Help

void Help::start() { count = 0; }

// Without a gameplay controller only the click is lost; the page sound still plays.
void Help::turnSounds() {
  if (GamePlayScript::Static)
    GamePlayScript::Static->playClick();
  else
    ef::log::error(kLog, "Help: no gameplay controller to click with");
  game::playSound(world(), game::sound::Page);
}

void Help::setInteractable(const ef::Ref<ef::GameObject>& arrow, bool on) {
  ef::Button* b = arrow ? arrow->getComponent<ef::Button>() : nullptr;
  if (b)
    b->interactable = on;
  else
    ef::log::error(kLog, "Help: an arrow of the book has no button");
}

// Empty entries are passed over silently here; show() reports one when its spread is needed.
void Help::hideAll() {
  for (const auto* list : {&swords, &minerals, &leftPages, &rightPages})
    for (const auto& obj : *list)
      if (obj) obj->setActive(false);
}

// The caller picks the side on top: BtnRight passes the right pages as upper, BtnLeft the left
// ones. With four spreads the lower pages take 8, 10, 12, 14 and the upper ones 9, 11, 13, 15.
void Help::stack(const std::vector<ef::Ref<ef::GameObject>>& lower, const std::vector<ef::Ref<ef::GameObject>>& upper) {
  // Placed in rising order, each page moves down onto its spot without shifting the ones
  // already placed: lower[i] ends at 8 + 2i, upper[i] right above it.
  for (int i = 0; i < kSpreads; ++i) {
    // Targets come from the spread number, so a missing page does not change the target of a later
    // one.
    if (size_t(i) < lower.size() && lower[size_t(i)])
      lower[size_t(i)]->transform().setSiblingIndex(kFirstPagePosition + 2 * i);
    if (size_t(i) < upper.size() && upper[size_t(i)])
      upper[size_t(i)]->transform().setSiblingIndex(kFirstPagePosition + 2 * i + 1);
  }
}

void Help::show(const std::vector<ef::Ref<ef::GameObject>>& list, int index, const char* what) {
  // The negative test must come before the cast, which would turn -1 into a huge index.
  if (index < 0 || size_t(index) >= list.size() || !list[size_t(index)]) {
    ef::log::error(kLog, "Help: no ", what, " for spread ", index);
    return;
  }
  list[size_t(index)]->setActive(true);
}

void Help::playState(const std::vector<ef::Ref<ef::GameObject>>& list, int index, const char* state) {
  ef::GameObject* page = index >= 0 && size_t(index) < list.size() ? list[size_t(index)].get() : nullptr;
  ef::Animator* anim = page ? page->getComponent<ef::Animator>() : nullptr;
  if (anim)
    anim->play(state);
  else
    ef::log::error(kLog, "Help: page ", index, " has no animator for '", state, "'");
}

void Help::BtnRight() {
  // The arrow is never usable here; a call from elsewhere must not turn past the last spread.
  if (count >= kSpreads - 1) {
    ef::log::warn(kLog, "Help: no spread after ", count);
    return;
  }
  // Sounds come after the guard, so a refused turn is silent.
  turnSounds();
  // The counter moves first, so from here the spread being left is count - 1. Going from 0 to 1
  // shows the pages of entry 1 with the pictures of entry 0.
  ++count;
  // Both arrows are enabled first and the last line takes one away again at the end of the book.
  // That way leaving spread 0 revives the back arrow without a case of its own.
  setInteractable(left, true);
  setInteractable(right, true);
  // Must run before the show() calls, since it would switch off whatever they had shown.
  hideAll();
  stack(leftPages, rightPages);
  show(minerals, count - 1, "mineral picture");
  show(swords, count - 1, "sword picture");
  show(leftPages, count, "left page");
  show(rightPages, count, "right page");
  playState(rightPages, count, "PageRight");
  if (count == kSpreads - 1) setInteractable(right, false);
}

void Help::BtnLeft() {
  if (count <= 0) {
    ef::log::warn(kLog, "Help: no spread before 0");
    return;
  }
  turnSounds();
  --count;
  setInteractable(left, true);
  setInteractable(right, true);
  hideAll();
  stack(rightPages, leftPages);
  // Here the spread being left is count + 1: going from 3 to 2 shows the pictures of entry 3 with
  // the pages of entry 2.
  show(minerals, count + 1, "mineral picture");
  show(swords, count + 1, "sword picture");
  show(rightPages, count, "right page");
  show(leftPages, count, "left page");
  playState(leftPages, count, "PageLeft");
  if (count == 0) setInteractable(left, false);
}

const ef::OperationTable* Help::operations() const {
  static const ef::OperationTable table =
      ef::OperationTable::of<Help>().add("BtnRight", &Help::BtnRight).add("BtnLeft", &Help::BtnLeft);
  return &table;
}

const ef::FieldTable* Help::fields() const {
  static const ef::FieldTable table =
      ef::FieldTable::of<Help>().add("left", &Help::left).add("right", &Help::right).add("count", [](const Help& h) {
        // Read through a getter taking a const Help, so this entry cannot change the counter
        // behind the view's back.
        return h.spread();
      });
  return &table;
}

// ---------------------------------------------------------------- AnimationEvent

const ef::OperationTable* AnimationEvent::operations() const {
  static const ef::OperationTable table = ef::OperationTable::of<AnimationEvent>()
                                              .add("OnAnimLeft", &AnimationEvent::OnAnimLeft)
                                              .add("OnAnimRight", &AnimationEvent::OnAnimRight);
  return &table;
}

// ---------------------------------------------------------------- EventData

void EventData::onPointerEnter() {
  GameManager& gm = GameManager::Instance();
  if (!gm.isOverPopup) gm.isOverPopup = true;
}

void EventData::onPointerExit() {
  GameManager& gm = GameManager::Instance();
  if (gm.isOverPopup) gm.isOverPopup = false;
}

// An object without an animator is left as it is.
void RestWhenHidden::onDisable() {
  if (auto* anim = getComponent<ef::Animator>()) anim->play("Rest");
}
