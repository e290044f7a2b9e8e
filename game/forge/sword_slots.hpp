#pragma once
// Sword slots: one small file per rack place (24 of them) in the data folder, each holding one
// sword record, full or empty.
//
//   SaveData::SaveSword(sword, num)     writes a record built from sword; false on failure (logged)
//   SaveData::LoadSword(num)            the record, or nullopt (logged unless another type)
//   SaveData::slotPath(num)             data folder + "/sword.dat" + num ("" without a folder)
//
// Writes go to "sword.datN.tmp", synced, renamed over the slot file, folder synced: a crash
// leaves the old or the new record, never half of one. A slot file that holds no readable
// record is moved aside to "sword.datN.corrupt" before a new record replaces it.

#include <optional>
#include <string>

#include "game/forge/sword_record.hpp"

class Sword;

class SaveData {
 public:
  static bool SaveSword(const Sword& sword, int num);
  [[nodiscard]] static std::optional<SwordData> LoadSword(int num);
  [[nodiscard]] static std::string slotPath(int num);
};
