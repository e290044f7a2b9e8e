/*
 * Runs the two selection screens from the pick to the loading bar. A pick moves the outline and is
 * kept in levelNum; starting shows the loading panel, then asks for an ad and begins an
 * asynchronous scene load after fixed delays. The load's handle goes into bar and isOk is raised,
 * and from then on each update passes the progress to the filling image. The chosen mode is handed
 * on in GameManager, the chosen level in the stored values.
 */
#include "game/screens/selection.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/ads.hpp"
#include "engine/ui/graphic.hpp"
#include "game/fx/sound_objects.hpp"
#include "game/names.hpp"
#include "game/state/game_manager.hpp"
#include "game/state/player_prefs.hpp"

// Both screens call this every frame, long before there is a load, so a missing handle or image
// simply means nothing to draw yet.
void followLoad(const std::shared_ptr<ef::AsyncLoad>& bar, bool isOk, ef::GameObject* filling) {
  if (!isOk || !bar || !filling) return;
  auto* img = filling->getComponent<ef::Image>();
  if (!img) return;
  // The bar runs 0.1 ahead of the load: progress 0.5 shows as 0.6. A finished load is given
  // exactly 1.
  img->setFillAmount(bar->isDone() ? 1.0f : bar->progress() + 0.1f);
}

// LevelSelection::start makes the same calls itself, so a change here does not reach that screen.
static void screenStart(ef::World& w) {
  w.time().setTimeScale(1);
  game::unPauseIfSoundOn(w);
  game::setBackgroundVolume(w, 1);
}

// ---------------------------------------------------------------- ModeSelection

void ModeSelection::playClick() {
  if (click) click->play();
}

void ModeSelection::start() { screenStart(world()); }

void ModeSelection::update() { followLoad(bar, isOk, filling.get()); }

void ModeSelection::BtnBack() {
  playClick();
  world().scenes().load(game::scene::MainMenu);
}

// Modes count from 1 and outlines from 0, so mode 2 lights outlines[1]. All outlines go off first,
// which leaves one lit at most. A number with no outline is logged; one that is neither 1 nor 2
// also leaves the forge and train objects as they were.
void ModeSelection::BtnMode(int num) {
  playClick();
  levelNum = num;
  for (auto& o : outlines)
    if (o) o->setActive(false);
  if (num >= 1 && num <= int(outlines.size()) && outlines[size_t(num - 1)])
    outlines[size_t(num - 1)]->setActive(true);
  else
    ef::log::error("GAME", "BtnMode: no outline for mode ", num);
  if (num == 2) {
    forge->setActive(false);
    train->setActive(true);
  } else if (num == 1) {
    train->setActive(false);
    forge->setActive(true);
  }
}

// Runs beside loadWait, started in the same press: the ad is asked for at 2 s and the load begins
// at 4 s, whether or not an ad was shown.
ef::Routine ModeSelection::interstitialWait() {
  co_await ef::wait(2.0);
  world().service<ef::Ads>().showInterstitial();
}

// The routine keeps only the view, not the characters, so the scene name passed in must outlive
// the 4 s wait.
ef::Routine ModeSelection::loadWait(std::string_view scene) {
  co_await ef::wait(4.0);
  bar = world().scenes().loadAsync(scene);
  isOk = true;
}

void ModeSelection::BtnForge() {
  playClick();
  GameManager::Instance().Mode = 1;
  loadingMenu->setActive(true);
  startRoutine(interstitialWait());
  startRoutine(loadWait(game::scene::SwordMaking));
}

// Training goes by way of the level selection screen, while BtnForge loads its playing scene
// directly.
void ModeSelection::BtnTrain() {
  playClick();
  GameManager::Instance().Mode = 2;
  loadingMenu->setActive(true);
  startRoutine(interstitialWait());
  startRoutine(loadWait(game::scene::LevelSelection));
}

const ef::OperationTable* ModeSelection::operations() const {
  static const ef::OperationTable table = ef::OperationTable::of<ModeSelection>()
                                              .add("BtnBack", &ModeSelection::BtnBack)
                                              .add("BtnMode", &ModeSelection::BtnMode)
                                              .add("BtnForge", &ModeSelection::BtnForge)
                                              .add("BtnTrain", &ModeSelection::BtnTrain);
  return &table;
}

const ef::FieldTable* ModeSelection::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<ModeSelection>()
                                          .add("loadingMenu", &ModeSelection::loadingMenu)
                                          .add("filling", &ModeSelection::filling)
                                          .add("forge", &ModeSelection::forge)
                                          .add("train", &ModeSelection::train)
                                          .add("click", &ModeSelection::click)
                                          .add("levelNum", &ModeSelection::levelNum)
                                          .add("isOk", &ModeSelection::isOk);
  return &table;
}

