/*
 * Lays out the settings as rows down a popup's body and binds their controls to one SettingsPanel,
 * which also keeps pointers to them. settingsRows makes that component and walks down the body one
 * row at a time, with small helpers for sliders and switches; settingsPopup makes a popup of the
 * right height, has settingsRows fill it and adds the close button. The helpers bind operations by
 * name, so those names must match what SettingsPanel answers to.
 */
#include "scenes/settings_panel.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "game/screens/settings_panel.hpp"
#include "scenes/kit.hpp"

namespace scenes {

namespace {

using ui::Box;

ef::Text* rowLabel(ef::GameObject& body, const std::string& name, const std::string& text, float y) {
  ef::Text* t =
      ui::label(body, name, text, {-270, y, 380, 120, 0.5f, 1.0f}, 46, Palette::ink, true, ef::TextAlign::MiddleLeft);
  t->wrap = false;
  return t;
}

// A slider from 0 to 100 % in steps of 10, with its value beside it.
ef::Slider* volumeRow(ef::GameObject& body, SettingsPanel& panel, const std::string& name, const std::string& caption,
                      const char* op, float y, ef::Ref<ef::Text>& value) {
  rowLabel(body, name + "Label", caption, y);
  ef::RectTransform* rt = ui::element(body, name + "Slider", {95, y, 380, 140, 0.5f, 1.0f});
  ef::GameObject& s = rt->gameObject();
  // The track, fill and handle let presses through to the slider's own element, which is 140 tall
  // against the track's 30. Even centred on the track's right end at 285, the handle would reach
  // 323, clear of the value's box at 350.
  ui::panel(s, "Track", {0, 0, 380, 30}, Palette::woodDark, "bar")->takesPresses = false;
  ef::Image* fill = ui::panel(s, "Fill", {0, 0, 380, 30}, Palette::gold, "bar");
  fill->takesPresses = false;
  fill->type = ef::ImageType::Filled;
  fill->fillMethod = ef::FillMethod::Horizontal;
  ef::Image* handle = ui::panel(s, "Handle", {0, 0, 76, 76}, Palette::ember, "circle");
  handle->takesPresses = false;
  auto* slider = s.addComponent<ef::Slider>();
  slider->steps = 10;
  slider->fill = fill;
  slider->handle = handle->getComponent<ef::RectTransform>();
  slider->bind(&panel, op);
  // Written through the reference, so the panel's own field is set while the slider is the return
  // value.
  value = ui::label(body, name + "Value", "100%", {412, y, 124, 120, 0.5f, 1.0f}, 40, Palette::ink, true,
                    ef::TextAlign::MiddleRight);
  value->wrap = false;
  return slider;
}

ef::Button* switchRow(ef::GameObject& body, SettingsPanel& panel, const std::string& name, const std::string& caption,
                      const char* op, float y) {
  rowLabel(body, name + "Label", caption, y);
  return ui::button(body, name + "Button", &panel, op, "", {330, y, 240, 140, 0.5f, 1.0f}, Palette::slate, "Off", "",
                    50);
}

}  // namespace

SettingsPanel* settingsRows(ef::GameObject& host, ef::GameObject& body, float top, ef::AudioSource* click) {
  auto* panel = host.addComponent<SettingsPanel>();
  panel->click = click;
  // `top` is a distance downwards, while y grows upwards from the body's top edge. The rows built
  // below must number kSettingsRows, because settingsPopup takes its height from that constant.
  float y = -top;
  panel->musicSlider = volumeRow(body, *panel, "Music", "Music", "BtnMusicVolume", y, panel->musicValue);
  y -= kSettingsRow;
  panel->effectsSlider = volumeRow(body, *panel, "Effects", "Effects", "BtnEffectsVolume", y, panel->effectsValue);
  y -= kSettingsRow;
  panel->vibration = switchRow(body, *panel, "Vibration", "Vibration", "BtnVibration", y);
  y -= kSettingsRow;
  panel->leftHanded = switchRow(body, *panel, "LeftHanded", "Left-handed", "BtnLeftHanded", y);
  y -= kSettingsRow;
  panel->reducedMotion = switchRow(body, *panel, "ReducedMotion", "Less motion", "BtnReducedMotion", y);
  y -= kSettingsRow;
  panel->gradeMarks = switchRow(body, *panel, "GradeMarks", "Grade marks", "BtnGradeMarks", y);
  y -= kSettingsRow;
  rowLabel(body, "TextScaleLabel", "Text size", y);
  // Three buttons 135 wide and 145 apart, centred at 40, 185 and 330. They are stored in the order
  // of kTextScales, and each sends its percentage as the argument.
  for (int i = 0; i < 3; ++i) {
    int pct = SettingsPanel::kTextScales[i];
    panel->textScales.emplace_back(ui::button(body, "TextScale" + std::to_string(pct), panel, "BtnTextScale",
                                              std::to_string(pct), {40 + float(i) * 145, y, 135, 140, 0.5f, 1.0f},
                                              Palette::slate, std::to_string(pct) + "%", "", 36));
  }
  y -= kSettingsRow;
  panel->ghost = switchRow(body, *panel, "Ghost", "Training ghost", "BtnGhost", y);
  return panel;
}

SettingsPanel* settingsPopup(ef::GameObject& canvas, ef::AudioSource* click) {
  constexpr float kTop = 230;
  // With eight rows this is 230 + 8 * 150 + 10 = 1440. The last row is centred at 230 + 7 * 150 =
  // 1280 and its button ends at 1350, which leaves 90 below it.
  float height = kTop + kSettingsRow * float(kSettingsRows) + 10;
  ef::GameObject* popup = ui::popup(canvas, "SettingsPanel", 1000, height, "Settings");
  ef::GameObject& b = popup->transform().find("Body")->gameObject();
  SettingsPanel* panel = settingsRows(*popup, b, kTop, click);
  ui::button(b, "CloseButton", panel, "BtnSettingsClose", "", {-80, -80, 140, 140, 1.0f, 1.0f}, Palette::brick, "",
             "close");
  // The component sits on the very popup it is given to show and hide.
  panel->panel = popup;
  popup->setActive(false);
  return panel;
}

}  // namespace scenes
