#pragma once
// Labels of the menus that follow the game's state.
//
// SoundStateText: label; says "Sound on" or "Sound off" under the sound switch, whichever holds
//   (the game state record's `sound`), every frame.
// TipForTheCard: forgeCard, tip, forgeTip, trainingTip; mode selection loads either mode behind
//   one panel, so as the panel shows its tip follows the card whose Start was pressed (the forge
//   card when it is switched on, else training).

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace ef {
class GameObject;
class Text;
}  // namespace ef

class SoundStateText : public ef::Component {
 public:
  ef::Ref<ef::Text> label;

  void update() override;
};

class TipForTheCard : public ef::Component {
 public:
  ef::Ref<ef::GameObject> forgeCard;
  ef::Ref<ef::Text> tip;
  std::string forgeTip, trainingTip;

  void onEnable() override;
};
