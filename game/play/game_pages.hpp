#pragma once
// GamePages: the pages of the sword collection, the goals and the smithy's upgrades, each a
// panel over a dim layer opened by its button. Opening one closes the others and the level's
// own panels (help, inventory, shop); BtnClosePage closes them all. A scene gives the pages it
// has (the main menu only the goals).
//
//   BtnCollection() / BtnGoals() / BtnUpgrades() / BtnClosePage()
//   closeOpen()   the back key's share: closes the open page, false when none was open

#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/core_fwd.hpp"
#include "engine/core/object.hpp"

class GamePages : public ef::Component {
 public:
  ef::Ref<ef::GameObject> collection, goals, upgrades;
  ef::Ref<ef::AudioSource> click;

  void BtnCollection();
  void BtnGoals();
  void BtnUpgrades();
  void BtnClosePage();
  bool closeOpen();

  const ef::OperationTable* operations() const override;
  const ef::FieldTable* fields() const override;

 private:
  void open(const ef::Ref<ef::GameObject>& page, const char* what);
};
