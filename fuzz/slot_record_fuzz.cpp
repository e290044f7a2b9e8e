// The slot decoder: any bytes in a sword.datN file. A record it accepts must encode and decode
// back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/forge/sword_record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SwordData d;
  if (sword_record::decode(data, size, d) != sword_record::DecodeStatus::Ok) return 0;
  std::vector<uint8_t> again = sword_record::encode(d);
  SwordData back;
  if (sword_record::decode(again.data(), again.size(), back) != sword_record::DecodeStatus::Ok || !(back == d))
    std::abort();
  return 0;
}
