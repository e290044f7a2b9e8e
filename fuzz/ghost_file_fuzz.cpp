// The ghost decoder: any bytes in a ghostN.dat file. A ghost it accepts must encode back to the
// very same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/training/ghost_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The level the file claims (byte 5) is the one asked for, so the rest of it is read too.
  int level = size > 5 ? data[5] : 1;
  GhostRun g;
  if (ghost_file::decode(bytes, level, g) != ghost_file::Status::Ok) return 0;
  if (ghost_file::encode(g) != bytes) std::abort();
  return 0;
}