// ---------------------------------------------------------------- LevelSelection

void LevelSelection::playClick() {
  if (click) click->play();
}

// The 1 set here is only a starting value: levelCheck replaces it with the stored pick.
void LevelSelection::start() {
  world().time().setTimeScale(1);
  game::unPauseIfSoundOn(world());
  levelNum = 1;
  game::setBackgroundVolume(world(), 1);
  levelCheck();
}

// A stored 0 in either value is raised to 1 first, so level 1 is open and picked. Then the locks
// of the open levels are hidden: with 3 stored, locks 0, 1 and 2 go and the rest stay.
void LevelSelection::levelCheck() {
  if (_PlayerPrefs::GetM2LevelNumber() == 0) _PlayerPrefs::SetM2LevelNumber(1);
  if (_PlayerPrefs::GetM2CurrentLevelNumber() == 0) _PlayerPrefs::SetM2CurrentLevelNumber(1);
  // The stored count is read again before every step, as it may be at most the locks there are.
  for (int i = 0; i < _PlayerPrefs::GetM2LevelNumber() && i < int(locks.size()); ++i)
    if (locks[size_t(i)]) locks[size_t(i)]->setActive(false);
  levelNum = _PlayerPrefs::GetM2CurrentLevelNumber();
  // Only levelNum falls back to 1; the stored value stays as it is until BtnStart writes the pick.
  if (levelNum < 1 || levelNum > kLevelCount) {
    ef::log::error("GAME", "LevelSelection: the stored level ", levelNum, " does not exist; level 1 is picked");
    levelNum = 1;
  }
  outline(levelNum);
}

// Levels count from 1, so level 4 lights outlines[3]. A level with no outline leaves them all off
// and is logged.
void LevelSelection::outline(int level) {
  for (auto& o : outlines)
    if (o) o->setActive(false);
  if (level >= 1 && level <= int(outlines.size()) && outlines[size_t(level - 1)])
    outlines[size_t(level - 1)]->setActive(true);
  else
    ef::log::error("GAME", "LevelSelection: no outline for level ", level);
}

void LevelSelection::update() { followLoad(bar, isOk, filling.get()); }

void LevelSelection::BtnBack() {
  playClick();
  world().scenes().load(game::scene::ModeSelection);
}

// A locked level can be picked and outlined here; BtnStart is what refuses to run it.
void LevelSelection::BtnLevel(int num) {
  // Only real levels can be picked: anything else would start an empty course.
  if (num < 1 || num > kLevelCount) {
    ef::log::error("GAME", "LevelSelection: there is no level ", num, "; level ", levelNum, " stays picked");
    return;
  }
  playClick();
  levelNum = num;
  outline(num);
}

void LevelSelection::BtnStart() {
  // The stored number is the highest open level: with 3 stored, level 3 starts, while level 4
  // returns without a click or any change.
  if (levelNum > _PlayerPrefs::GetM2LevelNumber()) return;
  playClick();
  // Stored before the load, so levelCheck finds the same level picked when this screen next
  // starts.
  _PlayerPrefs::SetM2CurrentLevelNumber(levelNum);
  loading->setActive(true);
  // Both delays count from the press, so the ad is asked for 1.5 s before the load begins.
  callLater("AdCall", 1.5f, [this] { AdCall(); });
  callLater("LoadLevel", 3.0f, [this] { LoadLevel(); });
}

void LevelSelection::AdCall() { world().service<ef::Ads>().showInterstitial(); }

// Raising isOk is what lets update() move the bar, which stays untouched through the 3 s before.
void LevelSelection::LoadLevel() {
  bar = world().scenes().loadAsync(game::scene::Training);
  isOk = true;
}

const ef::OperationTable* LevelSelection::operations() const {
  static const ef::OperationTable table = ef::OperationTable::of<LevelSelection>()
                                              .add("BtnBack", &LevelSelection::BtnBack)
                                              .add("BtnLevel", &LevelSelection::BtnLevel)
                                              .add("BtnStart", &LevelSelection::BtnStart);
  return &table;
}

// Lists levelNum and isOk although they are set by code, so scripts can read the pick and whether
// loading has begun.
const ef::FieldTable* LevelSelection::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<LevelSelection>()
                                          .add("loading", &LevelSelection::loading)
                                          .add("filling", &LevelSelection::filling)
                                          .add("click", &LevelSelection::click)
                                          .add("isOk", &LevelSelection::isOk)
                                          .add("levelNum", &LevelSelection::levelNum);
  return &table;
}
