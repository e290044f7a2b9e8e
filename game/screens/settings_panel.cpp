/*
 * Paints the stored settings on the panel's controls and stores what the player's presses choose.
 * show() reads the values from _PlayerPrefs and paints them; it runs at the start, on each update
 * and after a press has changed a value. A press handler therefore goes through the store: it
 * writes, then show() reads back what was kept, such as a volume after clamping. The panel itself
 * remembers just the two volumes it last painted.
 */
#include "game/screens/settings_panel.hpp"

#include <cstdlib>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "game/fx/palette.hpp"
#include "game/state/game_manager.hpp"
#include "game/state/player_prefs.hpp"

namespace {

using game::Palette;

// A switch shows its state in words and in colour.
void showSwitch(const ef::Ref<ef::Button>& b, bool on) {
  // A switch with no button linked is passed over. A button lacking an image or a child named
  // "Text" still gets the half it has.
  if (!b) return;
  if (auto* img = b->getComponent<ef::Image>()) img->color = on ? Palette::leaf : Palette::slate;
  if (ef::Transform* t = b->transform().find("Text"))
    if (auto* txt = t->gameObject().getComponent<ef::Text>()) txt->text = on ? "On" : "Off";
}

// A slider follows the stored value when that changes (a finger on the slider changes both).
void showPercent(const ef::Ref<ef::Slider>& slider, const ef::Ref<ef::Text>& label, int percent, int& shown) {
  // This runs every frame, so an unchanged value stops here. The remembered value starts at -1,
  // which a volume clamped to 0..100 can't equal, so the first call writes the label even for a
  // volume of 0.
  if (percent == shown) return;
  // Recorded before the slider moves: should setValue lead back into show(), the inner call finds
  // the value already shown and stops at the check above.
  shown = percent;
  // The slider is left alone when it already stands at this percent, as after a drag that stored
  // it. It is set as a fraction: 45 becomes 0.45.
  if (ef::Slider* s = slider.get(); s && s->percent() != percent) s->setValue(float(percent) / 100.0f);
  if (label) label->text = std::to_string(percent) + "%";
}

}  // namespace

void SettingsPanel::start() { show(); }

// Polling is what brings in a value written elsewhere; nothing notifies this panel.
void SettingsPanel::update() { show(); }

void SettingsPanel::show() {
  showPercent(musicSlider, musicValue, _PlayerPrefs::GetMusicVolume(), shownMusic_);
  showPercent(effectsSlider, effectsValue, _PlayerPrefs::GetEffectsVolume(), shownEffects_);
  // Nonzero counts as on. Unlike the volumes, the switches are painted again on each call.
  showSwitch(vibration, _PlayerPrefs::GetVibration() != 0);
  showSwitch(leftHanded, _PlayerPrefs::GetLeftHanded() != 0);
  showSwitch(reducedMotion, _PlayerPrefs::GetReducedMotion() != 0);
  showSwitch(gradeMarks, _PlayerPrefs::GetGradeMarks() != 0);
  showSwitch(ghost, _PlayerPrefs::GetGhostOn() != 0);
  // The size in use stands out; a stored size between two shows the nearer one.
  int scale = _PlayerPrefs::GetTextScale(), nearest = 0;
  // For a stored 140 the distances are 40, 15 and 10, so nearest moves from 0 to 1 to 2 and the
  // 150 button lights up.
  for (int i = 1; i < 3; ++i)
    if (std::abs(kTextScales[i] - scale) < std::abs(kTextScales[nearest] - scale)) nearest = i;
  // Button i stands for kTextScales[i], so the order of the list matters. A shorter list works,
  // and buttons past the third are ignored.
  for (size_t i = 0; i < textScales.size() && i < 3; ++i)
    if (textScales[i])
      if (auto* img = textScales[i]->getComponent<ef::Image>())
        img->color = int(i) == nearest ? Palette::ember : Palette::slate;
}

void SettingsPanel::playClick() {
  if (click) click->play();
}

// A percent out of range is clamped by the setter: 130 is stored, and read back, as 100.
void SettingsPanel::BtnMusicVolume(int percent) {
  _PlayerPrefs::SetMusicVolume(percent);
  show();
}

