#pragma once
// Hand-written bytes of the sword records the tests compare against.
#include <cstring>

#include "tests/game/forge/forge_scene_fixture.hpp"

namespace sword_tests {

// Bytes from hex pairs (spaces ignored) and plain text pieces.
class Golden {
 public:
  Golden& hex(const char* s) {
    auto nib = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    for (; *s; ++s) {
      if (*s == ' ') continue;
      bytes.push_back(uint8_t(nib(s[0]) * 16 + nib(s[1])));
      ++s;
    }
    return *this;
  }
  Golden& text(const char* s) {
    bytes.insert(bytes.end(), s, s + std::strlen(s));
    return *this;
  }
  Bytes bytes;
};

inline constexpr const char* kLibrary = "Emberforge, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// Everything before the member values: header, library, class record.
inline Golden prologue() {
  Golden g;
  g.hex("00 01000000 FFFFFFFF 01000000 00000000");
  g.hex("0C 02000000 41").text(kLibrary);
  g.hex("05 01000000 09").text("SwordData").hex("06000000");
  g.hex("02").text("id").hex("09").text("swordbool").hex("08").text("swordDye");
  g.hex("0B").text("swordNumber").hex("09").text("swordType").hex("0A").text("swordPrice");
  g.hex("00 00 00 00 01 00").hex("08 01 08 08 08").hex("02000000");
  return g;
}

inline Bytes goldenEmpty() { return prologue().hex("00000000 00 00000000 00000000 0A 00000000 0B").bytes; }

// Slot 5, a "Rare" sword of price 60 cast in mould 3, the 12th sword made.
inline Bytes goldenRare() {
  return prologue().hex("05000000 01 03000000 0C000000 06 03000000 04").text("Rare").hex("3C000000 0B").bytes;
}

}  // namespace sword_tests
