// The replay file: what the writer writes the reader reads back whole; anything damaged, from
// another format or past a limit is refused with a message that says what.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/replay/replay_file.hpp"

using namespace app::replay;

namespace {

// Builds recordings in memory from a header and a list of records, then checks what readRecording
// makes of the bytes. fileOf puts the encoded header first, then blocks of records from
// RecordWriter, then the end block if one is given. The round trip walks the body with
// RecordCursor and compares record by record, while the refusal test spoils one thing at a time. A
// header's startDigest has to be computed after its startFiles are final, because the reader
// compares the two.
Header sampleHeader() {
  Header h;
  h.gameVersion = "1.0.0";
  h.frontEnd = FrontEnd::Page;
  h.seed = 42;
  h.firstScene = "Training";
  h.adsFill = false;
  // The second file starts with a zero byte, so its length of 3 is given; built from the bare
  // literal the string would be empty.
  h.startFiles = {{"settings.txt", "emberforge-settings 1\n"}, {"sword.dat3", std::string("\0\1\2", 3)}};
  h.startDigest = startDigest(h.startFiles);
  return h;
}

Record rec(Record::Kind k) {
  Record r;
  r.kind = k;
  return r;
}

// One record of every kind, with values in range.
std::vector<Record> everyKind() {
  using K = Record::Kind;
  std::vector<Record> out;
  Record r = rec(K::Screen);
  r.a = 1080;
  r.b = 1920;
  r.x = 2;
  out.push_back(r);
  r = rec(K::Move);
  r.x = 12.5f;
  r.y = -3;
  out.push_back(r);
  out.push_back(rec(K::Press));
  r = rec(K::Frame);
  // A run repeats the frame before it, so this single frame has to come ahead of the Frames
  // record. Over the whole list the frames add up to 1 + 300 + 1 + 2 = 304.
  r.x = 1.0f / 60;
  out.push_back(r);
  r = rec(K::Frames);
  r.count = 300;
  out.push_back(r);
  out.push_back(rec(K::Release));
  r = rec(K::PressObject);
  r.name = "Crucible";
  r.a = 2;
  out.push_back(r);
  r = rec(K::Key);
  r.a = 3;
  r.b = 1;
  out.push_back(r);
  for (K k : {K::TouchDown, K::TouchMove, K::TouchUp}) {
    r = rec(k);
    r.a = -7;
    r.x = 100;
    r.y = 200;
    out.push_back(r);
  }
  r = rec(K::Axis);
  r.name = "Move X";
  r.x = -0.5f;
  out.push_back(r);
  out.push_back(rec(K::ReleaseAll));
  r = rec(K::Present);
  r.a = 1;
  out.push_back(r);
  r = rec(K::SetPref);
  r.name = "Coins";
  // The lowest int is written as a sum because 2147483648 does not fit an int, and negating it
  // would give a wider type.
  r.a = -2147483647 - 1;
  out.push_back(r);
  r = rec(K::SetState);
  r.name = "SwordType";
  r.text = "none";
  out.push_back(r);
  r = rec(K::LoadScene);
  r.name = "SwordMaking";
  out.push_back(r);
  r = rec(K::SetField);
  r.name = "Player";
  r.text = "CharacterMotor.moveSpeed";
  r.value = "2";
  out.push_back(r);
  r = rec(K::SetActive);
  r.name = "Hurdle1";
  r.b = 1;
  out.push_back(r);
  r = rec(K::SetTag);
  r.name = "Mud1";
  r.text = "Hurdle";
  out.push_back(r);
  r = rec(K::MoveObject);
  r.name = "Player";
  r.a = 1;
  r.x = 1;
  r.y = 2;
  r.z = 3;
  out.push_back(r);
  r = rec(K::Call);
  r.name = "BtnLevel";
  r.text = "5";
  out.push_back(r);
  r = rec(K::DrawnFrame);
  r.x = 0.0125f;
  out.push_back(r);
  r = rec(K::DrawnFrames);
  r.count = 2;
  out.push_back(r);
  out.push_back(rec(K::Draw));
  r = rec(K::Check);
  r.hash = 0x0123456789abcdefull;
  out.push_back(r);
  return out;
}

// With 4 to a block, the 26 records of everyKind make six full blocks and a last one of 2. The
// Frame is fourth and its run fifth, so that run repeats a frame from the block before.
std::string fileOf(const Header& h, const std::vector<Record>& records, std::optional<End> end, size_t perBlock = 4) {
  std::string out = encodeHeader(h);
  RecordWriter w;
  for (size_t i = 0; i < records.size(); ++i) {
    w.add(records[i]);
    if ((i + 1) % perBlock == 0) out += w.block();
  }
  // Takes the records left since the last full block; without it a list whose length is no
  // multiple of perBlock would lose its tail.
  out += w.block();
  if (end) out += RecordWriter::endBlock(*end);
  return out;
}

}  // namespace

TEST(ReplayFile, WhatIsWrittenReadsBackWhole) {
  std::vector<Record> records = everyKind();
  std::string bytes = fileOf(sampleHeader(), records, End{304, 0xfeedull, true});
  Recording got;
  std::string error;
  ASSERT_TRUE(readRecording(bytes, got, error)) << error;
  Header want = sampleHeader();
  EXPECT_EQ(got.header.gameVersion, want.gameVersion);
  EXPECT_EQ(got.header.frontEnd, FrontEnd::Page);
  EXPECT_EQ(got.header.seed, 42u);
  EXPECT_EQ(got.header.firstScene, "Training");
  EXPECT_FALSE(got.header.adsFill);
  EXPECT_EQ(got.header.startFiles, want.startFiles);
  EXPECT_EQ(got.frames, 304u) << "a frame, a run of 300, a drawn frame and a drawn run of 2";
  ASSERT_TRUE(got.end);
  EXPECT_EQ(got.end->hash, 0xfeedull);
  EXPECT_TRUE(got.end->cut);
  RecordCursor c(got.body);
  Record r;
  for (const Record& w : records) {
    ASSERT_TRUE(c.next(r));
    EXPECT_EQ(r, w) << int(w.kind);
  }
  EXPECT_FALSE(c.next(r));

  // A session that stopped without its end (a crash) still reads, as far as it goes.
  ASSERT_TRUE(readRecording(fileOf(sampleHeader(), records, std::nullopt), got, error)) << error;
  // got still held the end from the first read, so this also shows that a new read clears it.
  EXPECT_FALSE(got.end);
  EXPECT_EQ(got.frames, 304u);
}

