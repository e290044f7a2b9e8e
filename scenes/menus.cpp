// The three menu scenes: "0_MainMenu", "1_ModeSelection", "2_LevelSelection".
#include <cmath>

#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/platform/settings.hpp"
#include "engine/render/particle_system.hpp"
#include "game/fx/drag.hpp"
#include "game/fx/lifetime.hpp"
#include "game/fx/menu_effects.hpp"
#include "game/fx/sounds.hpp"
#include "game/fx/ui_slide_in.hpp"
#include "game/names.hpp"
#include "game/play/game_pages.hpp"
#include "game/screens/level_stars.hpp"
#include "game/screens/main_menu.hpp"
#include "game/screens/menu_labels.hpp"
#include "game/screens/selection.hpp"
#include "game/state/game_manager.hpp"
#include "scenes/backdrops.hpp"
#include "scenes/kit.hpp"
#include "scenes/progress_pages.hpp"
#include "scenes/scenes.hpp"
#include "scenes/settings_panel.hpp"

namespace scenes {

namespace {

using ui::Box;

ef::Canvas* screenCanvas(ef::World& w, const std::string& name = "Canvas") { return ef::uiCreateCanvas(w, name); }

// Popup text block on the parchment body.
void bodyText(ef::GameObject& body, const std::string& text, float y, float w, float h, float size = 44) {
  auto* t = ui::label(body, "Message", text, {0, y, w, h}, size, Palette::ink);
  t->wrap = true;
}

// A panel that slides in from an edge each time it is shown.
void slideIn(ef::GameObject& panel, SlideType from, float smooth = 0.25f) {
  auto* s = panel.addComponent<UISlideIn>();
  s->slideType = from;
  s->smooth = smooth;
}

// The arrow icon of a button breathes, so the way back is easy to find.
void breathe(ef::Button* b) {
  if (ef::Transform* icon = b->transform().find("Icon")) icon->gameObject().addComponent<ArrowEffect>();
}

// A hint that shows when the screen opens and goes by itself after a few seconds.
void passingHint(ef::GameObject& canvas, const std::string& name, const std::string& text, float y, float seconds) {
  ef::Image* back = ui::panel(canvas, name, {0, y, 900, 86, 0.5f, 0.0f}, Color{0.1f, 0.07f, 0.05f, 0.75f}, "rounded");
  back->takesPresses = false;
  ui::label(back->gameObject(), "Text", text, {0, 0, 860, 80}, 42, Palette::cream, true);
  back->gameObject().setActive(false);
  back->gameObject().addComponent<DisableObject>()->time = seconds;
  back->gameObject().setActive(true);
}

// A gold arrow of the menus' 3D backdrops, pointing along `tipward` (its head at the object's
// position).
ef::GameObject* hintArrow(ef::World& w, const std::string& name, const Vec3& tip, const Vec3& euler, float size = 1) {
  auto look = mat::emissive("Hint gold", Palette::gold, Color::hex(0xd09a20));
  ef::GameObject* arrow = prop::empty(w, name, nullptr, tip, euler);
  arrow->transform().setLocalScale(ef::Vec3(size));
  // Built pointing down its own -y: the head's tip at the origin, the shaft above it.
  prop::mesh(w, "Head", &arrow->transform(), ef::Primitive::Cone, {0, 0.14f, 0}, {0.34f, 0.28f, 0.08f}, look,
             {0, 0, 180});
  prop::box(w, "Shaft", &arrow->transform(), {0, 0.42f, 0}, {0.13f, 0.3f, 0.05f}, look);
  for (ef::Transform* part : arrow->transform().children())
    part->gameObject().getComponent<ef::MeshRenderer>()->castShadows = false;
  return arrow;
}

// A glowing ember in front of the furnace that the player can push around: it clinks when
// grabbed and sheds sparks while it moves.
void emberToy(ef::World& w, ef::AudioSource* click) {
  ef::GameObject* ember = prop::mesh(w, "Ember", nullptr, ef::Primitive::Sphere, {1.75f, 0.35f, 0}, ef::Vec3(0.32f),
                                     mat::emissive("Ember", Color::hex(0xd0501a), Color::hex(0xff7a20)));
  ember->addComponent<ef::SphereCollider>(0.7f);
  ef::GameObject* sparkObj = prop::empty(w, "EmberSparks", &ember->transform(), {0, 0, 0}, {-90, 0, 0});
  auto* sparks = sparkObj->addComponent<ef::ParticleSystem>();
  sparks->emitRate = 0;
  sparks->startLifetime = 0.7f;
  sparks->startSpeed = 1.4f;
  sparks->startSize = 0.06f;
  sparks->startColor = Color::hex(0xffc25a);
  sparks->gravityScale = 0.4f;
  sparks->shapeAngle = 40;
  sparks->simulationSpace = ef::SimulationSpace::World;
  sparks->material = ef::Material::create("Spark", ef::ShaderKind::Particle, Color::hex(0xffb040));
  sparks->material->setBlend(ef::BlendMode::Additive);
  sparks->playWhenEnabled = true;
  auto* drag = ember->addComponent<Drag>();
  ef::Ref<ef::ParticleSystem> ps(sparks);
  ef::Ref<ef::AudioSource> clink(click);
  drag->subscribe(Drag::Action::Down, [ps, clink] {
    if (clink) clink->play();
    if (ps) ps->emit(14);
  });
  drag->subscribe(Drag::Action::Move, [ps] {
    if (ps) ps->emit(1);
  });
  drag->subscribe(Drag::Action::Up, [ps] {
    if (ps) ps->emit(6);
  });
}

// The loading screens' tips, for where each one leads.
const char* const kForgeTip = "Tip: the first three minerals in the bowl decide the sword's grade.";
const char* const kTrainingTip = "Tip: mud drains your health, and a hurdle ends the run at once.";

// Where a point of the 1080 x 1920 layout (reference pixels from the screen's centre) lies in
// the plane z = 0, seen from a backdrop camera at `eye` tilted down by `pitch` degrees.
Vec3 onPlaneZ0(Vec2 fromCentre, const Vec3& eye, float pitch, float fov) {
  float t = std::tan(fov * 0.5f * ef::kDeg2Rad);
  Vec3 d{fromCentre.x / 540.0f * t * (1080.0f / 1920.0f), fromCentre.y / 960.0f * t, 1};
  float c = std::cos(pitch * ef::kDeg2Rad), sn = std::sin(pitch * ef::kDeg2Rad);
  Vec3 world{d.x, d.y * c - d.z * sn, d.y * sn + d.z * c};
  return eye + world * (-eye.z / world.z);
}

// The level selection's grid: two columns of five rows, from the top row's centre down, in
// reference pixels from the screen's middle. The bottom keeps clear for the Start button, the
// hint under it and the banner under that.
constexpr float kGridTop = 530, kGridRow = 228;

// A bobbing arrow beside the newest course open to the player, in the margin next to its button.
void nextCourseArrow(ef::World& w) {
  int level = std::clamp(w.service<ef::Settings>().getInt("M2Level"), 1, 10);
  int col = (level - 1) % 2, row = (level - 1) / 2;
  float y = kGridTop - float(row) * kGridRow;
  // Left column: from the left margin pointing right; right column: from the right, pointing left.
  // The bob carries it 0.2 m (some 45 reference pixels) toward +x.
  Vec2 tip = col == 0 ? Vec2(-470, y) : Vec2(430, y);
  Vec3 at = onPlaneZ0(tip, kCourseEye, kCoursePitch, kCourseFov);
  hintArrow(w, "NextCourseHint", at, {0, 0, col == 0 ? 90.0f : -90.0f}, 0.45f)->addComponent<LeftArrowEffect>();
}

}  // namespace

void buildMainMenu(ef::World& w) {
  backdropForge(w);
  backgroundMusic(w);
  ef::AudioSource* click = soundObject(w, game::sound::Click, game::sounds::click(), 0.8f);

  ef::GameObject* controller = w.createObject("MainMenu");
  auto* menu = controller->addComponent<MainMenu>();
  controller->addComponent<CommonOnScreenControl>();
  w.createObject("OpenAppAd")->addComponent<OpenAppDemoScript>();

  ef::Canvas* canvas = screenCanvas(w);
  ef::GameObject& c = canvas->gameObject();

  ef::Text* title = ui::label(c, "Title", "EMBERFORGE", {0, -260, 1000, 200, 0.5f, 1.0f}, 128, Palette::cream, true);
  ef::Text* subtitle = ui::label(c, "Subtitle", "Break stone. Melt ore. Forge legends.",
                                 {0, -400, 1000, 90, 0.5f, 1.0f}, 50, Palette::gold);
  slideIn(title->gameObject(), SlideType::FromTop, 0.25f);
  slideIn(subtitle->gameObject(), SlideType::FromTop, 0.2f);

  ef::Button* play =
      ui::button(c, "PlayButton", menu, "BtnPlay", "", {0, -120, 640, 210}, Palette::ember, "PLAY", "play", 84);
  play->gameObject().addComponent<ScaleBtnEffect>();
  // Over the button, in the backdrop: the way in.
  hintArrow(w, "PlayHint", {0, 1.25f, 0}, {0, 0, 0})->addComponent<DownArrowEffect>();
  emberToy(w, click);

  auto roundButton = [&](const std::string& name, const std::string& op, float x, const std::string& icon,
                         const std::string& caption) {
    ef::Button* b = ui::button(c, name, menu, op, "", {x, 300, 190, 190, 0.5f, 0.0f}, Palette::slate, "", icon);
    ui::label(c, name + "Label", caption, {x, 160, 300, 70, 0.5f, 0.0f}, 40, Palette::cream, true);
    return b;
  };
  roundButton("SettingsButton", "BtnSetting", -320, "gear", "Settings");
  // The star wiggles now and then asks for a rating without a popup.
  roundButton("RateButton", "RateUs", 0, "star", "Rate us")->gameObject().addComponent<ButtonEffect>();
  roundButton("PrivacyButton", "BtnPrivacyPolicy", 320, "book", "Privacy");

  // The goals across both modes: their button under Play, their page.
  menu->pages = buildMenuGoals(w, c, click);

  // Settings popup: the sound switch, and beside it the player's other settings.
  constexpr float kSoundRow = 230;
  ef::GameObject* settings =
      ui::popup(c, "settingPopup", 1000, kSoundRow + kSettingsRow * float(kSettingsRows + 1) + 10, "Settings");
  ef::GameObject& sBody = settings->transform().find("Body")->gameObject();
  ef::Text* soundCaption = ui::label(sBody, "SoundRowLabel", "Sound", {-270, -kSoundRow, 380, 120, 0.5f, 1.0f}, 46,
                                     Palette::ink, true, ef::TextAlign::MiddleLeft);
  soundCaption->wrap = false;
  ui::panel(sBody, "SoundBack", {330, -kSoundRow, 160, 160, 0.5f, 1.0f}, Palette::ember, "circle")->takesPresses =
      false;
  // The switch shows the sound as it is when the menu opens (the menu itself only sets the "on"
  // picture), and says it in words beside it.
  ef::Image* soundImg = ui::panel(sBody, "soundButton", {330, -kSoundRow, 140, 140, 0.5f, 1.0f}, Palette::cream,
                                  GameManager::Instance().sound ? "sound_on" : "sound_off");
  soundImg->gameObject().addComponent<ef::Button>()->bind(menu, "BtnSoundHandle");
  ef::Text* soundState =
      ui::label(sBody, "SoundLabel", "", {90, -kSoundRow, 280, 100, 0.5f, 1.0f}, 44, Palette::ink, true);
  soundState->wrap = false;
  soundState->gameObject().addComponent<SoundStateText>()->label = soundState;
  settingsRows(*settings, sBody, kSoundRow + kSettingsRow, click);
  ui::button(sBody, "CloseButton", menu, "BtnCross", "", {-80, -80, 140, 140, 1.0f, 1.0f}, Palette::brick, "", "close");
  slideIn(sBody, SlideType::FromTop);
  settings->setActive(false);

  // Consent popup: shown by the scene until it has been answered once; drawn under the policy
  // popup, so it appears once the policy is accepted.
  ef::GameObject* consent = ui::popup(c, "consent", 900, 900, "Ads that fit you");
  ef::GameObject& cBody = consent->transform().find("Body")->gameObject();
  bodyText(cBody, "We show a few ads to keep the forge burning. May we use your data to pick ads that suit you?", 80,
           780, 360);
  ui::button(cBody, "AgreeButton", menu, "BtnAgree", "", {-200, 130, 360, 150, 0.5f, 0.0f}, Palette::leaf, "Agree", "",
             50);
  ui::button(cBody, "NoThanksButton", menu, "BtnNothanks", "", {200, 130, 360, 150, 0.5f, 0.0f}, Palette::slate,
             "No thanks", "", 50);
  slideIn(cBody, SlideType::FromBottom);
  consent->setActive(w.service<ef::Settings>().getInt("ConsentSet") == 0);

  // Privacy-policy popup: opened at start-up until accepted.
  ef::GameObject* policy = ui::popup(c, "policy", 920, 1120, "Privacy Policy");
  ef::GameObject& pBody = policy->transform().find("Body")->gameObject();
  bodyText(pBody,
           "Emberforge keeps your progress on this device. Ads may use your data. Please read and accept the "
           "privacy policy to play.",
           150, 800, 420);
  ui::button(pBody, "LinkButton", menu, "BtnSiteLink", "", {0, -90, 600, 140}, Palette::slate, "Read the policy",
             "book", 44);
  ui::button(pBody, "AcceptButton", menu, "BtnAccept", "", {-210, 130, 360, 150, 0.5f, 0.0f}, Palette::leaf, "Accept");
  ui::button(pBody, "DeclineButton", menu, "BtnDecline", "", {210, 130, 360, 150, 0.5f, 0.0f}, Palette::brick,
             "Decline");
  slideIn(pBody, SlideType::FromBottom);
  policy->setActive(false);

  // Exit dialog, on top of everything (the back key opens it).
  ef::GameObject* dialog = ui::popup(c, "Dailog", 860, 640, "Leave the forge?");
  ef::GameObject& dBody = dialog->transform().find("Body")->gameObject();
  bodyText(dBody, "Your swords and coins are kept safe.", 30, 760, 200);
  ui::button(dBody, "YesButton", menu, "BtnYes", "", {-200, 120, 320, 150, 0.5f, 0.0f}, Palette::brick, "Yes");
  ui::button(dBody, "NoButton", menu, "BtnNo", "", {200, 120, 320, 150, 0.5f, 0.0f}, Palette::leaf, "No");
  slideIn(dBody, SlideType::FromBottom);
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
  ef::AudioSource* click = soundObject(w, game::sound::Click, game::sounds::click(), 0.8f);
  auto* sel = w.createObject("ModeSelection")->addComponent<ModeSelection>();

  ef::Canvas* canvas = screenCanvas(w);
  ef::GameObject& c = canvas->gameObject();
  ui::label(c, "Title", "Choose your path", {0, -290, 1000, 150, 0.5f, 1.0f}, 96, Palette::cream, true);
  breathe(ui::button(c, "BackButton", sel, "BtnBack", "", {110, -110, 150, 150, 0.0f, 1.0f}, Palette::slate, "",
                     "arrow_left"));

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
    ui::button(p->gameObject(), "GoButton", sel, op, "", {0, -190, 520, 160}, Palette::ember, "Start", "play", 64)
        ->gameObject()
        .addComponent<ScaleBtnEffect>();
    slideIn(p->gameObject(), SlideType::FromBottom);
    return &p->gameObject();
  };
  ef::GameObject* forge = detail("forge", "Forge mode",
                                 "Break stones, melt the minerals, cast a blade and hammer it straight. Sell it from "
                                 "your rack for coins.",
                                 "BtnForge");
  ef::GameObject* train =
      detail("train", "Training mode", "Run ten obstacle courses past pendulums, mud and turrets.", "BtnTrain");

