#include "scenes/play_hud.hpp"

#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/on_screen_controls.hpp"
#include "game/fx/sounds.hpp"
#include "game/names.hpp"
#include "game/play/end_panels.hpp"
#include "game/play/game_play_script.hpp"
#include "game/play/handed_layout.hpp"
#include "game/play/level_setup.hpp"
#include "game/screens/fade_script.hpp"
#include "game/screens/settings_panel.hpp"
#include "scenes/kit.hpp"
#include "scenes/progress_pages.hpp"
#include "scenes/settings_panel.hpp"

namespace scenes {

namespace {

using ui::Box;

ef::GameObject* body(ef::GameObject* popup) { return &popup->transform().find("Body")->gameObject(); }

void message(ef::GameObject& parent, const std::string& text, float y, float w = 760, float h = 200) {
  ui::label(parent, "Message", text, {0, y, w, h}, 46, Palette::ink)->wrap = true;
}

// A row of end-of-level buttons at the bottom of a panel body.
void endButtons(ef::GameObject& b, GamePlayScript* gp, bool next) {
  float y = 130;
  if (next) {
    ui::button(b, "NextButton", gp, "BtnNextLevel", "", {0, y + 190, 560, 150, 0.5f, 0.0f}, Palette::leaf, "Next level",
               "next", 56);
  }
  ui::button(b, "ReplayButton", gp, "BtnReplay", "", {-190, y, 320, 140, 0.5f, 0.0f}, Palette::slate, "Replay",
             "replay", 48);
  ui::button(b, "MenuButton", gp, "BtnMenu", "", {190, y, 320, 140, 0.5f, 0.0f}, Palette::ember, "Menu", "home", 48);
}

// A win panel's account of the run: the stars, "New best!", the run's time and the best.
RunResult* runResult(ef::GameObject& b) {
  auto* r = b.addComponent<RunResult>();
  ef::GameObject& row = ui::element(b, "Stars", {0, 400, 600, 170})->gameObject();
  for (int i = 0; i < 3; ++i) {
    ef::Image* star = ui::panel(row, "Star" + std::to_string(i + 1),
                                {float(i - 1) * 190, i == 1 ? 14.0f : 0.0f, 160, 160}, RunResult::kStarDim, "star");
    star->takesPresses = false;
    r->stars.emplace_back(star);
  }
  ef::Text* best = ui::label(b, "NewBest", "New best!", {0, 268, 600, 80}, 58, Palette::ember, true);
  best->gameObject().setActive(false);
  r->newBest = &best->gameObject();
  r->runTime = ui::label(b, "RunTime", "Time --", {0, 170, 700, 90}, 64, Palette::ink, true);
  r->bestTime = ui::label(b, "BestTime", "Best --", {0, 90, 700, 70}, 46, Palette::woodDark);
  return r;
}

}  // namespace

ef::GameObject* mobileControls(ef::GameObject& h) {
  ef::GameObject& controls = ui::element(h, "joystick", ui::fill())->gameObject();
  ef::RectTransform* stickRt =
      ui::element(controls, std::string(game::object::Stick), {230, 300, 340, 340, 0.0f, 0.0f});
  ef::Image* base = stickRt->gameObject().addComponent<ef::Image>();
  base->sprite = "stick_base";
  base->color = Color{1, 1, 1, 0.55f};
  auto* stick = stickRt->gameObject().addComponent<ef::Joystick>();
  ef::Image* knob = ui::panel(stickRt->gameObject(), "Knob", {0, 0, 150, 150}, Color{1, 1, 1, 0.9f}, "stick_knob");
  knob->takesPresses = false;
  stick->handle = knob->getComponent<ef::RectTransform>();
  ef::RectTransform* lookRt =
      ui::element(controls, std::string(game::object::LookPad), {-230, 300, 340, 340, 1.0f, 0.0f});
  ef::Image* lookImg = lookRt->gameObject().addComponent<ef::Image>();
  lookImg->sprite = "ring";
  lookImg->color = Color{1, 1, 1, 0.35f};
  lookRt->gameObject().addComponent<ef::LookArea>();
  // Left-handed players have them the other way round.
  auto* handed = controls.addComponent<HandedLayout>();
  handed->stick = stickRt;
  handed->lookPad = lookRt;
  return &controls;
}

PlayHud buildPlayHud(ef::World& w, PlayMode mode) {
  PlayHud hud;
  w.createObject("ResetVariables")->addComponent<ResetVariables>();
  ef::AudioSource* click = soundObject(w, game::sound::Click, game::sounds::click(), 0.8f);

  // The controller sits on the heads-up canvas itself.
  ef::Canvas* canvas = ef::uiCreateCanvas(w, "Canvas", ef::CanvasSpace::Screen, 0);
  ef::GameObject& c = canvas->gameObject();
  auto* gp = c.addComponent<GamePlayScript>();
  gp->click = click;
  hud.controller = gp;
  hud.canvas = &c;
  hud.hudRoot = &ui::element(c, "HUD", ui::fill())->gameObject();

  ef::GameObject& h = *hud.hudRoot;
  ui::button(h, "PauseButton", gp, "BtnPause", "", {-100, -100, 140, 140, 1.0f, 1.0f}, Palette::slate, "", "pause");

  // The transparent swallower the finish shows: over the heads-up controls, under the panels
  // that come after it, so the end-of-level buttons still take presses.
  ef::Image* zero = ui::panel(c, "ZeroAlphaImage", ui::fill(), Color{0, 0, 0, 0}, "");
  zero->gameObject().setActive(false);
  gp->ZeroAlphaImage = &zero->gameObject();

  std::vector<ef::Ref<ef::GameObject>> popups(9);

  // 0: pause, with the way to the settings.
  ef::GameObject* pause = ui::popup(c, "PausePanel", 860, 980, "Paused");
  ef::GameObject* pb = body(pause);
  ui::button(*pb, "ResumeButton", gp, "BtnResume", "", {0, 130, 560, 160}, Palette::leaf, "Resume", "play", 60);
  ui::button(*pb, "ReplayButton", gp, "BtnReplay", "", {-190, 130, 320, 140, 0.5f, 0.0f}, Palette::slate, "Replay",
             "replay", 48);
  ui::button(*pb, "MenuButton", gp, "BtnMenu", "", {190, 130, 320, 140, 0.5f, 0.0f}, Palette::ember, "Menu", "home",
             48);
  popups[0] = pause;

  // 1: fail. In training it says what ended the run: the course or the countdown.
  ef::GameObject* fail = ui::popup(c, "FailPanel", 860, 760, FailWords::kCrashTitle);
  message(*body(fail), FailWords::kCrashMessage, 90);
  endButtons(*body(fail), gp, false);
  popups[1] = fail;
  if (mode == PlayMode::Training) {
    auto* words = body(fail)->addComponent<FailWords>();
    words->title = body(fail)->transform().find("Title")->gameObject().getComponent<ef::Text>();
    words->message = body(fail)->transform().find("Message")->gameObject().getComponent<ef::Text>();
  }

  // 2: win (levels 1 to 9) and 3: win of the last level; in training with the run's time, the
  // best and the stars.
  bool training = mode == PlayMode::Training;
  float winHeight = training ? 1240 : 980, winMessage = training ? -10 : 180;
  ef::GameObject* win = ui::popup(c, "WinPanel", 860, winHeight, "Level complete!");
  message(*body(win), "Well run! The next course is open.", winMessage, 760, 140);
  endButtons(*body(win), gp, true);
  popups[2] = win;
  ef::GameObject* last = ui::popup(c, "LastWinPanel", 860, winHeight, "Champion!");
  message(*body(last), "You have run every course. Play them again any time.", winMessage, 760, 140);
  endButtons(*body(last), gp, true);
  popups[3] = last;
  if (training) hud.results = {runResult(*body(win)), runResult(*body(last))};

  // 4: not used by any operation; kept so the indices line up.
  popups[4] = &ui::element(c, "UnusedPanel", ui::fill())->gameObject();

  // 5: rate us, in the words of the mode it comes up in.
  ef::GameObject* rate =
      ui::popup(c, "RateUsPanel", 860, 760, mode == PlayMode::Forge ? "Enjoying the forge?" : "Enjoying the courses?");
  message(*body(rate),
          mode == PlayMode::Forge ? "A rating helps other smiths find us." : "A rating helps other runners find us.",
          90);
  ui::button(*body(rate), "RateButton", gp, "BtnRateUs", "", {-190, 130, 320, 140, 0.5f, 0.0f}, Palette::leaf, "Rate",
             "star", 48);
  ui::button(*body(rate), "LaterButton", gp, "BtnNo", "", {190, 130, 320, 140, 0.5f, 0.0f}, Palette::slate, "Later", "",
             48);
  popups[5] = rate;

  if (mode == PlayMode::Training) {
    // 6: health offer; 7: the notice that no rewarded ad could be shown.
    ef::GameObject* health = ui::popup(c, "HealthPanel", 860, 820, "Keep going?");
    message(*body(health), "Watch a short ad to carry on.", 120);
    ui::button(*body(health), "WatchButton", gp, "ShowRewardedAd", "", {-190, 130, 320, 140, 0.5f, 0.0f}, Palette::leaf,
               "Watch", "ad", 48);
    ui::button(*body(health), "NoHealthButton", gp, "BtnNoHealth", "", {190, 130, 320, 140, 0.5f, 0.0f}, Palette::slate,
               "No", "", 48);
    popups[6] = health;
    ef::GameObject* notice = ui::popup(c, "RewardFailedPanel", 760, 420, "");
    message(*body(notice), "No ad is available right now.", 0, 680, 200);
    popups[7] = notice;
    popups[8] = &ui::element(c, "UnusedPanel8", ui::fill())->gameObject();
    ui::button(h, "HealthButton", gp, "BtnHealth", "", {100, -100, 140, 140, 0.0f, 1.0f}, Palette::brick, "", "heart");
  } else {
    // 6: help, 7: inventory, 8: shop: centred over a dim layer that keeps presses from the
    // buttons and the world behind them.
    auto forgePanel = [&](const std::string& name, const std::string& title, float height) {
      ef::GameObject* panel = ui::popup(c, name, 900, height, title);
      ui::button(*body(panel), "CloseButton", gp, "BtnCancel", "", {-80, -80, 140, 140, 1.0f, 1.0f}, Palette::brick, "",
                 "close");
      return panel;
    };
    hud.helpPanel = forgePanel("HelpPanel", "How to forge", 1520);
    popups[6] = hud.helpPanel;
    hud.inventoryPanel = forgePanel("InventoryPanel", "Inventory", 1460);
    popups[7] = hud.inventoryPanel;
    hud.shopPanel = forgePanel("ShopPanel", "Shop", 1460);
    popups[8] = hud.shopPanel;

    // One row along the top: the coins on the left, the four round buttons on the right, so
    // nothing below the row sits under a button.
    ui::panel(h, "CoinBack", {190, -100, 320, 120, 0.0f, 1.0f}, Color{0.1f, 0.07f, 0.05f, 0.6f}, "bar")->takesPresses =
        false;
    ui::panel(h, "CoinIcon", {80, -100, 90, 90, 0.0f, 1.0f}, Palette::gold, "coin")->takesPresses = false;
    gp->coinsText = ui::label(h, "coinsText", "0", {240, -100, 200, 100, 0.0f, 1.0f}, 60, Palette::cream, true,
                              ef::TextAlign::MiddleLeft);
    ui::button(h, "HelpButton", gp, "BtnHelp", "", {-270, -100, 140, 140, 1.0f, 1.0f}, Palette::slate, "", "book");
    ui::button(h, "InventoryButton", gp, "BtnInventory", "", {-440, -100, 140, 140, 1.0f, 1.0f}, Palette::slate, "",
               "bag");
    ui::button(h, "ShopButton", gp, "BtnShop", "", {-610, -100, 140, 140, 1.0f, 1.0f}, Palette::slate, "", "shop");
  }
  for (auto& p : popups)
    if (p) p->setActive(false);
  gp->popups = popups;
  gp->canvas = &c;

  // The settings, over the pause panel that opens them.
  SettingsPanel* settings = settingsPopup(c, click);
  ui::button(*pb, "SettingsButton", settings, "BtnSettings", "", {0, -40, 560, 140}, Palette::slate, "Settings", "gear",
             52);
  hud.settings = settings;

  // A goal's toast, over the panels: in the smithy under the walking hints, clear of the work;
  // on the courses above the end panels' bodies, between the heart and pause buttons' row and
  // the panels.
  hud.toast = goalToast(c, mode == PlayMode::Forge ? 665 : 262, &hud.toastText);

  // Loading panel, on top of the panels.
  // Shown on the way back to the main menu (and, in training, for the moment a next course takes
  // to load).
  ef::GameObject* loading =
      ui::loadingPanel(c, "loading", nullptr,
                       mode == PlayMode::Forge ? "Back to the main menu. Your swords wait on the rack."
                                               : "Tip: every course you win opens the next one.");
  loading->setActive(false);
  gp->loading = loading;

  // A separate canvas above the interface: the fade cover.
  ef::Canvas* top = ef::uiCreateCanvas(w, "OverlayCanvas", ef::CanvasSpace::Screen, 10);
  ef::Image* cover = ui::panel(top->gameObject(), "FadeCover", ui::fill(), Palette::night, "");
  auto* group = cover->gameObject().addComponent<ef::CanvasGroup>();
  group->alpha = 0;
  group->blocksInput = false;
  auto* fade = top->gameObject().addComponent<FadeScript>();
  fade->fadeImg = &cover->gameObject();
  hud.fade = fade;
  return hud;
}

}  // namespace scenes
