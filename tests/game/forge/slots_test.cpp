// Slot files: names, bytes on disk, reading back, and files that are missing or damaged.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "tests/game/forge/forge_scene_fixture.hpp"
#include "tests/game/forge/golden.hpp"

namespace fs = std::filesystem;
using sword_tests::Bytes;

namespace {

// Starts a test with a loaded forge scene and a live Sword component. The tests write slots
// through Sword::Static, then judge the result on disk, by bytes or decoded record, or through the
// six dummy fields of GameManager that Load() fills.
class SlotTest : public sword_tests::ForgeSceneTest {
 protected:
  void SetUp() override {
    ForgeSceneTest::SetUp();
    _PlayerPrefs::SetGameStartInt(1);  // no first-start filling: these tests own every file
    load();
    frames(1);
    // A fatal failure in SetUp() makes GoogleTest skip the test body, so the tests can use
    // Sword::Static without a null check.
    ASSERT_NE(Sword::Static, nullptr);
  }

  // Names of all entries, folders too, as a sorted set, so a comparison does not depend on the
  // order in which the directory is walked.
  std::set<std::string> files() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(data.path())) out.insert(e.path().filename().string());
    return out;
  }

  // Values no slot holds, to show what a failed read leaves alone.
  static void setSentinels() {
    GameManager& gm = GameManager::Instance();
    gm.dummySwordid = 77;
    gm.dummySwordBool = true;
    gm.dummyDyeNumber = 4;
    gm.dummySwordNumber = 88;
    gm.dummySwordType = "Sentinel";
    gm.dummySwordPrice = 99;
  }
  // Must list the same values as setSentinels(). EXPECT rather than ASSERT, so one run reports all
  // the fields that a failed read has touched.
  static void expectSentinels() {
    const GameManager& gm = GameManager::Instance();
    EXPECT_EQ(gm.dummySwordid, 77);
    EXPECT_TRUE(gm.dummySwordBool);
    EXPECT_EQ(gm.dummyDyeNumber, 4);
    EXPECT_EQ(gm.dummySwordNumber, 88);
    EXPECT_EQ(gm.dummySwordType, "Sentinel");
    EXPECT_EQ(gm.dummySwordPrice, 99);
  }

  // The inputs Save() draws on. Saved to slot 7 they give fullRecord(7, 3, 12, "Rare", 60), so the
  // total of 12 becomes the sword's number.
  static void forgeRare() {
    _PlayerPrefs::SetDyeNumber(3);
    _PlayerPrefs::SetSwordsTotalNumber(12);
    GameManager::Instance().SwordType = "Rare";
    GameManager::Instance().SwordPrice = 60;
  }
};

}  // namespace

TEST_F(SlotTest, FilesAreNamedByTheSlotNumberWithoutLeadingZerosAndNothingElseIsLeft) {
  // Left by crashes mid-write; the store removes them when it next opens.
  sword_tests::writeBytes(data.path() / "sword.dat7.tmp", {1, 2, 3});
  sword_tests::writeBytes(data.path() / "sword.dat7.tmp.4242.1", {1, 2, 3});
  load();
  frames(1);
  forgeRare();
  for (int slot : {1, 7, 24}) EXPECT_TRUE(Sword::Static->Save(slot));
  EXPECT_EQ(files(),
            (std::set<std::string>{"emberforge.lock", "settings.txt", "sword.dat1", "sword.dat7", "sword.dat24"}));
  EXPECT_EQ(SaveData::slotPath(7), data.str() + "/sword.dat7");
  EXPECT_EQ(slotRecord(7), sword_tests::fullRecord(7, 3, 12, "Rare", 60));

  // A new file takes the old one's name: the old record stays whole until the rename.
  struct stat before {
  }, after{};
  ASSERT_EQ(::stat(slotFile(7).c_str(), &before), 0);
  ASSERT_TRUE(Sword::Static->SaveDummyData(7));
  ASSERT_EQ(::stat(slotFile(7).c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino);

  ef::LogCapture log;
  EXPECT_FALSE(Sword::Static->Save(0));
  EXPECT_FALSE(Sword::Static->SaveDummyData(25));
  EXPECT_EQ(log.count("no sword slot"), 2);
  EXPECT_EQ(files().size(), 5u) << "slots outside 1..24 write no file";
}

TEST_F(SlotTest, StoredSwordsAreTheGoldenBytesAndReadBackIntoTheRecord) {
  forgeRare();
  ASSERT_TRUE(Sword::Static->Save(5));
  EXPECT_EQ(slotBytes(5), sword_tests::goldenRare());

  // Without this, an id of 5 could be left over from Save(5), and the check for 0 below could not
  // show whether Load() writes to the component.
  Sword::Static->SaveDummyData(9);  // the component's working copy is now an empty record
  ASSERT_TRUE(Sword::Static->Load(5));
  const GameManager& gm = GameManager::Instance();
  EXPECT_EQ(gm.dummySwordid, 5);
  EXPECT_TRUE(gm.dummySwordBool);
  EXPECT_EQ(gm.dummyDyeNumber, 3);
  EXPECT_EQ(gm.dummySwordNumber, 12);
  EXPECT_EQ(gm.dummySwordType, "Rare");
  EXPECT_EQ(gm.dummySwordPrice, 60);
  EXPECT_EQ(Sword::Static->id, 0) << "reading leaves the component's own fields alone";

  // A longer grade first, then the empty record: the file holds exactly the shorter one.
  GameManager::Instance().SwordType = "Uncommon";
  ASSERT_TRUE(Sword::Static->Save(5));
  ASSERT_TRUE(Sword::Static->SaveDummyData(5));
  EXPECT_EQ(slotBytes(5), sword_tests::goldenEmpty());
  ASSERT_TRUE(Sword::Static->Load(5));
  EXPECT_EQ(gm.dummySwordid, 0);
  EXPECT_FALSE(gm.dummySwordBool);
  EXPECT_EQ(gm.dummyDyeNumber, 0);
  EXPECT_EQ(gm.dummySwordNumber, 0);
  EXPECT_EQ(gm.dummySwordType, std::nullopt);
  EXPECT_EQ(gm.dummySwordPrice, 0);
}

TEST_F(SlotTest, ADeletedFileLogsTheExactLineAndLeavesTheSixFields) {
  Sword::Static->SaveDummyData(4);
  fs::remove(slotFile(4));
  setSentinels();
  ef::LogCapture log;
  EXPECT_FALSE(Sword::Static->Load(4));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, ef::log::Level::Error);
  EXPECT_EQ(log.lines()[0].message, "Save file not found in " + data.str() + "/sword.dat4");
  expectSentinels();
}

