#pragma once
// SettingsPanel: the player's settings, in the main menu's settings popup (beside the sound
// switch) and behind the pause panel's Settings button. Each control stores its key at once
// (_PlayerPrefs), so it holds for the rest of the game and after a restart; the panel shows
// the stored values every frame, whoever wrote them.
//
//   BtnMusicVolume(percent), BtnEffectsVolume(percent)   the two sliders (0 to 100)
//   BtnVibration, BtnLeftHanded, BtnReducedMotion, BtnGradeMarks, BtnGhost   switch one on / off
//   BtnTextScale(percent)                                 100, 125 or 150
//   BtnSettings / BtnSettingsClose                        show / hide `panel` (the pause's popup;
//                                                         the main menu's opens with its own)
//
//   fields: panel, click, musicSlider, effectsSlider, musicValue, effectsValue, the switches'
//   buttons (vibration, leftHanded, reducedMotion, gradeMarks, ghost: a caption "Text" says On or
//   Off), textScales (the three size buttons, 100 / 125 / 150)

#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/core_fwd.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/slider.hpp"

class SettingsPanel : public ef::Component {
 public:
  static constexpr int kTextScales[3] = {100, 125, 150};

  ef::Ref<ef::GameObject> panel;
  ef::Ref<ef::AudioSource> click;
  ef::Ref<ef::Slider> musicSlider, effectsSlider;
  ef::Ref<ef::Text> musicValue, effectsValue;
  ef::Ref<ef::Button> vibration, leftHanded, reducedMotion, gradeMarks, ghost;
  std::vector<ef::Ref<ef::Button>> textScales;

  void start() override;
  void update() override;

  void BtnMusicVolume(int percent);
  void BtnEffectsVolume(int percent);
  void BtnVibration();
  void BtnLeftHanded();
  void BtnReducedMotion();
  void BtnGradeMarks();
  void BtnGhost();
  void BtnTextScale(int percent);
  void BtnSettings();
  void BtnSettingsClose();

  const ef::OperationTable* operations() const override;
  const ef::FieldTable* fields() const override;

 private:
  void playClick();
  void show();

  int shownMusic_ = -1, shownEffects_ = -1;  // the stored volumes the sliders show
};
