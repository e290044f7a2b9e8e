/*
 * Writes label texts from the current state: the sound label on every update, the tip only when
 * its component is enabled.
 */
#include "game/screens/menu_labels.hpp"

#include "engine/core/game_object.hpp"
#include "engine/ui/graphic.hpp"
#include "game/state/game_manager.hpp"

void SoundStateText::update() {
  if (label) label->text = GameManager::Instance().sound ? "Sound on" : "Sound off";
}

void TipForTheCard::onEnable() {
  if (tip) tip->text = forgeCard && forgeCard->switchedOn() ? forgeTip : trainingTip;
}
