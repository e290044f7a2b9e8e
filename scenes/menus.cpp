// The three menu scenes: "0_MainMenu", "1_ModeSelection", "2_LevelSelection".
#include "engine/platform/settings.hpp"
#include "game/names.hpp"
#include "game/screens/main_menu.hpp"
#include "game/screens/selection.hpp"
#include "scenes/backdrops.hpp"
#include "scenes/kit.hpp"
#include "scenes/scenes.hpp"

namespace scenes {

namespace {

using ui::Box;

ef::Canvas* screenCanvas(ef::World& w, const std::string& name = "Canvas") { return ef::uiCreateCanvas(w, name); }

// Popup text block on the parchment body.
void bodyText(ef::GameObject& body, const std::string& text, float y, float w, float h, float size = 44) {
  auto* t = ui::label(body, "Message", text, {0, y, w, h}, size, Palette::ink);
  t->wrap = true;
}

}  // namespace

void buildMainMenu(ef::World& w) {
  backdropForge(w);
  backgroundMusic(w);
  ef::AudioSource* click = soundObject(w, game::sound::Click, ef::clips::click(), 0.8f);

  ef::GameObject* controller = w.createObject("MainMenu");
  auto* menu = controller->addComponent<MainMenu>();
  controller->addComponent<CommonOnScreenControl>();
  w.createObject("OpenAppAd")->addComponent<OpenAppDemoScript>();

  ef::Canvas* canvas = screenCanvas(w);
  ef::GameObject& c = canvas->gameObject();

  ui::label(c, "Title", "EMBERFORGE", {0, -260, 1000, 200, 0.5f, 1.0f}, 128, Palette::cream, true);
  ui::label(c, "Subtitle", "Break stone. Melt ore. Forge legends.", {0, -400, 1000, 90, 0.5f, 1.0f}, 50, Palette::gold);

  ui::button(c, "PlayButton", menu, "BtnPlay", "", {0, -120, 640, 210}, Palette::ember, "PLAY", "play", 84);

  auto roundButton = [&](const std::string& name, const std::string& op, float x, const std::string& icon,
                         const std::string& caption) {
    ef::Button* b = ui::button(c, name, menu, op, "", {x, 300, 190, 190, 0.5f, 0.0f}, Palette::slate, "", icon);
    ui::label(c, name + "Label", caption, {x, 160, 300, 70, 0.5f, 0.0f}, 40, Palette::cream, true);
    return b;
  };
  roundButton("SettingsButton", "BtnSetting", -320, "gear", "Settings");
  roundButton("RateButton", "RateUs", 0, "star", "Rate us");
  roundButton("PrivacyButton", "BtnPrivacyPolicy", 320, "book", "Privacy");

  // Settings popup with the sound switch.
  ef::GameObject* settings = ui::popup(c, "settingPopup", 820, 760, "Settings");
  ef::GameObject& sBody = settings->transform().find("Body")->gameObject();
  ui::panel(sBody, "SoundBack", {0, 10, 280, 280}, Palette::ember, "circle")->takesPresses = false;
  ef::Image* soundImg = ui::panel(sBody, "soundButton", {0, 10, 220, 220}, Palette::cream, "sound_on");
  soundImg->gameObject().addComponent<ef::Button>()->bind(menu, "BtnSoundHandle");
  ui::label(sBody, "SoundLabel", "Sound", {0, -200, 400, 80}, 52, Palette::ink, true);
  ui::button(sBody, "CloseButton", menu, "BtnCross", "", {-70, -70, 110, 110, 1.0f, 1.0f}, Palette::brick, "", "close");
  settings->setActive(false);

  // Consent popup: shown by the scene until it has been answered once; drawn under the policy
  // popup, so it appears once the policy is accepted.
  ef::GameObject* consent = ui::popup(c, "consent", 900, 900, "Ads that fit you");
  ef::GameObject& cBody = consent->transform().find("Body")->gameObject();
  bodyText(cBody, "We show a few ads to keep the forge burning. May we use your data to pick ads that suit you?", 80,
           780, 360);
  ui::button(cBody, "AgreeButton", menu, "BtnAgree", "", {-200, 130, 340, 150, 0.5f, 0.0f}, Palette::leaf, "Agree");
  ui::button(cBody, "NoThanksButton", menu, "BtnNothanks", "", {200, 130, 340, 150, 0.5f, 0.0f}, Palette::slate,
             "No thanks");
  consent->setActive(w.service<ef::Settings>().getInt("ConsentSet") == 0);

  // Privacy-policy popup: opened at start-up until accepted.
  ef::GameObject* policy = ui::popup(c, "policy", 920, 1120, "Privacy Policy");
  ef::GameObject& pBody = policy->transform().find("Body")->gameObject();
  bodyText(pBody,
           "Emberforge keeps your progress on this device. Ads may use your data. Please read and accept the "
           "privacy policy to play.",
           150, 800, 420);
  ui::button(pBody, "LinkButton", menu, "BtnSiteLink", "", {0, -90, 600, 110}, Palette::slate, "Read the policy",
             "book", 44);
  ui::button(pBody, "AcceptButton", menu, "BtnAccept", "", {-210, 130, 360, 150, 0.5f, 0.0f}, Palette::leaf, "Accept");
  ui::button(pBody, "DeclineButton", menu, "BtnDecline", "", {210, 130, 360, 150, 0.5f, 0.0f}, Palette::brick,
             "Decline");
  policy->setActive(false);

  // Exit dialog, on top of everything (the back key opens it).
  ef::GameObject* dialog = ui::popup(c, "Dailog", 860, 640, "Leave the forge?");
  ef::GameObject& dBody = dialog->transform().find("Body")->gameObject();
  bodyText(dBody, "Your swords and coins are kept safe.", 30, 760, 200);
  ui::button(dBody, "YesButton", menu, "BtnYes", "", {-200, 120, 320, 150, 0.5f, 0.0f}, Palette::brick, "Yes");
  ui::button(dBody, "NoButton", menu, "BtnNo", "", {200, 120, 320, 150, 0.5f, 0.0f}, Palette::leaf, "No");
  dialog->setActive(false);

  menu->Dailog = dialog;
  menu->policy = policy;
  menu->soundButton = &soundImg->gameObject();
  menu->settingPopup = settings;
  menu->consent = consent;
  menu->sprite = {"sound_on", "sound_off"};
  menu->click = click;
}

void buildModeSelection(ef::World& w) {
  backdropForge(w);
  backgroundMusic(w);
  ef::AudioSource* click = soundObject(w, game::sound::Click, ef::clips::click(), 0.8f);
  auto* sel = w.createObject("ModeSelection")->addComponent<ModeSelection>();

  ef::Canvas* canvas = screenCanvas(w);
  ef::GameObject& c = canvas->gameObject();
  ui::label(c, "Title", "Choose your path", {0, -290, 1000, 150, 0.5f, 1.0f}, 96, Palette::cream, true);
  ui::button(c, "BackButton", sel, "BtnBack", "", {110, -110, 150, 150, 0.0f, 1.0f}, Palette::slate, "", "arrow_left");

  auto modeCard = [&](const std::string& name, int mode, float x, const std::string& icon, const std::string& caption,
                      const std::string& outlineName) {
    ef::Image* outline = ui::panel(c, outlineName, {x, 330, 460, 520}, Palette::gold, "rounded");
    outline->takesPresses = false;
    ef::Button* b =
        ui::button(c, name, sel, "BtnMode", std::to_string(mode), {x, 330, 420, 480}, Palette::woodDark, "", "", 56);
    ui::panel(b->gameObject(), "Picture", {0, 50, 260, 260}, Palette::cream, icon)->takesPresses = false;
    ui::label(b->gameObject(), "Caption", caption, {0, -170, 400, 90}, 56, Palette::cream, true);
    return &outline->gameObject();
  };
  ef::GameObject* forgeOutline = modeCard("ForgeModeButton", 1, -250, "hammer", "Forge", "ForgeOutline");
  ef::GameObject* trainOutline = modeCard("TrainModeButton", 2, 250, "sword", "Training", "TrainOutline");

  // The picked mode's card: what it is and the button that starts it.
  auto detail = [&](const std::string& name, const std::string& title, const std::string& text, const std::string& op) {
    ef::Image* p = ui::panel(c, name, {0, -330, 900, 620}, Palette::parchment, "panel");
    ui::label(p->gameObject(), "Title", title, {0, 220, 800, 110}, 70, Palette::ink, true);
    auto* t = ui::label(p->gameObject(), "Text", text, {0, 40, 800, 240}, 44, Palette::ink);
    t->wrap = true;
    ui::button(p->gameObject(), "GoButton", sel, op, "", {0, -190, 520, 160}, Palette::ember, "Start", "play", 64);
    return &p->gameObject();
  };
  ef::GameObject* forge = detail("forge", "Forge mode",
                                 "Break stones, melt the minerals, cast a blade and hammer it straight. Sell it from "
                                 "your rack for coins.",
                                 "BtnForge");
  ef::GameObject* train =
      detail("train", "Training mode", "Run ten obstacle courses past pendulums, mud and turrets.", "BtnTrain");

  ef::GameObject* fillObj = nullptr;
  ef::GameObject* loading = ui::loadingPanel(c, "loadingMenu", &fillObj);
  loading->setActive(false);

  // Forge mode is picked when the screen opens.
  trainOutline->setActive(false);
  train->setActive(false);

  sel->outlines = {forgeOutline, trainOutline};
  sel->loadingMenu = loading;
  sel->filling = fillObj;
  sel->forge = forge;
  sel->train = train;
  sel->click = click;
}

void buildLevelSelection(ef::World& w) {
  backdropCourse(w);
  backgroundMusic(w);
  ef::AudioSource* click = soundObject(w, game::sound::Click, ef::clips::click(), 0.8f);
  auto* sel = w.createObject("LevelSelection")->addComponent<LevelSelection>();

  ef::Canvas* canvas = screenCanvas(w);
  ef::GameObject& c = canvas->gameObject();
  ui::label(c, "Title", "Training courses", {0, -260, 1000, 130, 0.5f, 1.0f}, 84, Palette::cream, true);
  ui::button(c, "BackButton", sel, "BtnBack", "", {110, -110, 150, 150, 0.0f, 1.0f}, Palette::slate, "", "arrow_left");

  std::vector<ef::Ref<ef::GameObject>> locks, outlines;
  for (int level = 1; level <= 10; ++level) {
    int col = (level - 1) % 2, row = (level - 1) / 2;
    float x = col == 0 ? -230.0f : 230.0f;
    float y = 500.0f - float(row) * 240.0f;
    std::string n = std::to_string(level);
    ef::Image* outline = ui::panel(c, "LevelOutline" + n, {x, y, 420, 230}, Palette::gold, "rounded");
    outline->takesPresses = false;
    ef::Button* b =
        ui::button(c, "LevelButton" + n, sel, "BtnLevel", n, {x, y, 380, 196}, Palette::woodDark, "Level " + n);
    ef::Image* lock = ui::panel(b->gameObject(), "Lock" + n, {150, 60, 90, 90}, Palette::gold, "lock");
    lock->takesPresses = false;
    outline->gameObject().setActive(false);
    locks.emplace_back(&lock->gameObject());
    outlines.emplace_back(&outline->gameObject());
  }
  ui::button(c, "StartButton", sel, "BtnStart", "", {0, 190, 560, 180, 0.5f, 0.0f}, Palette::ember, "Start", "play",
             68);

  ef::GameObject* fillObj = nullptr;
  ef::GameObject* loading = ui::loadingPanel(c, "loading", &fillObj);
  loading->setActive(false);

  sel->locks = locks;
  sel->outlines = outlines;
  sel->loading = loading;
  sel->filling = fillObj;
  sel->click = click;
}

}  // namespace scenes
