// The sword record stream: golden bytes, round trips and a decoder that survives any input.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/core/random.hpp"
#include "game/forge/sword_store.hpp"
#include "tests/game/forge/forge_scene_fixture.hpp"
#include "tests/game/forge/golden.hpp"

using sword_record::DecodeStatus;
using sword_tests::Bytes;

namespace {

using sword_tests::Golden;
using sword_tests::goldenEmpty;
using sword_tests::goldenRare;
using sword_tests::kLibrary;
using sword_tests::prologue;

// Checks the sword record codec both ways: encoding against hand-written bytes, and decoding of
// whole, foreign, damaged and random streams. The tests decode through decodeExact, which gives
// the decoder a buffer of its own or, for empty input, a null pointer with size zero. The status
// tells why a stream was refused, and the target record must then be left as it was. In the random
// test, whatever decodes is encoded and decoded again to show that nothing is lost.
DecodeStatus decodeExact(const Bytes& b, SwordData& out) {
  // An exactly sized heap copy, so any read past the end is caught by the address sanitizer.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[b.size() ? b.size() : 1]);
  if (!b.empty()) std::memcpy(copy.get(), b.data(), b.size());
  return sword_record::decode(b.empty() ? nullptr : copy.get(), b.size(), out);
}

}  // namespace

TEST(SwordRecord, EncodesTheEmptyAndTheFullRecordByteForByte) {
  // The golden bytes spell the name's length by hand as 41 hex, which is 65; a changed name must
  // change that byte too.
  static_assert(std::char_traits<char>::length(kLibrary) == 0x41);
  EXPECT_EQ(goldenEmpty().size(), 196u);
  // Nine bytes more than the empty record: the single 0A in the grade's place becomes ten bytes,
  // the last four of them the letters Rare.
  EXPECT_EQ(goldenRare().size(), 205u);
  EXPECT_EQ(sword_record::encode(SwordData{}), goldenEmpty());
  EXPECT_EQ(sword_record::encode(sword_tests::fullRecord(5, 3, 12, "Rare", 60)), goldenRare());
}

TEST(SwordRecord, RoundTripsTheGoldenRecordsAndOddValues) {
  SwordData d;
  ASSERT_EQ(decodeExact(goldenEmpty(), d), DecodeStatus::Ok);
  EXPECT_EQ(d, SwordData{});
  EXPECT_FALSE(d.swordType.has_value()) << "an absent grade stays absent, not empty";
  ASSERT_EQ(decodeExact(goldenRare(), d), DecodeStatus::Ok);
  EXPECT_EQ(d, sword_tests::fullRecord(5, 3, 12, "Rare", 60));

  // Negative and extreme numbers, an empty grade, a grade long enough for a two-byte length.
  for (const SwordData& s : {sword_tests::fullRecord(-1, INT32_MAX, INT32_MIN, "", -60),
                             sword_tests::fullRecord(24, 5, 7, "Épée \xE2\x9A\x94", 0),
                             sword_tests::fullRecord(1, 1, 1, std::string(300, 'x').c_str(), 1)}) {
    SwordData back;
    ASSERT_EQ(decodeExact(sword_record::encode(s), back), DecodeStatus::Ok) << s.swordType.value();
    EXPECT_EQ(back, s);
  }
}

TEST(SwordRecord, AcceptsAnyLibraryNameAndObjectIds) {
  // Another library name, a root id of 7, library id 9 (referenced by the class), object ids 40/41.
  Bytes b = Golden{}
                .hex("00 07000000 FFFFFFFF 01000000 00000000")
                .hex("0C 09000000 0B")
                .text("OtherForge!")
                .hex("05 28000000 09")
                .text("SwordData")
                .hex("06000000")
                .hex("02")
                .text("id")
                .hex("09")
                .text("swordbool")
                .hex("08")
                .text("swordDye")
                .hex("0B")
                .text("swordNumber")
                .hex("09")
                .text("swordType")
                .hex("0A")
                .text("swordPrice")
                .hex("00 00 00 00 01 00 08 01 08 08 08 09000000")
                .hex("02000000 01 01000000 02000000 06 29000000 04")
                .text("Epic")
                .hex("4B000000 0B")
                .bytes;
  SwordData d;
  ASSERT_EQ(decodeExact(b, d), DecodeStatus::Ok);
  EXPECT_EQ(d, sword_tests::fullRecord(2, 1, 2, "Epic", 75));
  // Only the sizes are compared. The encoder gets just the values and the library name, so its ids
  // need not be the ones read, but ids take four bytes whatever their value.
  EXPECT_EQ(sword_record::encode(d, "OtherForge!").size(), b.size());
}

