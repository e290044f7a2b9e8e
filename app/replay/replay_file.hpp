#pragma once
// The replay file: what a recorded session needs to be played again, frame for frame. Plain
// data and bytes only (no world): the recorder (recorder.hpp) writes it, the replay
// (replayer.hpp) reads it, and the fuzz target feeds the reader anything.
//
//   Layout (integers little-endian; "varint": LEB128, at most 10 bytes; "str": varint length
//   and the bytes; floats: their 32 bits, finite):
//     "EFREPLAY"  u32 format version (kFormatVersion)  u32 header length  header  u32 CRC-32
//     then blocks, each:  u8 kind ('R' records, 'E' end)  u32 length  payload  u32 CRC-32
//   (a block's CRC-32 covers its kind, length and payload). The header: str the game's version,
//   u8 front end, u64 seed, str first scene, u8 ads fill, u64 start digest, varint file count,
//   and per file str name, str bytes: the data folder as the session found it. The 'R' blocks
//   hold records, in the order they happened: the events and writes fed before a frame, then
//   the frame (see Record::Kind), and where a picture was drawn (drawing updates what only a
//   picture needs, such as an animator that runs for pictures alone). The 'E' block, last, holds varint frames, u64
//   state hash and u8 flags (1: cut short at the size or length cap). A file without one is a session that stopped
//   without ending (a crash, a kill): it plays as far as it goes.
//
//   Limits: kMaxFileBytes for the whole file, kMaxStartBytes for the files it carries,
//   kMaxFrames frames (a day of game time at 60 frames a second).
//
//   HeaderWriter / RecordWriter      encode; RecordWriter keeps a block open, block() closes it
//   readRecording(bytes, rec, error) checks everything (magic, version, every checksum, every
//                                    record, the start files and their digest, the limits);
//                                    false with a message naming what is wrong
//   RecordCursor c(rec.body); c.next(r)   the records one by one (of a checked recording)
//   startDigest(files)               FNV-1a over the files, by name: the starting state's digest

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app::replay {

inline constexpr char kMagic[8] = {'E', 'F', 'R', 'E', 'P', 'L', 'A', 'Y'};
inline constexpr uint32_t kFormatVersion = 1;
inline constexpr size_t kMaxFileBytes = size_t(64) << 20;
inline constexpr size_t kMaxStartBytes = size_t(16) << 20;
inline constexpr size_t kMaxNameBytes = 4096;
inline constexpr size_t kMaxValueBytes = size_t(64) << 10;
inline constexpr uint64_t kMaxFrames = uint64_t(24) * 60 * 60 * 60;
// The game's keys (ef::Key::Count); the recorder checks they agree.
inline constexpr int kKeyCount = 12;
// A state hash is kept this often, so a replay that goes astray says where.
inline constexpr uint64_t kCheckEvery = 60;

enum class FrontEnd : uint8_t { Headless = 0, Window = 1, Page = 2 };
[[nodiscard]] const char* frontEndName(FrontEnd f);

struct StartFile {
  std::string name;  // a plain file name inside the data folder
  std::string bytes;
  bool operator==(const StartFile&) const = default;
};

struct Header {
  std::string gameVersion;
  FrontEnd frontEnd = FrontEnd::Headless;
  uint64_t seed = 1;
  std::string firstScene;
  bool adsFill = true;
  uint64_t startDigest = 0;
  std::vector<StartFile> startFiles;
};

struct Record {
  enum class Kind : uint8_t {
    Frame = 0x01,        // one frame of dt seconds (x)
    Frames = 0x02,       // count more frames of the last frame's length
    Screen = 0x03,       // the screen from the next frame on: a = width, b = height, x = dpi scale
    DrawnFrame = 0x04,   // as Frame, and a picture drawn right after it (its drawing updates)
    DrawnFrames = 0x05,  // as Frames, each drawn right after it
    Draw = 0x06,         // a picture drawn here, not right after a frame
    Move = 0x10,         // the pointer moved to (x, y)
    Press = 0x11,        // pressed
    Release = 0x12,      // let go
    PressObject = 0x13,  // a press straight on object (name, a = its index among those of the name)
    Key = 0x14,          // key a went down (b = 1) or up (b = 0)
    TouchDown = 0x15,    // finger a at (x, y)
    TouchMove = 0x16,
    TouchUp = 0x17,
    Axis = 0x18,        // a named axis (name) set to x from outside a frame
    ReleaseAll = 0x19,  // everything held let go (focus lost)
    Present = 0x1a,     // the pointer over the screen (a = 1) or not
    SetPref = 0x20,     // stored setting name = a
    SetState = 0x21,    // game state field name = text
    LoadScene = 0x22,   // scene name loaded between frames
    SetField = 0x23,    // object (name, a): field text = value
    SetActive = 0x24,   // object (name, a) switched on (b = 1) or off
    SetTag = 0x25,      // object (name, a) tagged text
    MoveObject = 0x26,  // object (name, a) put at (x, y, z)
    Call = 0x27,        // operation name with argument text
    Check = 0x30,       // the state hash after the last frame
  };
  Kind kind = Kind::Frame;
  float x = 0, y = 0, z = 0;
  int64_t a = 0, b = 0;
  uint64_t count = 0;  // Frames
  uint64_t hash = 0;   // Check
  std::string name, text, value;
  bool operator==(const Record&) const = default;
};

struct End {
  uint64_t frames = 0;
  uint64_t hash = 0;
  bool cut = false;  // stopped at the size or length cap, not where the session ended
};

struct Recording {
  Header header;
  std::string body;  // every record block's payload, in order
  uint64_t frames = 0;
  uint64_t records = 0;
  std::optional<End> end;
};

[[nodiscard]] uint64_t startDigest(const std::vector<StartFile>& files);

// The file's first bytes, up to its first block.
[[nodiscard]] std::string encodeHeader(const Header& h);

// Records into blocks: add() appends to the open block; block() closes it (its bytes, "" when
// empty); endBlock(end) is the closing block.
class RecordWriter {
 public:
  void add(const Record& r);
  [[nodiscard]] size_t openBytes() const { return open_.size(); }
  [[nodiscard]] std::string block();
  [[nodiscard]] static std::string endBlock(const End& end);

 private:
  std::string open_;
};

bool readRecording(std::string_view bytes, Recording& out, std::string& error);

class RecordCursor {
 public:
  explicit RecordCursor(std::string_view body) : rest_(body) {}
  // The next record; false at the end (or, for a body that was not checked, on damage).
  bool next(Record& r);

 private:
  std::string_view rest_;
};

}  // namespace app::replay
