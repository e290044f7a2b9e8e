#pragma once
// MainMenu: the first screen. Play, the privacy-policy popup that must be accepted once, the
// consent popup's answers, the settings popup with the sound switch, the exit dialog on the back
// key, rate-us and the privacy link. The only place that switches sound and starts the ads.
//
// OpenAppDemoScript prepares an app-open ad when its scene starts (ShowOpenAppAd shows it).
// CommonOnScreenControl is an empty marker component of menu scenes.
//
//   fields for scripts: the popups, soundButton and click by name, isPress (sprite, a list, is not
//   readable)

#include <string>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"

class GamePages;

class MainMenu : public ef::Component {
 public:
  ef::Ref<ef::GameObject> Dailog;       // exit dialog (yes quits, no closes)
  ef::Ref<ef::GameObject> policy;       // privacy-policy popup
  ef::Ref<ef::GameObject> soundButton;  // its image shows the sound state
  ef::Ref<ef::GameObject> settingPopup;
  ef::Ref<ef::GameObject> consent;
  std::vector<std::string> sprite;  // sound button images: 0 on, 1 off
  ef::Ref<ef::AudioSource> click;
  ef::Ref<GamePages> pages;  // the goals page over the menu: the back key closes it first

  void start() override;
  void update() override;

  void BtnPlay();
  void BtnPrivacyPolicy();
  void BtnYes();
  void BtnNo();
  void RateUs();
  void BtnSiteLink();
  void BtnAccept();
  void BtnDecline();
  void BtnSetting();
  void BtnSoundHandle();
  void BtnCross();
  void BtnNothanks();
  void BtnAgree();

  const ef::OperationTable* operations() const override;
  const ef::FieldTable* fields() const override;
  bool isPressForTests() const { return isPress; }

 private:
  void BtnExit();
  void LoadBanner();
  void playClick();
  void setSoundImage(size_t index);

  bool isPress = false;  // a modal popup is open: the back key and the privacy button rest
};

class OpenAppDemoScript : public ef::Component {
 public:
  void start() override;
  void ShowOpenAppAd();
  const ef::OperationTable* operations() const override;
};

class CommonOnScreenControl : public ef::Component {};