  // The hint first: the loading panel covers it when it comes.
  passingHint(c, "ModeHint", "Pick a path, then press Start", 130, 3.5f);
  ef::GameObject* fillObj = nullptr;
  ef::GameObject* loading = ui::loadingPanel(c, "loadingMenu", &fillObj, kForgeTip);
  auto* tip = loading->addComponent<TipForTheCard>();
  tip->forgeCard = forge;
  tip->forgeTip = kForgeTip;
  tip->trainingTip = kTrainingTip;
  if (ef::Transform* t = loading->transform().find("Tip")) tip->tip = t->gameObject().getComponent<ef::Text>();
  slideIn(*loading, SlideType::FromRight);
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
  ef::AudioSource* click = soundObject(w, game::sound::Click, game::sounds::click(), 0.8f);
  auto* sel = w.createObject("LevelSelection")->addComponent<LevelSelection>();

  ef::Canvas* canvas = screenCanvas(w);
  ef::GameObject& c = canvas->gameObject();
  ui::label(c, "Title", "Training courses", {0, -260, 1000, 130, 0.5f, 1.0f}, 84, Palette::cream, true);
  breathe(ui::button(c, "BackButton", sel, "BtnBack", "", {110, -110, 150, 150, 0.0f, 1.0f}, Palette::slate, "",
                     "arrow_left"));

