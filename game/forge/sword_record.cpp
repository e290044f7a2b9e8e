/*
 * Turns a sword record into a typed byte stream and back. encode writes a header, a library
 * record, a class description, the member values and an end mark; decode walks the same order and
 * stops at the first thing that differs. Both take member names and type bytes from the same
 * tables, so the two sides stay in step. Reader remembers its first failure, which lets decode
 * make several reads and test once, and fail turns that state into a status. Values gather in a
 * local record that is moved to the caller after the last check.
 */
#include "game/forge/sword_record.hpp"

#include <array>
#include <cstring>

namespace game {
const char* libraryName() { return "Emberforge, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null"; }
}  // namespace game

namespace sword_record {

namespace {

// Record type bytes of the stream.
enum : uint8_t {
  kHeaderRecord = 0,
  kClassWithMembersAndTypes = 5,
  kObjectString = 6,
  kObjectNull = 10,
  kMessageEnd = 11,
  kLibraryRecord = 12,
};
enum : uint8_t { kTypePrimitive = 0, kTypeString = 1, kTypeSystemClass = 3, kTypeClass = 4, kTypePrimitiveArray = 7 };
enum : uint8_t { kPrimBoolean = 1, kPrimInt32 = 8 };

constexpr std::string_view kClassName = "SwordData";
// The order here is the order in the stream. The value lines in encode and decode follow it by
// hand, so a new or moved member means changing this table, the type tables and both value
// sections together. Files with the old layout are then refused as Malformed.
constexpr std::array<std::string_view, 6> kMembers = {"id",          "swordbool", "swordDye",
                                                      "swordNumber", "swordType", "swordPrice"};
constexpr std::array<uint8_t, 6> kBinaryTypes = {kTypePrimitive, kTypePrimitive, kTypePrimitive,
                                                 kTypePrimitive, kTypeString,    kTypePrimitive};
// One entry for each primitive member, in member order. swordType is a string and has no entry,
// which is why six members have five codes here.
constexpr std::array<uint8_t, 5> kPrimitiveTypes = {kPrimInt32, kPrimBoolean, kPrimInt32, kPrimInt32, kPrimInt32};

class Writer {
 public:
  std::vector<uint8_t> bytes;
  void u8(uint8_t v) { bytes.push_back(v); }
  // Low byte first: 300 (0x12C) becomes 2C 01 00 00. The shifts work on the unsigned copy, so -1
  // comes out as four FF bytes.
  void i32(int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(u >> (8 * i)));
  }
  // The length goes out in groups of seven bits, lowest first, with the high bit set while more
  // follow: 300 becomes AC 02. The loop tests at its end so that an empty string still writes its
  // one zero length byte.
  void str(std::string_view s) {
    auto n = static_cast<uint32_t>(s.size());
    do {
      uint8_t b = n & 0x7F;
      n >>= 7;
      if (n) b |= 0x80;
      bytes.push_back(b);
    } while (n);
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
};

// Every read checks what is left first; the first short read marks the stream truncated and
// every later read returns zeros, so callers test once per record.
class Reader {
 public:
  // The bytes are borrowed, not copied, and the views from str() point into them, so the buffer
  // must outlive both.
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool truncated() const { return truncated_; }
  bool bad() const { return truncated_ || malformed_; }
  bool atEnd() const { return pos_ == n_; }
  void malformed() { malformed_ = true; }

  uint8_t u8() {
    if (!have(1)) return 0;
    return p_[pos_++];
  }
  int32_t i32() {
    if (!have(4)) return 0;
    // Each byte is widened before its shift; a top byte of 0x80 or more would otherwise be shifted
    // into the sign bit of an int.
    uint32_t u =
        uint32_t(p_[pos_]) | uint32_t(p_[pos_ + 1]) << 8 | uint32_t(p_[pos_ + 2]) << 16 | uint32_t(p_[pos_ + 3]) << 24;
    pos_ += 4;
    return static_cast<int32_t>(u);
  }
  // A length-prefixed string: at most five length bytes, a length that fits in int32 and in
  // what is left of the stream.
  std::string_view str() {
    uint32_t len = 0;
    for (int i = 0;; ++i) {
      if (!have(1)) return {};
      uint8_t b = p_[pos_++];
      // Four bytes carry 28 bits, so the fifth may add three more: 7 << 28 with all lower bits set
      // is 0x7FFFFFFF, the int32 maximum. A larger byte would either pass that or ask for a sixth.
      if (i == 4 && b > 0x07) {
        malformed_ = true;
        return {};
      }
      len |= uint32_t(b & 0x7F) << (7 * i);
      if (!(b & 0x80)) break;  // a fifth byte of at most 7 always ends the length
    }
    if (!have(len)) return {};
    std::string_view s(reinterpret_cast<const char*>(p_ + pos_), len);
    pos_ += len;
    return s;
  }

