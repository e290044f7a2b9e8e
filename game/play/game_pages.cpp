/*
 * Shows one page panel at a time and hides the rest. The three page buttons pass their panel to a
 * shared open step, which clears the level's own panels through GamePlayScript before it switches
 * the page on. Closing works on the whole group, so no record of the open page is kept: whether a
 * page is open is read from the scene objects themselves.
 */
#include "game/play/game_pages.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "game/play/game_play_script.hpp"
#include "game/state/game_manager.hpp"

// The click plays before the page is checked, so a button whose page the scene lacks still sounds,
// logs its name and leaves the other panels as they were.
void GamePages::open(const ef::Ref<ef::GameObject>& page, const char* what) {
  if (click) click->play();
  if (!page) {
    ef::log::error("PAGES", "no ", what, " page in this scene");
    return;
  }
  // One panel at a time: the level's own ones close too.
  if (GamePlayScript* gp = GamePlayScript::Static.in(world())) gp->BtnCancel();
  // Each reference is tested first because a scene may leave some pages out. The requested page is
  // skipped, so reopening it does not switch it off and on again.
  for (const auto* p : {&collection, &goals, &upgrades})
    if (*p && p->get() != page.get()) (*p)->setActive(false);
  page->setActive(true);
}

void GamePages::BtnCollection() { open(collection, "collection"); }
void GamePages::BtnGoals() { open(goals, "goals"); }
void GamePages::BtnUpgrades() { open(upgrades, "upgrades"); }

void GamePages::BtnClosePage() {
  if (click) click->play();
  GameManager::Instance().isOverPopup = false;
  for (const auto* p : {&collection, &goals, &upgrades})
    if (*p) (*p)->setActive(false);
}

// Returning at the first open page is enough, since BtnClosePage closes the whole group. The
// result tells the caller whether the key press was used up.
bool GamePages::closeOpen() {
  for (const auto* p : {&collection, &goals, &upgrades})
    if (*p && (*p)->activeInScene()) {
      BtnClosePage();
      return true;
    }
  return false;
}

const ef::OperationTable* GamePages::operations() const {
  static const ef::OperationTable table = ef::OperationTable::of<GamePages>()
                                              .add("BtnCollection", &GamePages::BtnCollection)
                                              .add("BtnGoals", &GamePages::BtnGoals)
                                              .add("BtnUpgrades", &GamePages::BtnUpgrades)
                                              .add("BtnClosePage", &GamePages::BtnClosePage);
  return &table;
}

const ef::FieldTable* GamePages::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<GamePages>()
                                          .add("collection", &GamePages::collection)
                                          .add("goals", &GamePages::goals)
                                          .add("upgrades", &GamePages::upgrades)
                                          .add("click", &GamePages::click);
  return &table;
}