TEST_F(SlotTest, ADamagedFileGivesNoRecordOneLineAndIsKeptAsideBeforeTheNextWrite) {
  ef::Random rng(7);
  Bytes garbage(150);
  for (auto& b : garbage) b = uint8_t(rng.next());
  Bytes cut = sword_tests::goldenRare();
  cut.pop_back();
  Bytes oversized = sword_tests::goldenRare();
  oversized.resize(sword_record::kMaxBytes + 10, 0);
  Bytes otherType = sword_tests::Golden{}
                        .hex("00 01000000 FFFFFFFF 01000000 00000000 0C 02000000 01")
                        .text("L")
                        .hex("05 01000000 05")
                        .text("Stone")
                        .hex("00000000 02000000")
                        .bytes;
  struct Case {
    const char* what;
    Bytes bytes;
    int lines;  // log lines naming the file when it is read
  };
  for (const Case& c : {Case{"cut short", cut, 1}, Case{"garbage", garbage, 1}, Case{"oversized", oversized, 1},
                        Case{"empty", {}, 1}, Case{"another type", otherType, 0}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(data.path() / "sword.dat6.corrupt");
    sword_tests::writeBytes(slotFile(6), c.bytes);

    setSentinels();
    {
      ef::LogCapture log;
      EXPECT_FALSE(Sword::Static->Load(6));
      EXPECT_EQ(log.count(slotFile(6).string()), c.lines);
      EXPECT_EQ(int(log.lines().size()), c.lines);
    }
    expectSentinels();

    forgeRare();
    ASSERT_TRUE(Sword::Static->Save(6));
    EXPECT_EQ(slotRecord(6), sword_tests::fullRecord(6, 3, 12, "Rare", 60));
    fs::path aside = data.path() / "sword.dat6.corrupt";
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(sword_tests::readBytes(aside), c.bytes) << "kept unchanged";
  }
  EXPECT_FALSE(fs::exists(data.path() / "sword.dat6.tmp"));
}

// No bytes at all is not damage: what stands there may hold a sword, so it stays exactly as it
// is and its slot is not written again in this session, even once it reads.
TEST_F(SlotTest, AFileThatCannotBeReadStaysAsItIsAndItsSlotIsNotWrittenThisSession) {
  for (const char* what : {"a folder", "a pipe"}) {
    SCOPED_TRACE(what);
    int slot = what[2] == 'f' ? 6 : 7;
    if (what[2] == 'f')
      fs::create_directory(slotFile(slot));
    else
      ASSERT_EQ(::mkfifo(slotFile(slot).c_str(), 0600), 0);
    setSentinels();
    {
      ef::LogCapture log;
      EXPECT_FALSE(Sword::Static->Load(slot));
      EXPECT_FALSE(Sword::Static->Load(slot));
      EXPECT_EQ(log.count(slotFile(slot).string()), 1) << "said once";
    }
    expectSentinels();
    forgeRare();
    EXPECT_FALSE(Sword::Static->Save(slot));
    EXPECT_FALSE(Sword::Static->SaveDummyData(slot));
    EXPECT_FALSE(fs::exists(data.path() / ("sword.dat" + std::to_string(slot) + ".corrupt")));
    EXPECT_TRUE(fs::status(slotFile(slot)).type() == (what[2] == 'f' ? fs::file_type::directory : fs::file_type::fifo));

    // Readable again: the rack may show what it holds, but the slot stays unwritten.
    fs::remove(slotFile(slot));
    putSlot(slot, sword_tests::fullRecord(slot, 2, 5, "Epic", 75));
    EXPECT_TRUE(Sword::Static->Load(slot));
    EXPECT_FALSE(Sword::Static->SaveDummyData(slot));
    EXPECT_EQ(slotRecord(slot), sword_tests::fullRecord(slot, 2, 5, "Epic", 75));
  }
  EXPECT_TRUE(SaveData::takeUnreadableNotice());
  EXPECT_FALSE(SaveData::takeUnreadableNotice()) << "told once";
}

TEST_F(SlotTest, AReadableSlotIsReplacedWithNothingKeptAside) {
  forgeRare();
  ASSERT_TRUE(Sword::Static->Save(2));
  ASSERT_TRUE(Sword::Static->SaveDummyData(2));
  EXPECT_FALSE(fs::exists(data.path() / "sword.dat2.corrupt"));
  EXPECT_EQ(slotBytes(2), sword_tests::goldenEmpty());
}
