#pragma once
// Sword: the forge scene's component that stores and reads the sword slots.
//
//   Sword::Static->Save(num)            the sword just forged into slot num: mould ("Dye"), count
//                                       ("Swords"), grade and price (state record); false when
//                                       nothing could be stored
//   Sword::Static->Save(num, number)    the same with the given sword number (the count the
//                                       forge controller stores once the slot is written)
//   Sword::Static->SaveDummyData(num)   an empty record into slot num
//   Sword::Static->Load(num)            slot num into the state record's six dummy* fields; false
//                                       (fields untouched) when the slot has no readable record
//
// When the store wakes (before the rack and the forge controller look at the slots) it tidies
// up after a run that was killed: temporary files go, a sale left half done is finished
// (sword_sale.hpp), a slot file copied over another (the same sword number twice) is set aside
// as "sword.datN.copy" and its slot emptied, and "Swords" catches up with the highest sword
// number stored.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/singleton.hpp"
#include "game/forge/sword_record.hpp"
#include "game/forge/sword_slots.hpp"

class Sword : public ef::Singleton<Sword> {
 public:
  int32_t id = 0;
  bool swordBool = false;
  int32_t swordDye = 0;
  int32_t swordNumber = 0;
  std::optional<std::string> swordType;
  int32_t swordPrice = 0;

  void wake() override;

  bool Save(int num);
  bool Save(int num, int32_t number);
  bool SaveDummyData(int num);
  bool Load(int num);
  // Counts a sword a slot holds that the count does not (what Sword::wake does; again when the
  // smithy opened with a slot or the stored count it could not read).
  void countUncounted();
  const ef::FieldTable* fields() const override;

  const ef::OperationTable* operations() const override;

 private:
  void setAsideCopies(std::array<SlotRead, sword_record::kSlotCount + 1>& read);
  void countUncounted(const std::array<SlotRead, sword_record::kSlotCount + 1>& read, int32_t floor);
};