void SettingsPanel::BtnEffectsVolume(int percent) {
  _PlayerPrefs::SetEffectsVolume(percent);
  show();
  // The click at the new volume: the player hears what they chose.
  playClick();
}

// Flips the stored value, not what the button shows. With no key stored vibration reads 1, so the
// first press stores 0.
void SettingsPanel::BtnVibration() {
  playClick();
  _PlayerPrefs::SetVibration(_PlayerPrefs::GetVibration() != 0 ? 0 : 1);
  show();
}

// Here an absent key reads 0, so the first press stores 1. Reduced motion and grade marks behave
// the same way.
void SettingsPanel::BtnLeftHanded() {
  playClick();
  _PlayerPrefs::SetLeftHanded(_PlayerPrefs::GetLeftHanded() != 0 ? 0 : 1);
  show();
}

void SettingsPanel::BtnReducedMotion() {
  playClick();
  _PlayerPrefs::SetReducedMotion(_PlayerPrefs::GetReducedMotion() != 0 ? 0 : 1);
  show();
}

void SettingsPanel::BtnGradeMarks() {
  playClick();
  _PlayerPrefs::SetGradeMarks(_PlayerPrefs::GetGradeMarks() != 0 ? 0 : 1);
  show();
}

// Like vibration, the ghost reads as on while its key is absent, so the first press switches it
// off.
void SettingsPanel::BtnGhost() {
  playClick();
  _PlayerPrefs::SetGhostOn(_PlayerPrefs::GetGhostOn() != 0 ? 0 : 1);
  show();
}

void SettingsPanel::BtnTextScale(int percent) {
  playClick();
  // Only an exact size is stored. The setter alone would accept 110, since it merely clamps to
  // 100..150; here 110 leaves the stored size as it was.
  for (int s : kTextScales)
    if (s == percent) _PlayerPrefs::SetTextScale(percent);
  show();
}

void SettingsPanel::BtnSettings() {
  playClick();
  if (panel) panel->setActive(true);
}

void SettingsPanel::BtnSettingsClose() {
  playClick();
  // The pointer leaves the panel as it goes: presses reach the world again.
  GameManager::Instance().isOverPopup = false;
  if (panel) panel->setActive(false);
}

const ef::OperationTable* SettingsPanel::operations() const {
  // Built on the first call and shared by all panels: it holds member pointers, not objects.
  // Callers know the handlers by these strings, so changing one breaks whoever uses the old name.
  static const ef::OperationTable table = ef::OperationTable::of<SettingsPanel>()
                                              .add("BtnMusicVolume", &SettingsPanel::BtnMusicVolume)
                                              .add("BtnEffectsVolume", &SettingsPanel::BtnEffectsVolume)
                                              .add("BtnVibration", &SettingsPanel::BtnVibration)
                                              .add("BtnLeftHanded", &SettingsPanel::BtnLeftHanded)
                                              .add("BtnReducedMotion", &SettingsPanel::BtnReducedMotion)
                                              .add("BtnGradeMarks", &SettingsPanel::BtnGradeMarks)
                                              .add("BtnGhost", &SettingsPanel::BtnGhost)
                                              .add("BtnTextScale", &SettingsPanel::BtnTextScale)
                                              .add("BtnSettings", &SettingsPanel::BtnSettings)
                                              .add("BtnSettingsClose", &SettingsPanel::BtnSettingsClose);
  return &table;
}

const ef::FieldTable* SettingsPanel::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<SettingsPanel>()
                                          .add("panel", &SettingsPanel::panel)
                                          .add("click", &SettingsPanel::click)
                                          .add("musicSlider", &SettingsPanel::musicSlider)
                                          .add("effectsSlider", &SettingsPanel::effectsSlider)
                                          .add("musicValue", &SettingsPanel::musicValue)
                                          .add("effectsValue", &SettingsPanel::effectsValue)
                                          .add("vibration", &SettingsPanel::vibration)
                                          .add("leftHanded", &SettingsPanel::leftHanded)
                                          .add("reducedMotion", &SettingsPanel::reducedMotion)
                                          .add("gradeMarks", &SettingsPanel::gradeMarks)
                                          .add("ghost", &SettingsPanel::ghost);
  return &table;
}
