#pragma once
// The ghost of a course: the best run's poses, one a 60th of a second from the countdown's start
// to the finish, kept in one small file per course in the data folder ("ghost1.dat" ..
// "ghost10.dat"), written durably like the slot files (a new file synced and renamed over the
// old one). A file that is damaged, too short or too long, of another version or of another
// course is ignored (logged); the course then runs without a ghost.
//
//   ghost_file::encode(run)                 the file's bytes
//   ghost_file::decode(bytes, level, out)   Ok, or why the bytes are not the ghost of `level`
//   ghost_file::describe(status)            that reason in words
//   ghost_file::fileName(level)             "ghost3.dat"
// (The files themselves, in the data folder: ghost_store.hpp.)
//
// File format (little-endian):
//   "EFGH"  u8 version (1)  u8 level (1..10)  u16 poses per second (60)
//   u32 run time (ms)  u32 pose count (1 .. kMaxPoses)
//   per pose: i16 x, i16 y, i16 z (centimetres from the course's start marker), u16 facing
//             (yaw, 65536 to the turn), u8 animator state (0 idle, 1 run, 2 down), u8 0
//   u32 CRC-32 of every byte before it

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.hpp"

// One pose of a run, relative to the course's start marker.
struct GhostPose {
  ef::Vec3 position{0};
  float yaw = 0;  // degrees about +y, 0 facing +z
  uint8_t state = 0;
};

struct GhostRun {
  int level = 0;
  int32_t timeMs = 0;
  std::vector<GhostPose> poses;  // poses[k] is k / kRate seconds after the countdown's start
};

namespace ghost_file {

inline constexpr int kRate = 60;
// A countdown's worth (59 s) and a little more.
inline constexpr size_t kMaxPoses = size_t(kRate) * 60 + kRate;
inline constexpr size_t kHeaderBytes = 16;
inline constexpr size_t kPoseBytes = 10;
inline constexpr size_t kMaxBytes = kHeaderBytes + kMaxPoses * kPoseBytes + 4;
inline constexpr uint8_t kVersion = 1;
// Animator states as stored.
inline constexpr uint8_t kIdle = 0, kRun = 1, kDown = 2;

enum class Status { Ok, TooShort, NotAGhost, OtherVersion, BadChecksum, OtherCourse, BadPoses };

[[nodiscard]] std::string encode(const GhostRun& run);
[[nodiscard]] Status decode(std::string_view bytes, int level, GhostRun& out);
[[nodiscard]] const char* describe(Status s);
[[nodiscard]] std::string fileName(int level);

}  // namespace ghost_file