TEST(ReplayFile, DamageOtherFormatsAndLimitsAreRefusedSayingWhat) {
  const std::string good = fileOf(sampleHeader(), everyKind(), End{304, 1, false});
  auto flipped = [&](size_t at) {
    std::string s = good;
    // The xor flips a single bit, so the byte surely differs while the length stays the same.
    s[at] = char(s[at] ^ 0x20);
    return s;
  };
  // The first block starts right behind the header. Damage is reported at the start of its block,
  // so flipping byte headerEnd + 7 must still name headerEnd.
  const size_t headerEnd = encodeHeader(sampleHeader()).size();
  std::string otherFormat = good;
  otherFormat[8] = 2;
  Header badName = sampleHeader();
  badName.startFiles.push_back({"../escape", "x"});
  // The digest is redone for the changed list, so that the refusal is about the name and not about
  // the digest.
  badName.startDigest = startDigest(badName.startFiles);
  Header twice = sampleHeader();
  twice.startFiles.push_back(twice.startFiles[0]);
  twice.startDigest = startDigest(twice.startFiles);
  Header wrongDigest = sampleHeader();
  wrongDigest.startDigest ^= 1;
  Record badKey = rec(Record::Kind::Key);
  // The count itself is already refused as a key, so the range excludes its upper bound.
  badKey.a = kKeyCount;
  Record nan = rec(Record::Kind::Move);
  // Every ordered comparison with a NaN is false, so a check that merely asks whether a value is
  // too small or too large would let it in.
  nan.x = std::numeric_limits<float>::quiet_NaN();
  Record longFrame = rec(Record::Kind::Frame);
  longFrame.x = 11;
  Record tooMany = rec(Record::Kind::Frames);
  // This record serves two cases. Alone it is refused for having no frame to repeat; after one
  // single frame it brings the total to one past the limit.
  tooMany.count = kMaxFrames;
  Record firstFrame = rec(Record::Kind::Frame);
  firstFrame.x = 0.02f;
  struct Case {
    const char* what;
    std::string bytes;
    std::string says;
  };
  const Case cases[] = {
      {"empty", "", "not a recording of this game"},
      {"another file", "emberforge-settings 1\n", "not a recording of this game"},
      {"another format", otherFormat, "replay format 2; this build reads format 1"},
      {"header cut short", good.substr(0, 20), "cut short in its header"},
      {"header damaged", flipped(20), "header is damaged (checksum)"},
      {"block damaged", flipped(headerEnd + 7), "damaged at byte " + std::to_string(headerEnd)},
      {"block cut short", good.substr(0, good.size() - 3), "cut short or unknown"},
      {"after its end", good + RecordWriter::endBlock({304, 1, false}), "goes on after its end"},
      {"end miscounts", fileOf(sampleHeader(), everyKind(), End{300, 1, false}),
       "counts 300 frames where it holds 304"},
      {"a name out of the folder", fileOf(badName, {}, std::nullopt), "starting data folder is not one"},
      {"a file twice", fileOf(twice, {}, std::nullopt), "starting data folder is not one"},
      {"digest", fileOf(wrongDigest, {}, std::nullopt), "does not match its digest"},
      {"a key the game lacks", fileOf(sampleHeader(), {badKey}, std::nullopt), "record 1 does not read as one"},
      {"not a number", fileOf(sampleHeader(), {nan}, std::nullopt), "record 1 does not read as one"},
      {"a frame too long", fileOf(sampleHeader(), {longFrame}, std::nullopt), "record 1 does not read"},
      {"a run first", fileOf(sampleHeader(), {tooMany}, std::nullopt), "repeats a frame before its first"},
      {"over a day", fileOf(sampleHeader(), {firstFrame, tooMany}, std::nullopt), "longer than 5184000 frames"},
      {"too large", good + std::string(kMaxFileBytes, '\0'), "larger than a recording can be"},
  };
  for (const Case& c : cases) {
    // Both are new for each case, so a message left by an earlier case cannot satisfy the search
    // below.
    Recording r;
    std::string error;
    EXPECT_FALSE(readRecording(c.bytes, r, error)) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }
}

TEST(ReplayFile, TheStartDigestFollowsEveryByteButNotTheOrder) {
  std::vector<StartFile> a = {{"a", "1"}, {"b", "2"}};
  std::vector<StartFile> b = {{"b", "2"}, {"a", "1"}};
  EXPECT_EQ(startDigest(a), startDigest(b));
  // The lists differ from a in one content, in one name, in which file holds the 2, and in having
  // no files. The third has the same letters and digits as a, so a plain sum of bytes would not
  // tell them apart.
  for (std::vector<StartFile> other :
       {std::vector<StartFile>{{"a", "1"}, {"b", "3"}}, std::vector<StartFile>{{"a", "1"}, {"c", "2"}},
        std::vector<StartFile>{{"a", "12"}, {"b", ""}}, std::vector<StartFile>{}})
    EXPECT_NE(startDigest(a), startDigest(other));
}
