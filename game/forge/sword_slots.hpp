#pragma once
// Sword slots: one small file per rack place (24 of them) in the data folder, each holding one
// sword record, full or empty.
//
//   SaveData::SaveSword(sword, num)     writes a record built from sword; false on failure (logged)
//   SaveData::LoadSword(num)            the record, or nullopt (logged unless another type)
//   SaveData::peekSword(num)            the record, or nullopt; logs nothing
//   SaveData::makeWritable(num)         true when slot num can take a new record: missing, a
//                                       record, or an unreadable file now kept aside
//   SaveData::removeStaleTemps()        deletes what killed writes left; the count
//   SaveData::slotPath(num)             data folder + "/sword.dat" + num ("" without a folder)
//
// Writes go to a temporary file of their own, synced, renamed over the slot file, folder
// synced: a crash leaves the old or the new record, never half of one. A slot file that holds
// no readable record is moved aside to "sword.datN.corrupt" (".corrupt.2" ... when taken) before
// a new record replaces it; one that cannot be moved aside is never overwritten. A record the
// reader would refuse (a grade too long, text that is not UTF-8) is never written.

#include <optional>
#include <string>

#include "game/forge/sword_record.hpp"

class Sword;

// The note of a sale under way, beside the slot files (see sword_sale.hpp).
inline constexpr const char* kSaleFileName = "sale.pending";

class SaveData {
 public:
  static bool SaveSword(const Sword& sword, int num);
  [[nodiscard]] static std::optional<SwordData> LoadSword(int num);
  [[nodiscard]] static std::optional<SwordData> peekSword(int num);
  [[nodiscard]] static bool makeWritable(int num);
  static int removeStaleTemps();
  [[nodiscard]] static std::string slotPath(int num);
};