  // The stars earned on all ten courses, top right.
  ef::Image* totalBack =
      ui::panel(c, "StarsTotalBack", {-170, -110, 280, 120, 1.0f, 1.0f}, Color{0.1f, 0.07f, 0.05f, 0.6f}, "rounded");
  totalBack->takesPresses = false;
  ui::panel(totalBack->gameObject(), "StarIcon", {-80, 0, 86, 86}, Palette::gold, "star")->takesPresses = false;
  ef::Text* total = ui::label(totalBack->gameObject(), "StarsTotal", "0/30", {40, 0, 170, 90}, 50, Palette::cream, true,
                              ef::TextAlign::MiddleLeft);
  total->gameObject().addComponent<StarsTotal>()->label = total;

  std::vector<ef::Ref<ef::GameObject>> locks, outlines;
  for (int level = 1; level <= 10; ++level) {
    int col = (level - 1) % 2, row = (level - 1) / 2;
    float x = col == 0 ? -230.0f : 230.0f;
    float y = kGridTop - float(row) * kGridRow;
    std::string n = std::to_string(level);
    ef::Image* outline = ui::panel(c, "LevelOutline" + n, {x, y, 420, 176}, Palette::gold, "rounded");
    outline->takesPresses = false;
    ef::Button* b =
        ui::button(c, "LevelButton" + n, sel, "BtnLevel", n, {x, y, 380, 156}, Palette::woodDark, "Level " + n);
    ef::Image* lock = ui::panel(b->gameObject(), "Lock" + n, {150, 46, 90, 90}, Palette::gold, "lock");
    lock->takesPresses = false;
    outline->gameObject().setActive(false);
    locks.emplace_back(&lock->gameObject());
    outlines.emplace_back(&outline->gameObject());
    // The course's stars under its button.
    ef::Image* starsBack =
        ui::panel(c, "LevelStars" + n, {x, y - 110, 196, 46}, Color{0.1f, 0.07f, 0.05f, 0.6f}, "bar");
    starsBack->takesPresses = false;
    ef::GameObject& starsRow = starsBack->gameObject();
    auto* stars = starsRow.addComponent<LevelStars>();
    stars->level = level;
    for (int i = 0; i < 3; ++i) {
      ef::Image* star =
          ui::panel(starsRow, "Star" + std::to_string(i + 1), {float(i - 1) * 56, 0, 40, 40}, LevelStars::kDim, "star");
      star->takesPresses = false;
      stars->stars.emplace_back(star);
    }
  }
  // Above the hint, which is above the simulated banner (110 high at the foot of the screen).
  ui::button(c, "StartButton", sel, "BtnStart", "", {0, 305, 560, 170, 0.5f, 0.0f}, Palette::ember, "Start", "play", 68)
      ->gameObject()
      .addComponent<ScaleBtnEffect>();
  nextCourseArrow(w);

  passingHint(c, "CourseHint", "Win a course to open the next one", 160, 3.5f);
  ef::GameObject* fillObj = nullptr;
  ef::GameObject* loading = ui::loadingPanel(c, "loading", &fillObj, kTrainingTip);
  slideIn(*loading, SlideType::FromRight);
  loading->setActive(false);

  sel->locks = locks;
  sel->outlines = outlines;
  sel->loading = loading;
  sel->filling = fillObj;
  sel->click = click;
}

}  // namespace scenes
