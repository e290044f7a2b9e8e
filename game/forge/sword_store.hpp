#pragma once
// Sword slots: one small file per rack place (24 of them) holding one sword record, full or
// empty, and the scene component that stores and reads them.
//
//   Sword::Static->Save(num)            the sword just forged into slot num: mould ("Dye"), count
//                                       ("Swords"), grade and price (state record); false when
//                                       nothing could be stored
//   Sword::Static->SaveDummyData(num)   an empty record into slot num
//   Sword::Static->Load(num)            slot num into the state record's six dummy* fields; false
//                                       (fields untouched) when the slot has no readable record
//
//   SaveData::SaveSword(sword, num)     writes a record built from sword; false on failure (logged)
//   SaveData::LoadSword(num)            the record, or nullopt (logged unless another type)
//   SaveData::slotPath(num)             data folder + "/sword.dat" + num ("" without a folder)
//
//   sword_record::encode(data, library) the record stream, byte for byte
//   sword_record::decode(bytes, n, out) Ok, or why not; out is written only on Ok
//   decodeSwordRecord(bytes, n, out)    true only for one whole SwordData record, nothing after
//
// Writes go to "sword.datN.tmp", synced, renamed over the slot file, folder synced: a crash
// leaves the old or the new record, never half of one. A slot file that holds no readable
// record is moved aside to "sword.datN.corrupt" before a new record replaces it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/singleton.hpp"

class Sword;

// The stored record; member names as they stand in the file.
struct SwordData {
  int32_t id = 0;
  bool swordbool = false;
  int32_t swordDye = 0;
  int32_t swordNumber = 0;
  std::optional<std::string> swordType;
  int32_t swordPrice = 0;

  SwordData() = default;
  explicit SwordData(const Sword& sword);
  friend bool operator==(const SwordData&, const SwordData&) = default;
};

namespace game {
// Identity of the code library that declares the record type, as written into every slot file.
[[nodiscard]] const char* libraryName();
}  // namespace game

namespace sword_record {

inline constexpr int kSlotCount = 24;
// No record this game writes comes near this; anything longer is not a slot file.
inline constexpr size_t kMaxBytes = 64 * 1024;

enum class DecodeStatus {
  Ok,
  OtherType,      // an intact stream whose object is not a SwordData
  Truncated,      // ends before the record does
  Malformed,      // a wrong record type, length, count, member or value
  TrailingBytes,  // bytes after the end of the record
};
[[nodiscard]] const char* describe(DecodeStatus s);

[[nodiscard]] std::vector<uint8_t> encode(const SwordData& data, std::string_view library = game::libraryName());
[[nodiscard]] DecodeStatus decode(const uint8_t* bytes, size_t size, SwordData& out);

}  // namespace sword_record

[[nodiscard]] bool decodeSwordRecord(const uint8_t* bytes, size_t size, SwordData& out);

class SaveData {
 public:
  static bool SaveSword(const Sword& sword, int num);
  [[nodiscard]] static std::optional<SwordData> LoadSword(int num);
  [[nodiscard]] static std::string slotPath(int num);
};

class Sword : public ef::Singleton<Sword> {
 public:
  int32_t id = 0;
  bool swordBool = false;
  int32_t swordDye = 0;
  int32_t swordNumber = 0;
  std::optional<std::string> swordType;
  int32_t swordPrice = 0;

  bool Save(int num);
  bool SaveDummyData(int num);
  bool Load(int num);

  const ef::OperationTable* operations() const override;
};