TEST(SwordRecord, TellsWhyAStreamIsNotARecord) {
  struct Case {
    const char* what;
    Bytes bytes;
    DecodeStatus want;
  };
  Bytes trailing = goldenEmpty();
  trailing.push_back(0x0B);
  Bytes badBool = goldenRare();
  // The values start right after the prologue and the first takes four bytes, so offset 4 is the
  // flag.
  badBool[prologue().bytes.size() + 4] = 2;
  Bytes badVersion = goldenEmpty();
  // Byte 9 follows one leading byte and two four-byte numbers, and is the low byte of the third
  // number.
  badVersion[9] = 2;
  Bytes wrongMember = goldenEmpty();
  // The prologue ends with 15 bytes of types and library id, and the ten letters of the name stand
  // before them, so 20 from the end is its P; flipping bit 0x20 changes only the case.
  wrongMember[prologue().bytes.size() - 20] ^= 0x20;  // "swordPrice" becomes "swordprice"
  Bytes classLibrary = goldenEmpty();
  classLibrary[prologue().bytes.size() - 4] = 3;  // the class names a library never declared
  Bytes longName = Golden{}.hex("00 01000000 FFFFFFFF 01000000 00000000 0C 02000000 FF FF FF FF 0F").bytes;
  Bytes otherClass = Golden{}
                         .hex("00 01000000 FFFFFFFF 01000000 00000000 0C 02000000 01")
                         .text("L")
                         .hex("05 01000000 05")
                         .text("Stone")
                         .hex("02000000 01")
                         .text("a")
                         .hex("01")
                         .text("b")
                         .hex("00 04 08 01")
                         .text("X")
                         .hex("02000000 02000000")
                         .bytes;
  for (const Case& c :
       {Case{"empty", {}, DecodeStatus::Truncated}, Case{"one zero byte", {0}, DecodeStatus::Truncated},
        Case{"not a header", {0x11, 0x22}, DecodeStatus::Malformed},
        Case{"a byte after the end", trailing, DecodeStatus::TrailingBytes},
        Case{"a flag of 2", badBool, DecodeStatus::Malformed}, Case{"version 2", badVersion, DecodeStatus::Malformed},
        Case{"a member renamed", wrongMember, DecodeStatus::Malformed},
        Case{"a class in an undeclared library", classLibrary, DecodeStatus::Malformed},
        Case{"a length beyond 32 bits", longName, DecodeStatus::Malformed},
        Case{"another class", otherClass, DecodeStatus::OtherType}}) {
    // Filled beforehand so that partial writes show: the record with the bad flag fails after its
    // first value, and a decoder storing as it reads would leave 5 there in place of 9.
    SwordData d = sword_tests::fullRecord(9, 9, 9, "Untouched", 9);
    EXPECT_EQ(decodeExact(c.bytes, d), c.want) << c.what;
    EXPECT_EQ(d, sword_tests::fullRecord(9, 9, 9, "Untouched", 9)) << c.what << ": out is written only on success";
  }
}

TEST(SwordRecord, EveryCutOfAValidRecordIsTruncatedAndNeverReadsPastItsEnd) {
  for (const Bytes& whole : {goldenEmpty(), goldenRare()}) {
    // Stops one short of the full size, as the whole record is valid. Each shorter piece, even the
    // empty one, must count as cut off rather than malformed.
    for (size_t n = 0; n < whole.size(); ++n) {
      SwordData d;
      EXPECT_EQ(decodeExact(Bytes(whole.begin(), whole.begin() + long(n)), d), DecodeStatus::Truncated) << n;
    }
  }
}

TEST(SwordRecord, RandomAndMutatedInputNeverCrashes) {
  // The fixed seed makes each run repeat the same 20,000 inputs, so a failure can be reproduced.
  ef::Random rng(20240611);
  int seen[5] = {};
  for (int i = 0; i < 20000; ++i) {
    Bytes b;
    if (i % 2) {
      b.resize(size_t(rng.range(0, 260)));
      for (auto& x : b) x = uint8_t(rng.next());
    } else {
      // A valid record with a few bytes changed, dropped, added or appended, so decoding gets deep.
      b = rng.range(2) ? goldenRare() : goldenEmpty();
      int edits = rng.range(1, 4);
      for (int e = 0; e < edits && !b.empty(); ++e) {
        // The loop condition keeps the buffer non-empty here, so this index is valid for the
        // overwrite, erase and insert below.
        size_t at = size_t(rng.range(int(b.size())));
        switch (rng.range(4)) {
          case 0: b[at] = uint8_t(rng.next()); break;
          case 1: b.erase(b.begin() + long(at)); break;
          case 2: b.insert(b.begin() + long(at), uint8_t(rng.next())); break;
          default: b.push_back(uint8_t(rng.next()));
        }
      }
    }
    SwordData d;
    DecodeStatus s = decodeExact(b, d);
    // Statuses index the array directly, so adding one beyond the fifth needs a larger array.
    ++seen[int(s)];
    if (s == DecodeStatus::Ok) {
      // Whatever is accepted is a whole record: it encodes and decodes back to itself.
      SwordData again;
      ASSERT_EQ(decodeExact(sword_record::encode(d), again), DecodeStatus::Ok);
      EXPECT_EQ(again, d);
    }
  }
  // Mutations of value bytes still decode; the rest is refused for each kind of reason.
  EXPECT_GT(seen[int(DecodeStatus::Ok)], 0);
  EXPECT_GT(seen[int(DecodeStatus::Truncated)], 0);
  EXPECT_GT(seen[int(DecodeStatus::Malformed)], 0);
  // One byte appended to an otherwise untouched record is enough for this status.
  EXPECT_GT(seen[int(DecodeStatus::TrailingBytes)], 0);
}
