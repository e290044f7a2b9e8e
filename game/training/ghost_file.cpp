/*
 * Converts a run to and from the bytes of a ghost file, purely in memory. encode() fits the values
 * into their fixed-size fields and ends with a checksum; decode() tests identity, checksum and
 * sizes before it reads a single pose. The byte helpers put the low byte first whatever the
 * machine's own order. A round trip is not exact, as positions are rounded to centimetres and
 * facings to 1/65536 of a turn.
 */
#include "game/training/ghost_file.hpp"

#include <algorithm>
#include <cmath>

#include "engine/platform/settings.hpp"

namespace ghost_file {

namespace {

constexpr std::string_view kMagic = "EFGH";
constexpr int kCourses = 10;

void put16(std::string& s, uint16_t v) {
  s.push_back(char(v & 0xff));
  s.push_back(char(v >> 8));
}
void put32(std::string& s, uint32_t v) {
  put16(s, uint16_t(v & 0xffff));
  put16(s, uint16_t(v >> 16));
}
// Each char becomes uint8_t first, since a signed char would spread its sign into the upper bits.
uint16_t get16(std::string_view s, size_t at) { return uint16_t(uint8_t(s[at]) | (uint16_t(uint8_t(s[at + 1])) << 8)); }
uint32_t get32(std::string_view s, size_t at) { return get16(s, at) | (uint32_t(get16(s, at + 2)) << 16); }

int16_t centimetres(float metres) {
  float cm = std::round(metres * 100.0f);
  if (!(cm == cm)) return 0;  // NaN
  // Positions are held within 327.67 m of the marker on each axis, as a larger value would not fit
  // int16_t.
  return int16_t(std::clamp(cm, -32767.0f, 32767.0f));
}

uint16_t turnUnits(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  // An infinite angle ends here as well, because its fmod is NaN.
  if (!(d == d)) return 0;
  // fmod keeps the sign, so -90 becomes 270 and is stored as 49152.
  if (d < 0) d += 360.0f;
  // An angle just under a full turn can round up to 65536; the mask wraps it to 0, which is the
  // same facing.
  return uint16_t(uint32_t(std::lround(d / 360.0f * 65536.0f)) & 0xffffu);
}

}  // namespace

std::string fileName(int level) { return "ghost" + std::to_string(level) + ".dat"; }

std::string encode(const GhostRun& run) {
  // Poses past the limit are dropped, and the header carries this n so that it agrees with the
  // length decode() expects.
  size_t n = std::min(run.poses.size(), kMaxPoses);
  std::string s;
  s.reserve(kHeaderBytes + n * kPoseBytes + 4);
  s.append(kMagic);
  s.push_back(char(kVersion));
  s.push_back(char(uint8_t(std::clamp(run.level, 0, 255))));
  put16(s, uint16_t(kRate));
  put32(s, uint32_t(std::max(run.timeMs, 0)));
  put32(s, uint32_t(n));
  for (size_t i = 0; i < n; ++i) {
    const GhostPose& p = run.poses[i];
    put16(s, uint16_t(centimetres(p.position.x)));
    put16(s, uint16_t(centimetres(p.position.y)));
    put16(s, uint16_t(centimetres(p.position.z)));
    put16(s, turnUnits(p.yaw));
    s.push_back(char(std::min<uint8_t>(p.state, kDown)));
    s.push_back(0);
  }
  put32(s, ef::settings_file::crc32(s));
  return s;
}

Status decode(std::string_view bytes, int level, GhostRun& out) {
  // At least 20 bytes are needed for the fixed offsets read below. A shorter file is called cut
  // short only if it still begins with the magic.
  if (bytes.size() < kHeaderBytes + 4) return bytes.substr(0, 4) == kMagic ? Status::TooShort : Status::NotAGhost;
  if (bytes.substr(0, 4) != kMagic) return Status::NotAGhost;
  if (uint8_t(bytes[4]) != kVersion) return Status::OtherVersion;
  size_t body = bytes.size() - 4;
  if (ef::settings_file::crc32(bytes.substr(0, body)) != get32(bytes, body)) return Status::BadChecksum;
  if (int(uint8_t(bytes[5])) != level || level < 1 || level > kCourses) return Status::OtherCourse;
  uint32_t count = get32(bytes, 12);
  // The length must match the count exactly: 600 poses need 16 + 6000 = 6016 bytes before the
  // checksum. The resize and the reads in the loop rely on this test.
  if (get16(bytes, 6) != kRate || count == 0 || count > kMaxPoses || body != kHeaderBytes + size_t(count) * kPoseBytes)
    return Status::BadPoses;
  GhostRun run;
  run.level = level;
  // A larger stored time is held at the int32_t maximum instead of turning negative.
  run.timeMs = int32_t(std::min<uint32_t>(get32(bytes, 8), 0x7fffffffu));
  run.poses.resize(count);
  for (size_t i = 0; i < count; ++i) {
    size_t at = kHeaderBytes + i * kPoseBytes;
    uint8_t state = uint8_t(bytes[at + 8]);
    if (state > kDown || bytes[at + 9] != 0) return Status::BadPoses;
    GhostPose& p = run.poses[i];
    // The int16_t cast brings the sign back: 0xFF9C is -100, or -1 m.
    p.position = {float(int16_t(get16(bytes, at))) / 100.0f, float(int16_t(get16(bytes, at + 2))) / 100.0f,
                  float(int16_t(get16(bytes, at + 4))) / 100.0f};
    p.yaw = float(get16(bytes, at + 6)) * (360.0f / 65536.0f);
    p.state = state;
  }
  // Handed over only after every pose has passed, so on a failure out keeps what the caller had in
  // it.
  out = std::move(run);
  return Status::Ok;
}

const char* describe(Status s) {
  switch (s) {
    case Status::Ok: return "a ghost";
    case Status::TooShort: return "cut short";
    case Status::NotAGhost: return "not a ghost file";
    case Status::OtherVersion: return "a ghost of another version";
    case Status::BadChecksum: return "its checksum does not match";
    case Status::OtherCourse: return "the ghost of another course";
    case Status::BadPoses: return "its poses do not add up";
  }
  return "unknown";
}

}  // namespace ghost_file