 private:
  bool have(size_t k) {
    if (bad()) return false;
    // Compares against what is left instead of adding to pos_, so a huge length cannot overflow
    // the sum. pos_ moves only after this test passes, which keeps the subtraction from wrapping.
    if (n_ - pos_ < k) {
      truncated_ = true;
      return false;
    }
    return true;
  }
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
  bool truncated_ = false;
  bool malformed_ = false;
};

bool validUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // The count left includes the lead byte, so a sequence needs extra + 1 bytes: a three-byte
    // lead with one byte after it gives 2 <= 2 and fails.
    if (s.size() - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = cp << 6 | (cc & 0x3F);
    }
    // Smallest code point allowed for each number of following bytes. It refuses longer spellings
    // of a short character: C0 80 decodes to 0, below 0x80.
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// The rest of a class record that names some other class: member names, their type bytes and
// the extra information each type carries, then the library id. True when it is intact.
bool skipOtherClass(Reader& r) {
  int32_t count = r.i32();
  if (r.bad()) return false;
  if (count < 0) {
    r.malformed();
    return false;
  }
  // count comes from the stream and may be huge; stopping at the first failed read bounds the work
  // by the bytes present, and no memory is reserved from it.
  for (int32_t i = 0; i < count && !r.bad(); ++i) (void)r.str();
  std::vector<uint8_t> types;
  for (int32_t i = 0; i < count && !r.bad(); ++i) types.push_back(r.u8());
  // All type bytes come before the extra information, so they have to be collected first and
  // walked again here.
  for (uint8_t t : types) {
    if (r.bad()) break;
    switch (t) {
      case kTypePrimitive:
      case kTypePrimitiveArray: {
        uint8_t prim = r.u8();
        if (prim == 0 || prim == 4 || prim > 18) r.malformed();
        break;
      }
      case kTypeSystemClass: (void)r.str(); break;
      case kTypeClass:
        (void)r.str();
        (void)r.i32();
        break;
      case kTypeString:
      case 2:  // Object
      case 5:  // ObjectArray
      case 6:  // StringArray
        break;
      default: r.malformed();
    }
  }
  (void)r.i32();
  return !r.bad();
}

// Truncated is tested first because both marks can be set: a short read in skipOtherClass returns
// 0, which its primitive check then marks malformed as well.
DecodeStatus fail(const Reader& r) { return r.truncated() ? DecodeStatus::Truncated : DecodeStatus::Malformed; }

}  // namespace

const char* describe(DecodeStatus s) {
  switch (s) {
    case DecodeStatus::Ok: return "a sword record";
    case DecodeStatus::OtherType: return "a record of another type";
    case DecodeStatus::Truncated: return "cut short";
    case DecodeStatus::Malformed: return "not a sword record";
    case DecodeStatus::TrailingBytes: return "bytes after the record";
  }
  return "?";
}

std::vector<uint8_t> encode(const SwordData& d, std::string_view library) {
  Writer w;
  w.u8(kHeaderRecord);
  w.i32(1);   // root object
  w.i32(-1);  // header id
  w.i32(1);   // major version
  w.i32(0);   // minor version

  w.u8(kLibraryRecord);
  // This id is repeated at the end of the class description to tie the class to its library;
  // decode refuses a stream where the two differ.
  w.i32(2);
  w.str(library);

  w.u8(kClassWithMembersAndTypes);
  w.i32(1);
  w.str(kClassName);
  w.i32(int32_t(kMembers.size()));
  for (std::string_view m : kMembers) w.str(m);
  for (uint8_t t : kBinaryTypes) w.u8(t);
  for (uint8_t t : kPrimitiveTypes) w.u8(t);
  w.i32(2);

  w.i32(d.id);
  w.u8(d.swordbool ? 1 : 0);
  w.i32(d.swordDye);
  w.i32(d.swordNumber);
  // An absent string and an empty one are written differently, so the optional survives a round
  // trip.
  if (d.swordType) {
    w.u8(kObjectString);
    w.i32(3);
    w.str(*d.swordType);
  } else {
    w.u8(kObjectNull);
  }
  w.i32(d.swordPrice);
  w.u8(kMessageEnd);
  // bytes is a member of w, not a local variable, so without the move it would be copied.
  return std::move(w.bytes);
}

DecodeStatus decode(const uint8_t* bytes, size_t size, SwordData& out) {
  // A null pointer with size 0 is let through; the first read fails without touching it and the
  // result is Truncated.
  if (!bytes && size) return DecodeStatus::Malformed;
  Reader r(bytes, size);

  // Header: any root and header ids, version 1.0 only.
  uint8_t type = r.u8();
  // The failure test has to come before the comparison: a short read returns 0, which is also the
  // header's type byte.
  if (r.bad()) return fail(r);
  if (type != kHeaderRecord) return DecodeStatus::Malformed;
  (void)r.i32();
  (void)r.i32();
  int32_t major = r.i32(), minor = r.i32();
  if (r.bad()) return fail(r);
  if (major != 1 || minor != 0) return DecodeStatus::Malformed;

  // The library: any id, any name.
  type = r.u8();
  if (r.bad()) return fail(r);
  if (type != kLibraryRecord) return DecodeStatus::Malformed;
  int32_t libraryId = r.i32();
  (void)r.str();
  if (r.bad()) return fail(r);

  // The class record.
  type = r.u8();
  if (r.bad()) return fail(r);
  if (type != kClassWithMembersAndTypes) return DecodeStatus::Malformed;
  (void)r.i32();  // object id: any
  std::string_view className = r.str();
  if (r.bad()) return fail(r);
  // OtherType needs an intact class description. The values behind it are not read.
  if (className != kClassName) return skipOtherClass(r) ? DecodeStatus::OtherType : fail(r);
  int32_t count = r.i32();
  if (r.bad()) return fail(r);
  if (count != int32_t(kMembers.size())) return DecodeStatus::Malformed;
  for (std::string_view m : kMembers) {
    std::string_view name = r.str();
    if (r.bad()) return fail(r);
    if (name != m) return DecodeStatus::Malformed;
  }
  for (uint8_t t : kBinaryTypes) {
    uint8_t got = r.u8();
    if (r.bad()) return fail(r);
    if (got != t) return DecodeStatus::Malformed;
  }
  for (uint8_t t : kPrimitiveTypes) {
    uint8_t got = r.u8();
    if (r.bad()) return fail(r);
    if (got != t) return DecodeStatus::Malformed;
  }
  int32_t classLibrary = r.i32();
  if (r.bad()) return fail(r);
  if (classLibrary != libraryId) return DecodeStatus::Malformed;

  // Member values.
  SwordData d;
  d.id = r.i32();
  uint8_t flag = r.u8();
  d.swordDye = r.i32();
  d.swordNumber = r.i32();
  // One test covers the four reads above, since after a failure the later ones return zeros and do
  // not move.
  if (r.bad()) return fail(r);
  // Only 0 and 1 pass, the two values encode writes.
  if (flag > 1) return DecodeStatus::Malformed;
  d.swordbool = flag == 1;
  type = r.u8();
  if (r.bad()) return fail(r);
  if (type == kObjectString) {
    (void)r.i32();  // object id: any
    std::string_view grade = r.str();
    if (r.bad()) return fail(r);
    if (!validUtf8(grade)) return DecodeStatus::Malformed;
    d.swordType = std::string(grade);
  } else if (type != kObjectNull) {
    return DecodeStatus::Malformed;
  }
  d.swordPrice = r.i32();
  type = r.u8();
  if (r.bad()) return fail(r);
  if (type != kMessageEnd) return DecodeStatus::Malformed;
  // Bytes left over are reported only once the record itself has proved whole, so a damaged record
  // with a long tail is still Malformed.
  if (!r.atEnd()) return DecodeStatus::TrailingBytes;
  out = std::move(d);
  return DecodeStatus::Ok;
}

}  // namespace sword_record

bool decodeSwordRecord(const uint8_t* bytes, size_t size, SwordData& out) {
  return sword_record::decode(bytes, size, out) == sword_record::DecodeStatus::Ok;
}
