/*
 * Runs a level's panels, time scale and audio pause from the moment the scene wakes until another
 * scene loads. Buttons and outcome reports change the shared flags in GameManager (gameover,
 * timeover, win), and those flags decide which later reports still open a panel. Ads and the
 * return to the menu run as delayed routines, on real time where the game may be frozen and on
 * game time where it has just been released. Two counters let a delayed close of the reward notice
 * find out whether the situation it was set up for still holds.
 */
#include "game/play/game_play_script.hpp"

#include "engine/audio/audio.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/ads.hpp"
#include "engine/platform/vibration.hpp"
#include "engine/ui/canvas.hpp"
#include "game/fx/sound_objects.hpp"
#include "game/names.hpp"
#include "game/state/game_manager.hpp"
#include "game/state/player_prefs.hpp"

// The advertising configuration value the scene keeps with the controller.
GamePlayScript::GamePlayScript() : rewardedAdID("rewarded-default") {}

// Sets normal speed before play begins, whatever time scale the previous scene ended with.
void GamePlayScript::wake() {
  world().time().setTimeScale(1);
  game::setBackgroundVolume(world(), 0);
}

void GamePlayScript::start() {
  game::unPauseIfSoundOn(world());
  ColorChangeToOne();
  if (GameManager::Instance().Mode == 1) world().service<ef::Ads>().hideBanner();
}

void GamePlayScript::update() {
  // The balance is read again on each update, so a change made elsewhere shows up without this
  // class being told.
  if (GameManager::Instance().Mode == 1 && coinsText) coinsText->text = std::to_string(_PlayerPrefs::GetCoins());
}

void GamePlayScript::playClick() {
  if (click) click->play();
}

void GamePlayScript::showPopup(int index, bool on) {
  // Covers both an index past the end of the list and an empty entry, because scenes fill
  // different panels. A bad index is logged and nothing else changes.
  if (index < 0 || index >= int(popups.size()) || !popups[size_t(index)]) {
    ef::log::error("GAME", "GamePlayScript: no panel at index ", index, " in this scene");
    return;
  }
  popups[size_t(index)]->setActive(on);
}

void GamePlayScript::setCanvasShown(bool on) {
  if (!canvas) return;
  // Switches the Canvas component, not the object that holds it, so the object itself stays
  // active.
  if (auto* c = canvas->getComponent<ef::Canvas>()) c->setEnabled(on);
}

void GamePlayScript::reloadActiveScene() { world().scenes().load(world().scenes().activeIndex()); }

void GamePlayScript::ColorChangeToOne() { game::unPauseIfSoundOn(world()); }
void GamePlayScript::ColorChangeToZero() {}

// ---------------------------------------------------------------- waits

ef::Routine GamePlayScript::pauseAdWait() {
  // Real time is needed here: BtnPause sets the time scale to 0 right after starting this routine,
  // and a wait on game time would not end until the game resumed.
  co_await ef::waitRealtime(0.5);
  world().service<ef::Ads>().showInterstitial();
}

ef::Routine GamePlayScript::menuAdWait() {
  // Started together with menuLoadWait, so the ads are asked for at 2 seconds and the menu loads
  // at 4, leaving 2 seconds between them.
  co_await ef::wait(2.0);
  world().service<ef::Ads>().showBanner();
  world().service<ef::Ads>().showInterstitial();
}

ef::Routine GamePlayScript::menuLoadWait() {
  co_await ef::wait(4.0);
  world().scenes().load(game::scene::MainMenu);
}

ef::Routine GamePlayScript::winOrFailAdWait() {
  // LevelFail freezes the game just after starting this, so the second is counted in real time.
  co_await ef::waitRealtime(1.0);
  world().service<ef::Ads>().showInterstitial();
}

// ---------------------------------------------------------------- buttons

void GamePlayScript::BtnPause() {
  playClick();
  world().service<ef::Audio>().setPaused(true);
  GameManager& gm = GameManager::Instance();
  // After the run has ended, the pause panel and its ad are left out so they do not cover the
  // result, but the audio pause and the freeze still apply.
  if (!gm.gameover && !gm.timeover && !gm.win) {
    showPopup(0, true);
    startRoutine(pauseAdWait());
  }
  world().time().setTimeScale(0);
}

void GamePlayScript::BtnResume() {
  // Undoes both halves of BtnPause, the time scale and the audio pause, before the panel goes
  // away.
  world().time().setTimeScale(1);
  game::unPauseIfSoundOn(world());
  playClick();
  GameManager::Instance().isOverPopup = false;
  ColorChangeToOne();
  showPopup(0, false);
}

