#pragma once
// The sword record and its stream: what one slot file holds, byte for byte.
//
//   SwordData                            the stored record; member names as they stand in the file
//   sword_record::encode(data, library)  the record stream
//   sword_record::decode(bytes, n, out)  Ok, or why not; out is written only on Ok
//   decodeSwordRecord(bytes, n, out)     true only for one whole SwordData record, nothing after

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
