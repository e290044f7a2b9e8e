#pragma once
// GamePlayScript: the in-level controller of both play scenes. Owns the panels (by index),
// freezes and resumes the game (time scale + global audio pause), decides what a win and a fail
// mean (panels, unlocking the next training level, the rate-us prompt, vibration), asks for ads
// at fixed points and leaves the level.
//
// Panels: 0 pause, 1 fail, 2 win, 3 last-level win, 4 unused, 5 rate-us, 6 health offer (training)
// or help (forge), 7 reward-failed notice (training) or inventory (forge), 8 shop (forge).
//
//   GamePlayScript::Static->LevelWin() / LevelFail()   reports from hazards, finish lines, cut scenes
//
//   fields for scripts: the scene objects, click and coinsText by name, rewardedAdID, Static
//   (popups, a list, is read through `expect popup N`)

#include <string>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/singleton.hpp"
#include "engine/ui/graphic.hpp"

class GamePlayScript : public ef::Singleton<GamePlayScript> {
 public:
  std::vector<ef::Ref<ef::GameObject>> popups;
  ef::Ref<ef::GameObject> canvas;  // the heads-up canvas; win and fail switch it on
  ef::Ref<ef::GameObject> loading;
  ef::Ref<ef::GameObject> ZeroAlphaImage;  // transparent full-screen input swallower
  ef::Ref<ef::GameObject> pause;           // kept for the scene; nothing uses it
  ef::Ref<ef::AudioSource> click;
  ef::Ref<ef::Text> coinsText;
  std::string rewardedAdID;

  GamePlayScript();

  void wake() override;
  void start() override;
  void update() override;

  void LevelWin();
  void LevelFail();

  void BtnNextLevel();
  void BtnPause();
  void BtnMenu();
  void BtnReplay();
  void BtnResume();
  void BtnNo();
  void BtnRateUs();
  void BtnHealth();
  void BtnNoHealth();
  void ShowRewardedAd();
  void BtnCancel();
  void BtnHelp();
  void BtnInventory();
  void BtnShop();
  void ColorChangeToOne();
  void ColorChangeToZero();
  void RewardSuccessfull();
  void RewardFailed();
  void SetPopupFalse();

  void playClick();
  const ef::OperationTable* operations() const override;
  const ef::FieldTable* fields() const override;

 private:
  void showPopup(int index, bool on);
  void setCanvasShown(bool on);
  void rateUsCheck();
  void unlockCheck();
  void reloadActiveScene();
  ef::Routine pauseAdWait();
  ef::Routine menuAdWait();
  ef::Routine menuLoadWait();
  ef::Routine winOrFailAdWait();

  int rewardNotice_ = 0;  // reward-failed notices shown; the last one's close is the live one
  int healthOffer_ = 0;   // health offers opened or declined
};