void GamePlayScript::BtnReplay() {
  world().time().setTimeScale(1);
  playClick();
  reloadActiveScene();
}

void GamePlayScript::BtnNextLevel() {
  playClick();
  if (loading) loading->setActive(true);
  int level = _PlayerPrefs::GetM2CurrentLevelNumber();
  // The step stops at the last course: 3 becomes 4 and 9 becomes 10, while 10 stays as it is and
  // the reload plays course 10 again.
  if (level <= 9) _PlayerPrefs::SetM2CurrentLevelNumber(level + 1);
  reloadActiveScene();
}

void GamePlayScript::BtnMenu() {
  // The freeze has to be lifted first, since both routines below wait on game time and would stand
  // still at a time scale of 0.
  world().time().setTimeScale(1);
  playClick();
  if (loading) loading->setActive(true);
  startRoutine(menuAdWait());
  startRoutine(menuLoadWait());
}

void GamePlayScript::LevelFail() {
  setCanvasShown(true);
  GameManager& gm = GameManager::Instance();
  // Set before the check below so that a later LevelWin finds it and stops early. If the win or
  // the timeout came first, the fail panel and its ad are skipped, though the vibration and the
  // freeze still happen.
  gm.gameover = true;
  world().service<ef::Vibration>().vibrate();
  if (!gm.win && !gm.timeover) {
    showPopup(1, true);
    world().service<ef::Audio>().setPaused(true);
    startRoutine(winOrFailAdWait());
  }
  world().time().setTimeScale(0);
}

void GamePlayScript::LevelWin() {
  setCanvasShown(true);
  GameManager& gm = GameManager::Instance();
  // The flag is recorded even for a run that has already failed, but such a run gets no panel,
  // unlock or ad. Unlike LevelFail, this path leaves the time scale alone.
  gm.win = true;
  if (gm.gameover || gm.timeover) return;
  rateUsCheck();
  // Only training shows a win panel here, and course 10 gets panel 3 because no course follows it.
  if (gm.Mode == 2) showPopup(_PlayerPrefs::GetM2CurrentLevelNumber() == 10 ? 3 : 2, true);
  unlockCheck();
  world().service<ef::Audio>().setPaused(true);
  startRoutine(winOrFailAdWait());
}

void GamePlayScript::rateUsCheck() {
  if (_PlayerPrefs::GetRateUs() != 0) return;
  GameManager& gm = GameManager::Instance();
  // Counts wins towards the prompt. The first two just add up; the third shows panel 5 and resets
  // the count to 0. A stored non-zero answer stops the counting altogether.
  game::addSaturated(gm.CountForRateUs, 1);
  if (gm.CountForRateUs == 3) {
    gm.CountForRateUs = 0;
    showPopup(5, true);
  }
}

void GamePlayScript::unlockCheck() {
  if (GameManager::Instance().Mode != 2) return;
  int unlocked = _PlayerPrefs::GetM2LevelNumber();
  if (unlocked > 9) return;
  // Only winning the highest open course opens another. With 4 open, winning course 4 stores 5,
  // while replaying course 2 changes nothing. The check above keeps the value from going past 10.
  if (_PlayerPrefs::GetM2CurrentLevelNumber() == unlocked) _PlayerPrefs::SetM2LevelNumber(unlocked + 1);
}

// Stores no answer, so the prompt can return after three more wins.
void GamePlayScript::BtnNo() { showPopup(5, false); }

void GamePlayScript::BtnRateUs() {
  showPopup(5, false);
  _PlayerPrefs::SetRateUs(1);
  world().service<ef::Ads>().openStorePage();
}

void GamePlayScript::BtnHealth() {
  world().service<ef::Audio>().setPaused(true);
  GameManager& gm = GameManager::Instance();
  if (!gm.gameover && !gm.timeover && !gm.win) {
    // A new number for each offer lets a reward notice that is still waiting to close see that its
    // own offer is over.
    ++healthOffer_;
    showPopup(6, true);
  }
  world().time().setTimeScale(0);
}

void GamePlayScript::BtnNoHealth() {
  // Declining changes the number too, so the close set up in RewardFailed then hides the notice
  // without freezing the resumed game.
  ++healthOffer_;
  world().time().setTimeScale(1);
  game::unPauseIfSoundOn(world());
  ColorChangeToOne();
  showPopup(6, false);
}

void GamePlayScript::ShowRewardedAd() {
  // The service calls back later; a reload meanwhile must not reach a dead controller.
  ef::Ref<GamePlayScript> self(this);
  world().service<ef::Ads>().showRewarded(
      [self] {
        if (self) self->RewardSuccessfull();
      },
      [self] {
        if (self) self->RewardFailed();
      });
}

