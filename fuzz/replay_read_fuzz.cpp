// The replay file reader: any bytes given to --replay or ?replay=. A recording it accepts has
// only plain file names in its starting folder, within the caps, and records that read back
// one by one to exactly the frames it counted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/replay/replay_file.hpp"

using namespace app::replay;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Recording rec;
  std::string error;
  if (!readRecording(bytes, rec, error)) {
    if (error.empty()) std::abort();  // every refusal says why
    return 0;
  }
  size_t carried = 0;
  for (const StartFile& f : rec.header.startFiles) {
    if (f.name.empty() || f.name.find('/') != std::string::npos || f.name == "." || f.name == "..") std::abort();
    carried += f.bytes.size();
  }
  if (carried > kMaxStartBytes || rec.frames > kMaxFrames) std::abort();
  if (rec.end && rec.end->frames != rec.frames) std::abort();
  uint64_t frames = 0, records = 0;
  RecordCursor cursor(rec.body);
  Record r;
  while (cursor.next(r)) {
    ++records;
    if (r.kind == Record::Kind::Frame || r.kind == Record::Kind::DrawnFrame) ++frames;
    if (r.kind == Record::Kind::Frames || r.kind == Record::Kind::DrawnFrames) frames += r.count;
    if (r.kind == Record::Kind::Key && (r.a < 0 || r.a >= kKeyCount)) std::abort();
  }
  if (frames != rec.frames || records != rec.records) std::abort();
  // What it read writes back to a file that reads the same.
  std::string again = encodeHeader(rec.header);
  RecordWriter w;
  RecordCursor second(rec.body);
  while (second.next(r)) w.add(r);
  again += w.block();
  if (rec.end) again += RecordWriter::endBlock(*rec.end);
  Recording back;
  if (!readRecording(again, back, error) || back.body != rec.body || back.frames != rec.frames) std::abort();
  return 0;
}
