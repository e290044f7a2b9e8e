#pragma once
// The forge controller and the sword rack.
//
// ForgeHandler (one per forge scene): creates the 24 empty slot files on the very first start;
// StartForge searches slots 1..24 for the first free one and starts a run there (or shows the
// limit popup); StopForge counts the sword, stores it in that slot and reloads the scene; it
// runs the description popup of a rack sword and sells the sword shown there.
// PopulateSwords (on the rack): 0.5 s after waking, puts a clone of the mould's template at the
// rack place of every stored sword, named "RackSword" + slot number.
// SwordDescription (on every rack template): grows the clone in with a bounce and opens the
// description popup when the sword is pressed.
//
//   ForgeHandler::Static->StartForge() / StopForge() / ClosePopup() / SellSword()
//   PopulateSwords::Populate()           fills the rack now (normally 0.5 s after waking)
//   SwordDescription::swordName(dye)     "Jian", "Excalibur", "Long Sword", "Claymore",
//                                        "Short Sword"; null for any other mould number

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/singleton.hpp"
#include "engine/ui/graphic.hpp"

class ForgeHandler : public ef::Singleton<ForgeHandler> {
 public:
  ef::Ref<ef::GameObject> forge;
  ef::Ref<ef::GameObject> forgeButton;
  ef::Ref<ef::GameObject> joystick;
  ef::Ref<ef::GameObject> swordSpecification;
  ef::Ref<ef::GameObject> currentSword;
  ef::Ref<ef::GameObject> limitPopup;
  ef::Ref<ef::Text> nameText;
  ef::Ref<ef::Text> rankText;
  ef::Ref<ef::Text> priceText;
  int32_t swordSellPrice = 0;

  void start() override;

  void StartForge();
  void StopForge();
  void ClosePopup();
  void SellSword();
  const ef::FieldTable* fields() const override;

  const ef::OperationTable* operations() const override;
};

class PopulateSwords : public ef::Component {
 public:
  std::vector<ef::Prefab> swords;                 // rack templates, one per mould (index dye - 1)
  std::vector<ef::Ref<ef::GameObject>> postions;  // rack places, one per slot (index slot - 1)

  void wake() override;
  void Populate();

  const ef::OperationTable* operations() const override;
};

class SwordDescription : public ef::Component {
 public:
  int32_t id = 0;
  int32_t dyeNumber = 0;
  int32_t swordNumber = 0;
  std::string swordType;
  int32_t swordPrice = 0;

  [[nodiscard]] static const char* swordName(int dyeNumber);

  void start() override;
  void onPointerDown() override;
  void ClosePopup();

  const ef::FieldTable* fields() const override;
  const ef::OperationTable* operations() const override;
};
