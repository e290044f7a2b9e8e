/*
 * Answers the first screen's buttons and its back key, with isPress as the gate they share.
 * Opening the exit dialog or the policy popup sets it, their answers clear it, and while it is set
 * neither the back key nor the privacy button opens anything. Ads are initialized at start once
 * the policy has been accepted, otherwise when the player accepts it or answers the consent popup.
 */
#include "game/screens/main_menu.hpp"

#include "engine/audio/audio.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/ads.hpp"
#include "engine/platform/app_services.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/settings.hpp"
#include "engine/ui/graphic.hpp"
#include "game/fx/sound_objects.hpp"
#include "game/names.hpp"
#include "game/play/game_pages.hpp"
#include "game/state/game_manager.hpp"
#include "game/state/player_prefs.hpp"

void MainMenu::playClick() {
  if (click) click->play();
}

void MainMenu::setSoundImage(size_t index) {
  // An index past the end of the list leaves the image as it is.
  if (!soundButton || index >= sprite.size()) return;
  if (auto* img = soundButton->getComponent<ef::Image>()) img->sprite = sprite[index];
}

void MainMenu::start() {
  world().time().setTimeScale(1);
  if (GameManager::Instance().sound) {
    world().service<ef::Audio>().setPaused(false);
    setSoundImage(0);
  }
  isPress = false;
  game::setBackgroundVolume(world(), 1);
  // Any stored value but 0 counts as accepted: the ads start and the popup stays away.
  if (_PlayerPrefs::GetPolicy() != 0) {
    world().service<ef::Ads>().initialize();
    return;
  }
  // Closes the gate as the popup opens, so the back key cannot bring up the exit dialog over it.
  isPress = true;
  policy->setActive(true);
}

void MainMenu::update() {
  if (!world().service<ef::Input>().key(ef::Key::Back)) return;
  // A page opened over the menu goes back first; the menu's own popups keep their rule.
  if (pages && pages->closeOpen()) return;
  BtnExit();
}

// Reached through the back key in update(), not through the operation table. A second press while
// the dialog is open ends at the isPress test.
void MainMenu::BtnExit() {
  if (isPress) return;
  isPress = true;
  Dailog->setActive(true);
}

void MainMenu::BtnPlay() {
  playClick();
  world().scenes().load(game::scene::ModeSelection);
}

void MainMenu::BtnPrivacyPolicy() {
  if (isPress) return;
  playClick();
  isPress = true;
  policy->setActive(true);
}

void MainMenu::BtnYes() {
  playClick();
  world().service<ef::AppServices>().quit();
}

// Opens the gate again, so the next back key can bring the dialog up once more.
void MainMenu::BtnNo() {
  playClick();
  isPress = false;
  Dailog->setActive(false);
}

void MainMenu::RateUs() {
  playClick();
  world().service<ef::Ads>().openStorePage();
}

// The address comes from the Platform service, so it is changed there and not in the scene.
void MainMenu::BtnSiteLink() {
  playClick();
  world().service<ef::AppServices>().openUrl(world().service<ef::Platform>().privacyPolicyUrl);
}

// The acceptance is stored before the ads are initialized; from the next start of the menu on,
// start() initializes them itself and skips the popup.
void MainMenu::BtnAccept() {
  playClick();
  isPress = false;
  _PlayerPrefs::SetPolicy(1);
  policy->setActive(false);
  world().service<ef::Ads>().initialize();
}

// Stores nothing and starts no ads, so a policy not accepted before is asked for again the next
// time the menu starts.
void MainMenu::BtnDecline() {
  playClick();
  isPress = false;
  policy->setActive(false);
}

// Leaves isPress alone, unlike the other popups, so the back key keeps its usual work while the
// settings are open.
void MainMenu::BtnSetting() { settingPopup->setActive(true); }

// The audio pause, the game state's flag and the button image must change together: start() and
// the sound label go by the flag, not by the audio service.
void MainMenu::BtnSoundHandle() {
  GameManager& gm = GameManager::Instance();
  if (gm.sound) {
    world().service<ef::Audio>().setPaused(true);
    gm.sound = false;
    setSoundImage(1);
  } else {
    world().service<ef::Audio>().setPaused(false);
    gm.sound = true;
    setSoundImage(0);
  }
}

void MainMenu::BtnCross() { settingPopup->setActive(false); }

// The answer goes both to the game's own stored values and to the engine settings, under
// "ConsentSet", before the ads are initialized. A change to one store needs the same change in the
// other.
void MainMenu::BtnNothanks() {
  playClick();
  isPress = false;
  consent->setActive(false);
  _PlayerPrefs::SetConsent(1);
  world().service<ef::Settings>().setInt("ConsentSet", 1);
  world().service<ef::Ads>().initialize();
}

// Both answers store the same and start the ads.
void MainMenu::BtnAgree() { BtnNothanks(); }

void MainMenu::LoadBanner() { world().service<ef::Ads>().showBanner(); }

// Built on the first call and shared by all MainMenu objects, so it must hold nothing that belongs
// to one of them.
const ef::OperationTable* MainMenu::operations() const {
  static const ef::OperationTable table = ef::OperationTable::of<MainMenu>()
                                              .add("BtnPlay", &MainMenu::BtnPlay)
                                              .add("BtnPrivacyPolicy", &MainMenu::BtnPrivacyPolicy)
                                              .add("BtnYes", &MainMenu::BtnYes)
                                              .add("BtnNo", &MainMenu::BtnNo)
                                              .add("RateUs", &MainMenu::RateUs)
                                              .add("BtnSiteLink", &MainMenu::BtnSiteLink)
                                              .add("BtnAccept", &MainMenu::BtnAccept)
                                              .add("BtnDecline", &MainMenu::BtnDecline)
                                              .add("BtnSetting", &MainMenu::BtnSetting)
                                              .add("BtnSoundHandle", &MainMenu::BtnSoundHandle)
                                              .add("BtnCross", &MainMenu::BtnCross)
                                              .add("BtnNothanks", &MainMenu::BtnNothanks)
                                              .add("BtnAgree", &MainMenu::BtnAgree);
  return &table;
}

const ef::FieldTable* MainMenu::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<MainMenu>()
                                          .add("Dailog", &MainMenu::Dailog)
                                          .add("policy", &MainMenu::policy)
                                          .add("soundButton", &MainMenu::soundButton)
                                          .add("settingPopup", &MainMenu::settingPopup)
                                          .add("consent", &MainMenu::consent)
                                          .add("click", &MainMenu::click)
                                          .add("pages", &MainMenu::pages)
                                          .add("isPress", &MainMenu::isPress);
  return &table;
}

// Requested as the scene starts, ahead of ShowOpenAppAd, which itself loads nothing.
void OpenAppDemoScript::start() { world().service<ef::Ads>().loadAppOpen(); }

void OpenAppDemoScript::ShowOpenAppAd() { world().service<ef::Ads>().showAppOpen(); }

const ef::OperationTable* OpenAppDemoScript::operations() const {
  static const ef::OperationTable table =
      ef::OperationTable::of<OpenAppDemoScript>().add("ShowOpenAppAd", &OpenAppDemoScript::ShowOpenAppAd);
  return &table;
}