void GamePlayScript::RewardSuccessfull() {
  world().time().setTimeScale(1);
  // Ends the offer by the same path as declining it: audio, time, panel and offer number are all
  // handled there.
  BtnNoHealth();
}

void GamePlayScript::RewardFailed() {
  showPopup(7, true);
  world().time().setTimeScale(1);
  // The close belongs to this notice over this health offer. A later try shows a notice of its
  // own (with its own close), and an offer declined meanwhile leaves the game running: a stale
  // close must neither hide the newer notice nor freeze a game that has no panel open.
  int notice = ++rewardNotice_;
  // Both numbers are copied now and compared when the close fires. If a first failure took notice
  // 1 and a second arrives before its close, rewardNotice_ is 2 and the first close does nothing.
  // If only the offer number has moved, panel 7 is hidden and the time scale is left alone.
  int offer = healthOffer_;
  callLater("SetPopupFalse", 1.0f, [this, notice, offer] {
    if (notice != rewardNotice_) return;
    if (offer == healthOffer_)
      SetPopupFalse();
    else
      showPopup(7, false);
  });
}

void GamePlayScript::SetPopupFalse() {
  showPopup(7, false);
  // The health offer is still open beneath the notice, so the game goes back to the frozen state
  // that BtnHealth set.
  world().time().setTimeScale(0);
}

// Also the first step of BtnHelp, BtnInventory and BtnShop, which is what keeps those three panels
// from being open together.
void GamePlayScript::BtnCancel() {
  GameManager::Instance().isOverPopup = false;
  showPopup(6, false);
  showPopup(7, false);
  showPopup(8, false);
}

void GamePlayScript::BtnHelp() {
  BtnCancel();
  showPopup(6, true);
}

void GamePlayScript::BtnInventory() {
  BtnCancel();
  showPopup(7, true);
}

void GamePlayScript::BtnShop() {
  BtnCancel();
  showPopup(8, true);
}

const ef::OperationTable* GamePlayScript::operations() const {
  // Built once, on the first call. The names are plain strings, so renaming a method does not
  // rename the operation that callers look up.
  static const ef::OperationTable table = ef::OperationTable::of<GamePlayScript>()
                                              .add("LevelWin", &GamePlayScript::LevelWin)
                                              .add("LevelFail", &GamePlayScript::LevelFail)
                                              .add("BtnNextLevel", &GamePlayScript::BtnNextLevel)
                                              .add("BtnPause", &GamePlayScript::BtnPause)
                                              .add("BtnMenu", &GamePlayScript::BtnMenu)
                                              .add("BtnReplay", &GamePlayScript::BtnReplay)
                                              .add("BtnResume", &GamePlayScript::BtnResume)
                                              .add("BtnNo", &GamePlayScript::BtnNo)
                                              .add("BtnRateUs", &GamePlayScript::BtnRateUs)
                                              .add("BtnHealth", &GamePlayScript::BtnHealth)
                                              .add("BtnNoHealth", &GamePlayScript::BtnNoHealth)
                                              .add("ShowRewardedAd", &GamePlayScript::ShowRewardedAd)
                                              .add("BtnCancel", &GamePlayScript::BtnCancel)
                                              .add("BtnHelp", &GamePlayScript::BtnHelp)
                                              .add("BtnInventory", &GamePlayScript::BtnInventory)
                                              .add("BtnShop", &GamePlayScript::BtnShop)
                                              .add("ColorChangeToOne", &GamePlayScript::ColorChangeToOne)
                                              .add("ColorChangeToZero", &GamePlayScript::ColorChangeToZero)
                                              .add("RewardSuccessfull", &GamePlayScript::RewardSuccessfull)
                                              .add("RewardFailed", &GamePlayScript::RewardFailed)
                                              .add("SetPopupFalse", &GamePlayScript::SetPopupFalse);
  return &table;
}

const ef::FieldTable* GamePlayScript::fields() const {
  static const ef::FieldTable table =
      ef::FieldTable::of<GamePlayScript>()
          .add("canvas", &GamePlayScript::canvas)
          .add("loading", &GamePlayScript::loading)
          .add("ZeroAlphaImage", &GamePlayScript::ZeroAlphaImage)
          .add("pause", &GamePlayScript::pause)
          .add("click", &GamePlayScript::click)
          .add("coinsText", &GamePlayScript::coinsText)
          .add("rewardedAdID", &GamePlayScript::rewardedAdID)
          .add("Static", [](const GamePlayScript& g) { return GamePlayScript::Static.in(g.world()); });
  return &table;
}
