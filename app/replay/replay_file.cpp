/*
 * Turns the records of a session into checksummed bytes and back again. Writing goes through the
 * put helpers into one open string, which is then framed as a block; reading goes through In,
 * whose failure flag sticks, so a caller can read several values and test once. readRecording
 * checks the header first, then each block's checksum before it decodes the records inside, and
 * joins the payloads so that RecordCursor can walk them later without any framing. The bytes carry
 * no field names, so RecordWriter::add and readRecord must agree, kind by kind, on the fields and
 * their order.
 */
#include "app/replay/replay_file.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "engine/platform/settings.hpp"

namespace app::replay {

namespace {

using ef::settings_file::crc32;

// ---------------------------------------------------------------- writing

void putU8(std::string& out, uint8_t v) { out.push_back(char(v)); }

// Low byte first whatever the machine's own order: 0x0102 in 4 bytes becomes 02 01 00 00. Bits
// above the asked number of bytes are dropped silently.
void putFixed(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}

// Seven bits a byte, lowest first, with the top bit set on each byte but the last. 300 leaves 0x2c
// in its low seven bits and 2 above them, so it is written ac 02; zero takes the single byte 00.
void putVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(char((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(char(v));
}

// Maps 0, -1, 1, -2 to 0, 1, 2, 3. Without the fold a small negative number would have its high
// bits set and take all ten bytes.
void putSigned(std::string& out, int64_t v) {
  putVarint(out, (uint64_t(v) << 1) ^ uint64_t(v >> 63));  // zigzag: small magnitudes stay short
}

// Copies the bits rather than the value, so a frame length comes back exactly as it was. The
// reader takes finite numbers only.
void putFloat(std::string& out, float f) {
  uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  putFixed(out, bits, 4);
}

void putStr(std::string& out, std::string_view s) {
  putVarint(out, s.size());
  out.append(s);
}

std::string framed(char kind, const std::string& payload) {
  std::string out;
  putU8(out, uint8_t(kind));
  putFixed(out, payload.size(), 4);
  out += payload;
  // The checksum is worked out before its own bytes are appended, so it covers kind, length and
  // payload but not itself. A block costs 9 bytes on top of its payload.
  putFixed(out, crc32(out), 4);
  return out;
}

// ---------------------------------------------------------------- reading

// Reads from a span of bytes; every read checks it stays inside, and the first failure sticks.
struct In {
  // The part not read yet; each read drops its bytes from the front. It is only a view, so the
  // bytes behind it must outlive the reader.
  std::string_view s;
  bool ok = true;

  bool need(size_t n) {
    if (!ok || s.size() < n) ok = false;
    return ok;
  }
  uint64_t fixed(int bytes) {
    if (!need(size_t(bytes))) return 0;
    uint64_t v = 0;
    // The step through uint8_t matters where char is signed: a byte of 0x80 or more would
    // otherwise widen to a negative number and set the bits above it.
    for (int i = 0; i < bytes; ++i) v |= uint64_t(uint8_t(s[size_t(i)])) << (8 * i);
    s.remove_prefix(size_t(bytes));
    return v;
  }
  uint8_t u8() { return uint8_t(fixed(1)); }
  // Takes exactly one spelling for each number. Nine bytes carry 63 bits, so a tenth may only add
  // the last one, and a closing zero byte after others (80 00 for zero) is refused.
  uint64_t varint() {
    uint64_t v = 0;
    for (int i = 0; i < 10; ++i) {
      if (!need(1)) return 0;
      uint8_t b = uint8_t(s[0]);
      s.remove_prefix(1);
      if (i == 9 && b > 1) break;  // more than 64 bits
      v |= uint64_t(b & 0x7f) << (7 * i);
      if (!(b & 0x80)) {
        if (i > 0 && b == 0) break;  // a longer form than needed: not ours
        return v;
      }
    }
    ok = false;
    return 0;
  }
  // Undoes putSigned: 3 halves to 1, and its low bit turns the mask into all ones, which gives -2.
  int64_t sign() {
    uint64_t z = varint();
    return int64_t(z >> 1) ^ -int64_t(z & 1);
  }
  float real() {
    uint32_t bits = uint32_t(fixed(4));
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    // Moves, touches and object positions have no range test of their own in readRecord, so this
    // is what keeps NaN and infinity out of them.
    if (!std::isfinite(f)) ok = false;
    return ok ? f : 0.0f;
  }
  std::string str(size_t max) {
    uint64_t n = varint();
    // The length is held against max while it still has 64 bits; narrowing it first could lose
    // high bits where size_t is smaller.
    if (!ok || n > max || !need(size_t(n))) {
      ok = false;
      return {};
    }
    std::string out(s.substr(0, size_t(n)));
    s.remove_prefix(size_t(n));
    return out;
  }
};

// A name must stay one entry directly inside the folder, so separators and the two dot entries are
// out. An embedded zero byte is refused because C file calls would end the name there.
bool plainName(std::string_view n) {
  return !n.empty() && n != "." && n != ".." && n.find('/') == std::string_view::npos &&
         n.find('\\') == std::string_view::npos && n.find('\0') == std::string_view::npos;
}

// One record, its values checked against what the game takes.
bool readRecord(In& in, Record& r) {
  // Callers reuse one Record, so fields the new kind does not carry must not keep the values of
  // the record before.
  r = Record{};
  r.kind = Record::Kind(in.u8());
  if (!in.ok) return false;
  // The index has to fit in 32 bits, since the replay narrows it to uint32_t. The test for a
  // negative value catches numbers too large for int64_t.
  auto objectRef = [&] {
    r.name = in.str(kMaxNameBytes);
    r.a = int64_t(in.varint());
    return in.ok && !r.name.empty() && r.a >= 0 && r.a < (int64_t(1) << 32);
  };
  switch (r.kind) {
    case Record::Kind::Frame:
    case Record::Kind::DrawnFrame: r.x = in.real(); return in.ok && r.x >= 0 && r.x <= 10;
    case Record::Kind::Frames:
    // A run of zero frames is refused. The upper bound also keeps readRecording's running total
    // from overflowing when it adds the count.
    case Record::Kind::DrawnFrames: r.count = in.varint(); return in.ok && r.count >= 1 && r.count <= kMaxFrames;
    case Record::Kind::Draw: return true;
    case Record::Kind::Screen:
      r.a = int64_t(in.varint());
      r.b = int64_t(in.varint());
      r.x = in.real();
      return in.ok && r.a >= 1 && r.a <= 16384 && r.b >= 1 && r.b <= 16384 && r.x > 0 && r.x <= 16;
    case Record::Kind::Move:
      r.x = in.real();
      r.y = in.real();
      return in.ok;
    case Record::Kind::Press:
    case Record::Kind::Release:
    case Record::Kind::ReleaseAll: return true;
    case Record::Kind::PressObject: return objectRef();
    case Record::Kind::Key:
      r.a = in.u8();
      r.b = in.u8();
      // The bounds are tested here because the replay casts the number straight to ef::Key.
      return in.ok && r.a < kKeyCount && r.b <= 1;
    case Record::Kind::TouchDown:
    case Record::Kind::TouchMove:
    case Record::Kind::TouchUp:
      r.a = in.sign();
      r.x = in.real();
      r.y = in.real();
      // The finger's id is narrowed to int when it is replayed, so one outside that range would
      // turn into another finger.
      return in.ok && r.a >= INT32_MIN && r.a <= INT32_MAX;
    case Record::Kind::Axis:
      r.name = in.str(kMaxNameBytes);
      r.x = in.real();
      return in.ok && !r.name.empty();
    case Record::Kind::Present: r.a = in.u8(); return in.ok && r.a <= 1;
    case Record::Kind::SetPref:
      r.name = in.str(kMaxNameBytes);
      r.a = in.sign();
      return in.ok && r.a >= INT32_MIN && r.a <= INT32_MAX;
    case Record::Kind::SetState:
      r.name = in.str(kMaxNameBytes);
      r.text = in.str(kMaxValueBytes);
      return in.ok && !r.name.empty();
    case Record::Kind::LoadScene: r.name = in.str(kMaxNameBytes); return in.ok && !r.name.empty();
    case Record::Kind::SetField:
      if (!objectRef()) return false;
      r.text = in.str(kMaxNameBytes);
      r.value = in.str(kMaxValueBytes);
      return in.ok && !r.text.empty();
    case Record::Kind::SetActive:
      if (!objectRef()) return false;
      r.b = in.u8();
      return in.ok && r.b <= 1;
    case Record::Kind::SetTag:
      if (!objectRef()) return false;
      r.text = in.str(kMaxNameBytes);
      return in.ok && !r.text.empty();
    case Record::Kind::MoveObject:
      if (!objectRef()) return false;
      r.x = in.real();
      r.y = in.real();
      r.z = in.real();
      return in.ok;
    case Record::Kind::Call:
      r.name = in.str(kMaxNameBytes);
      r.text = in.str(kMaxValueBytes);
      return in.ok && !r.name.empty();
    case Record::Kind::Check: r.hash = in.fixed(8); return in.ok;
  }
  // Reached by a kind byte the enum does not name; the switch has no default, so a new kind needs
  // its own case here.
  return false;
}

// Returns false in every case, so a check can set its message and leave in one statement.
bool fail(std::string& error, std::string why) {
  error = std::move(why);
  return false;
}

}  // namespace

const char* frontEndName(FrontEnd f) {
  switch (f) {
    case FrontEnd::Headless: return "headless";
    case FrontEnd::Window: return "window";
    case FrontEnd::Page: return "page";
  }
  return "?";
}

// Sorts pointers by name, so the order of the list does not change the digest and no file's bytes
// are copied. It counts on the names being distinct.
uint64_t startDigest(const std::vector<StartFile>& files) {
  std::vector<const StartFile*> sorted;
  for (const StartFile& f : files) sorted.push_back(&f);
  std::sort(sorted.begin(), sorted.end(), [](const StartFile* a, const StartFile* b) { return a->name < b->name; });
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::string_view bytes) {
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  };
  for (const StartFile* f : sorted) {
    std::string sizes;
    // Both sizes go in ahead of the text. Without them a file "ab" holding "c" and a file "a"
    // holding "bc" would feed the same bytes.
    putFixed(sizes, f->name.size(), 8);
    putFixed(sizes, f->bytes.size(), 8);
    mix(sizes);
    mix(f->name);
    mix(f->bytes);
  }
  return h;
}

// The body is built on its own first, because its length goes before it and its checksum after it.
// The digest is written as given: it must already be startDigest of the same files, or
// readRecording refuses the result.
std::string encodeHeader(const Header& h) {
  std::string body;
  putStr(body, h.gameVersion);
  putU8(body, uint8_t(h.frontEnd));
  putFixed(body, h.seed, 8);
  putStr(body, h.firstScene);
  putU8(body, h.adsFill ? 1 : 0);
  putFixed(body, h.startDigest, 8);
  putVarint(body, h.startFiles.size());
  for (const StartFile& f : h.startFiles) {
    putStr(body, f.name);
    putStr(body, f.bytes);
  }
  std::string out(kMagic, sizeof kMagic);
  putFixed(out, kFormatVersion, 4);
  putFixed(out, body.size(), 4);
  out += body;
  // Unlike a block's checksum, this one covers the body alone, not the magic, version or length in
  // front of it.
  putFixed(out, crc32(body), 4);
  return out;
}

// Checks nothing: a value outside the range readRecord takes makes the whole file unreadable. A
// Frames record also needs a single frame somewhere before it to take its length from. Key 3 going
// down is written 14 03 01.
void RecordWriter::add(const Record& r) {
  std::string& o = open_;
  putU8(o, uint8_t(r.kind));
  auto objectRef = [&] {
    putStr(o, r.name);
    putVarint(o, uint64_t(r.a));
  };
  switch (r.kind) {
    case Record::Kind::Frame:
    case Record::Kind::DrawnFrame: putFloat(o, r.x); break;
    case Record::Kind::Frames:
    case Record::Kind::DrawnFrames: putVarint(o, r.count); break;
    case Record::Kind::Draw: break;
    case Record::Kind::Screen:
      putVarint(o, uint64_t(r.a));
      putVarint(o, uint64_t(r.b));
      putFloat(o, r.x);
      break;
    case Record::Kind::Move:
      putFloat(o, r.x);
      putFloat(o, r.y);
      break;
    case Record::Kind::Press:
    case Record::Kind::Release:
    case Record::Kind::ReleaseAll: break;
    case Record::Kind::PressObject: objectRef(); break;
    case Record::Kind::Key:
      putU8(o, uint8_t(r.a));
      putU8(o, uint8_t(r.b));
      break;
    case Record::Kind::TouchDown:
    case Record::Kind::TouchMove:
    case Record::Kind::TouchUp:
      putSigned(o, r.a);
      putFloat(o, r.x);
      putFloat(o, r.y);
      break;
    case Record::Kind::Axis:
      putStr(o, r.name);
      putFloat(o, r.x);
      break;
    case Record::Kind::Present: putU8(o, uint8_t(r.a)); break;
    case Record::Kind::SetPref:
      putStr(o, r.name);
      putSigned(o, r.a);
      break;
    case Record::Kind::SetState:
      putStr(o, r.name);
      putStr(o, r.text);
      break;
    case Record::Kind::LoadScene: putStr(o, r.name); break;
    case Record::Kind::SetField:
      objectRef();
      putStr(o, r.text);
      putStr(o, r.value);
      break;
    case Record::Kind::SetActive:
      objectRef();
      putU8(o, uint8_t(r.b));
      break;
    case Record::Kind::SetTag:
      objectRef();
      putStr(o, r.text);
      break;
    case Record::Kind::MoveObject:
      objectRef();
      putFloat(o, r.x);
      putFloat(o, r.y);
      putFloat(o, r.z);
      break;
    case Record::Kind::Call:
      putStr(o, r.name);
      putStr(o, r.text);
      break;
    case Record::Kind::Check: putFixed(o, r.hash, 8); break;
  }
}

// With nothing open it gives no bytes at all, not an empty block, so it can be called at any
// moment. Clearing the string starts the next block.
std::string RecordWriter::block() {
  if (open_.empty()) return {};
  std::string out = framed('R', open_);
  open_.clear();
  return out;
}

// Static, so it neither sees nor closes the open block. Records still open must be written out
// first, because the reader compares end.frames with the frames it counted before this block.
std::string RecordWriter::endBlock(const End& end) {
  std::string payload;
  putVarint(payload, end.frames);
  putFixed(payload, end.hash, 8);
  putU8(payload, end.cut ? 1 : 0);
  return framed('E', payload);
}

// Fills out as it goes, so after a false return it may hold part of a recording and must not be
// played.
bool readRecording(std::string_view bytes, Recording& out, std::string& error) {
  out = Recording{};
  if (bytes.size() > kMaxFileBytes)
    return fail(error, "it is larger than a recording can be (" + std::to_string(kMaxFileBytes) + " bytes)");
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return fail(error, "it is not a recording of this game");
  In in{bytes.substr(sizeof kMagic)};
  uint32_t version = uint32_t(in.fixed(4));
  if (!in.ok) return fail(error, "it is cut short in its header");
  // Tested before the rest is read, since another version may lay out its header differently.
  if (version != kFormatVersion)
    return fail(error, "it was written in replay format " + std::to_string(version) + "; this build reads format " +
                           std::to_string(kFormatVersion));
  uint64_t headerBytes = in.fixed(4);
  // Asks for the body and its checksum together, without consuming either.
  if (!in.need(size_t(headerBytes) + 4)) return fail(error, "it is cut short in its header");
  std::string_view headerBody = in.s.substr(0, size_t(headerBytes));
  in.s.remove_prefix(size_t(headerBytes));
  if (uint32_t(in.fixed(4)) != crc32(headerBody)) return fail(error, "its header is damaged (checksum)");

  In h{headerBody};
  Header& hd = out.header;
  hd.gameVersion = h.str(kMaxNameBytes);
  hd.frontEnd = FrontEnd(h.u8());
  hd.seed = h.fixed(8);
  hd.firstScene = h.str(kMaxNameBytes);
  uint8_t ads = h.u8();
  hd.startDigest = h.fixed(8);
  uint64_t files = h.varint();
  if (!h.ok || uint8_t(hd.frontEnd) > uint8_t(FrontEnd::Page) || ads > 1 || hd.firstScene.empty())
    return fail(error, "its header does not read as one");
  hd.adsFill = ads == 1;
  size_t carried = 0;
  std::set<std::string> names;
  // The count comes from the file, so nothing is reserved for it; the loop ends at the first name
  // or content that does not read.
  for (uint64_t i = 0; i < files && h.ok; ++i) {
    StartFile f;
    f.name = h.str(kMaxNameBytes);
    f.bytes = h.str(kMaxStartBytes);
    if (!h.ok) break;
    carried += f.bytes.size();
    // The limit is on the sum of all files, though h.str also holds each single file to the same
    // number.
    if (!plainName(f.name) || !names.insert(f.name).second || carried > kMaxStartBytes)
      return fail(error, "its starting data folder is not one the game could have had");
    hd.startFiles.push_back(std::move(f));
  }
  if (!h.ok || !h.s.empty()) return fail(error, "its header does not read as one");
  if (startDigest(hd.startFiles) != hd.startDigest)
    return fail(error, "its starting data folder does not match its digest");

  // The blocks: each checked whole, then its records one by one.
  while (!in.s.empty()) {
    // Tested at the top of each turn, so an end block is accepted only as the very last thing in
    // the file.
    if (out.end) return fail(error, "it goes on after its end");
    std::string_view blockStart = in.s;
    char kind = char(in.u8());
    uint64_t length = in.fixed(4);
    if (!in.ok || (kind != 'R' && kind != 'E') || !in.need(size_t(length) + 4))
      return fail(error, "it is damaged at byte " + std::to_string(bytes.size() - blockStart.size()) +
                             " (a block is cut short or unknown)");
    std::string_view payload = in.s.substr(0, size_t(length));
    in.s.remove_prefix(size_t(length));
    // The 5 is the kind byte and the four length bytes. blockStart was taken before they were
    // read, so it still begins with them.
    if (uint32_t(in.fixed(4)) != crc32(blockStart.substr(0, size_t(length) + 5)))
      return fail(error, "it is damaged at byte " + std::to_string(bytes.size() - blockStart.size()) + " (checksum)");
    if (kind == 'E') {
      In e{payload};
      End end;
      end.frames = e.varint();
      end.hash = e.fixed(8);
      uint8_t flags = e.u8();
      if (!e.ok || !e.s.empty() || flags > 1) return fail(error, "its end does not read as one");
      end.cut = flags == 1;
      if (end.frames != out.frames)
        return fail(error, "its end counts " + std::to_string(end.frames) + " frames where it holds " +
                               std::to_string(out.frames));
      out.end = end;
      continue;
    }
    // Each block gets its own reader, so a record cannot run over from one block into the next.
    In r{payload};
    Record rec;
    while (!r.s.empty()) {
      if (!readRecord(r, rec))
        return fail(error, "it is damaged: record " + std::to_string(out.records + 1) + " does not read as one");
      ++out.records;
      if (rec.kind == Record::Kind::Frame || rec.kind == Record::Kind::DrawnFrame) out.frames += 1;
      if (rec.kind == Record::Kind::Frames || rec.kind == Record::Kind::DrawnFrames) {
        // Frames are counted across blocks, so the single frame that gives the length may stand in
        // an earlier one.
        if (out.frames == 0) return fail(error, "it repeats a frame before its first");
        out.frames += rec.count;
      }
      if (out.frames > kMaxFrames)
        return fail(error, "it is longer than " + std::to_string(kMaxFrames) + " frames (a day of game time)");
    }
    // Appended only once every record in the block has been read, so the body holds whole, checked
    // records.
    out.body.append(payload);
  }
  return true;
}

// On a record that does not read, the rest is dropped, so later calls return false too. End and
// damage look alike here, which is why the body should come from readRecording.
bool RecordCursor::next(Record& r) {
  if (rest_.empty()) return false;
  In in{rest_};
  if (!readRecord(in, r) || !in.ok) {
    rest_ = {};
    return false;
  }
  rest_ = in.s;
  return true;
}

}  // namespace app::replay
