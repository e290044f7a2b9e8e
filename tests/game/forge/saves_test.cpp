// Saves that outlive anything: the end of a forge run and a sale stopped at any point, planted
// links, damaged files, records that name another slot, counts at their limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "engine/core/log.hpp"
#include "engine/platform/settings.hpp"
#include "game/forge/sword_sale.hpp"
#include "tests/game/forge/forge_scene_fixture.hpp"
#include "tests/game/forge/golden.hpp"

namespace fs = std::filesystem;
using sword_tests::fullRecord;

namespace {

class SavesTest : public sword_tests::ForgeSceneTest {
 protected:
  void stock(const std::vector<std::pair<int, SwordData>>& swords, int count) {
    for (int s = 1; s <= 24; ++s) putSlot(s, SwordData{});
    for (const auto& [slot, d] : swords) putSlot(slot, d);
    _PlayerPrefs::SetGameStartInt(1);
    _PlayerPrefs::SetSwordsTotalNumber(count);
  }
  void loadRack() {
    load();
    seconds(0.6);
  }
  ef::GameObject* rack(int slot) const { return any("RackSword" + std::to_string(slot)); }
  ForgeHandler& fh() const { return *ForgeHandler::Static; }
  void sell(int slot) {
    ASSERT_NE(rack(slot), nullptr) << "slot " << slot;
    press(rack(slot));
    fh().SellSword();
    frames(1);
  }
  // The end of a forge run into `slot` with the given grade.
  void finishRun(int slot, const std::string& grade, int price) {
    GameManager& gm = GameManager::Instance();
    gm.currentSwordNumber = slot;
    gm.SwordType = grade;
    gm.SwordPrice = price;
    fh().StopForge();
    frames(1);
  }
  fs::path note() const { return data.path() / kSaleFileName; }
  void putNote(const SaleNote& n) const { std::ofstream(note(), std::ios::binary) << sword_sale::encode(n); }
  bool exists(const std::string& name) const { return fs::exists(fs::symlink_status(data.path() / name)); }
  void putText(int slot, const std::string& text) const { std::ofstream(slotFile(slot), std::ios::binary) << text; }
  std::string textOf(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
};

// While it lives every open fails with EMFILE (no file number left to give): files that are
// there and intact, but cannot be read.
class NoFreeFiles {
 public:
  NoFreeFiles() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(lowest);
    rlimit r = saved_;
    r.rlim_cur = rlim_t(lowest);
    ::setrlimit(RLIMIT_NOFILE, &r);
  }
  ~NoFreeFiles() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  NoFreeFiles(const NoFreeFiles&) = delete;
  NoFreeFiles& operator=(const NoFreeFiles&) = delete;

 private:
  rlimit saved_{};
};

SaleNote noteFor(int slot, const SwordData& d, int before) {
  return SaleNote{slot, d.swordNumber, d.swordDye, d.swordPrice, before, before + d.swordPrice};
}

}  // namespace

TEST(SaleNote, RoundTripsAndRefusesEveryCutFlipAndInconsistentBalance) {
  SaleNote n{7, 12, 3, 60, 40, 100};
  std::string text = sword_sale::encode(n);
  EXPECT_EQ(text.substr(0, text.rfind("end ")),
            "emberforge-sale 1\nslot=7\nsword=12\ndye=3\nprice=60\nbefore=40\nafter=100\n");
  SaleNote out;
  ASSERT_TRUE(sword_sale::decode(text, out));
  EXPECT_EQ(out, n);
  for (size_t i = 0; i < text.size(); ++i) {
    SaleNote o{1, 1, 1, 1, 1, 2};
    EXPECT_FALSE(sword_sale::decode(text.substr(0, i), o)) << "cut at " << i;
    std::string flipped = text;
    flipped[i] = char(flipped[i] ^ 0x04);
    EXPECT_FALSE(sword_sale::decode(flipped, o)) << "flip at " << i;
    EXPECT_EQ(o, (SaleNote{1, 1, 1, 1, 1, 2})) << "a refused note leaves the output alone";
  }
  for (const SaleNote& bad : {SaleNote{0, 1, 1, 5, 0, 5}, SaleNote{25, 1, 1, 5, 0, 5}, SaleNote{3, 1, 1, 5, 0, 6}})
    EXPECT_FALSE(sword_sale::decode(sword_sale::encode(bad), out)) << bad.slot << " " << bad.after;
  // The balance saturates instead of wrapping, and the note agrees.
  SaleNote top{2, 1, 1, 50, INT_MAX - 10, INT_MAX};
  EXPECT_EQ(sword_sale::addCoins(INT_MAX - 10, 50), INT_MAX);
  EXPECT_TRUE(sword_sale::decode(sword_sale::encode(top), out));
}

// Every state a kill can leave a sale in, and what the next start makes of it. Each one is
// finished exactly once: run the start again and nothing more changes.
TEST_F(SavesTest, ASaleStoppedAtAnyStepIsFinishedOnceAtTheNextStart) {
  const SwordData sword = fullRecord(4, 2, 7, "Rare", 60);
  struct Case {
    const char* what;
    bool noteWritten;
    bool coinsPaid;
    bool slotEmptied;
    int coinsAfter;
    bool swordStays;
  };
  const Case cases[] = {
      {"before the note", false, false, false, 40, true},
      {"after the note", true, false, false, 100, false},
      {"after the coins", true, true, false, 100, false},
      {"after the slot", true, true, true, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stock({{4, sword}, {9, fullRecord(9, 1, 8, "Common", 20)}}, 8);
    _PlayerPrefs::SetCoins(c.coinsPaid ? 100 : 40);
    if (c.slotEmptied) putSlot(4, SwordData{});
    if (c.noteWritten) putNote(noteFor(4, sword, 40));
    for (int start = 0; start < 2; ++start) {
      loadRack();
      EXPECT_EQ(_PlayerPrefs::GetCoins(), c.coinsAfter) << "start " << start;
      EXPECT_EQ(slotRecord(4), c.swordStays ? sword : SwordData{});
      EXPECT_EQ(rack(4) != nullptr, c.swordStays);
      EXPECT_EQ(slotRecord(9), fullRecord(9, 1, 8, "Common", 20)) << "other slots untouched";
      EXPECT_FALSE(exists(kSaleFileName));
    }
  }
}

// A read that fails is no answer: the note stays, the coins are not paid again, and the sword
// cannot be sold while its slot cannot be read.
TEST_F(SavesTest, ASaleWhoseSlotCannotBeReadStaysPendingAndThatSwordCannotBeSold) {
  const SwordData sword = fullRecord(4, 2, 7, "Rare", 60);
  stock({{4, sword}}, 7);
  _PlayerPrefs::SetCoins(100);  // paid, the slot not emptied yet
  putNote(noteFor(4, sword, 40));
  fs::remove(slotFile(4));
  ASSERT_EQ(::mkfifo(slotFile(4).c_str(), 0600), 0);
  loadRack();
  EXPECT_TRUE(exists(kSaleFileName)) << "the note stays";
  EXPECT_EQ(_PlayerPrefs::GetCoins(), 100);

  // The slot reads again later in the session: the sword stands, but a sale is refused.
  fs::remove(slotFile(4));
  putSlot(4, sword);
  loadRack();
  EXPECT_TRUE(exists(kSaleFileName));
  sell(4);
  EXPECT_EQ(_PlayerPrefs::GetCoins(), 100) << "not paid twice";
  EXPECT_EQ(slotRecord(4), sword);
  EXPECT_NE(rack(4), nullptr);
}

// Opening the smithy with every file there intact but unreadable (here: no file number left)
// retires nothing and writes nothing, even on a first start; once they read, the rack is whole.
// (Not in the sanitizer build: its checks need file numbers of their own to look at memory, so
// they fail there first. kill.open_errors, the campaign of failing opens, covers the same ground.)
#if !defined(EF_SANITIZED)
TEST_F(SavesTest, SlotFilesThatCannotBeReadAreNeitherRetiredNorOverwritten) {
  stock({{1, fullRecord(1, 2, 1, "Rare", 60)},
         {2, fullRecord(2, 4, 2, "Epic", 75)},
         {3, fullRecord(3, 1, 3, "Common", 20)}},
        3);
  _PlayerPrefs::SetGameStartInt(0);  // as though the settings had been lost
  std::vector<sword_tests::Bytes> before;
  for (int s = 1; s <= 24; ++s) before.push_back(slotBytes(s));
  {
    NoFreeFiles limit;
    load();
    frames(1);
    fh().StartForge();
  }
  EXPECT_EQ(GameManager::Instance().currentSwordNumber, 0) << "no slot is known to be free";
  for (int s = 1; s <= 24; ++s) EXPECT_EQ(slotBytes(s), before[size_t(s - 1)]) << "slot " << s;
  for (const auto& e : fs::directory_iterator(data.path()))
    EXPECT_EQ(e.path().filename().string().find(".corrupt"), std::string::npos) << e.path();
  EXPECT_TRUE(SaveData::takeUnreadableNotice()) << "the player is told";
  loadRack();
  EXPECT_EQ(rackSwords().size(), 3u);
  EXPECT_FALSE(Sword::Static->SaveDummyData(1)) << "not written in this session";
}
#endif

// A slot file copied over another: one sword, once on the rack, sold once.
TEST_F(SavesTest, ACopiedSlotFileIsSetAsideSoTheSwordStandsAndSellsOnce) {
  const SwordData sword = fullRecord(1, 2, 5, "Rare", 60);
  stock({{1, sword}}, 5);
  fs::copy_file(slotFile(1), slotFile(5), fs::copy_options::overwrite_existing);
  _PlayerPrefs::SetCoins(0);
  ef::LogCapture log;
  loadRack();
  EXPECT_TRUE(log.contains("copy of sword 5"));
  EXPECT_EQ(rackSwords().size(), 1u);
  EXPECT_NE(rack(1), nullptr);
  EXPECT_EQ(slotRecord(5), SwordData{});
  EXPECT_EQ(sword_tests::readBytes(data.path() / "sword.dat5.copy"), sword_tests::readBytes(slotFile(1)));
  sell(1);
  loadRack();
  EXPECT_TRUE(rackSwords().empty());
  EXPECT_EQ(_PlayerPrefs::GetCoins(), 60);
}

TEST_F(SavesTest, ASaleNoteThatNoLongerMatchesTheStoresChangesNothing) {
  const SwordData sword = fullRecord(4, 2, 7, "Rare", 60);
  // The balance moved on outside the game: neither paid again nor the sword lost.
  stock({{4, sword}}, 7);
  _PlayerPrefs::SetCoins(555);
  putNote(noteFor(4, sword, 40));
  ef::LogCapture log;
  loadRack();
  EXPECT_EQ(_PlayerPrefs::GetCoins(), 555);
  EXPECT_EQ(slotRecord(4), sword);
  EXPECT_FALSE(exists(kSaleFileName));
  EXPECT_TRUE(log.contains("matches neither"));

  // A damaged note is kept aside, and pays nothing.
  std::ofstream(note(), std::ios::binary) << "emberforge-sale 1\nslot=4\n";
  loadRack();
  EXPECT_EQ(_PlayerPrefs::GetCoins(), 555);
  EXPECT_EQ(slotRecord(4), sword);
  EXPECT_TRUE(exists(std::string(kSaleFileName) + ".corrupt"));
  EXPECT_TRUE(log.contains("is damaged"));
}

TEST_F(SavesTest, ASaleWritesItsNoteFirstAndLeavesNothingBehind) {
  stock({{4, fullRecord(4, 2, 7, "Rare", 60)}}, 7);
  _PlayerPrefs::SetCoins(40);
  loadRack();
  sell(4);
  EXPECT_EQ(_PlayerPrefs::GetCoins(), 100);
  EXPECT_EQ(slotBytes(4), sword_tests::goldenEmpty());
  EXPECT_FALSE(exists(kSaleFileName));
  EXPECT_EQ(rack(4), nullptr);
}

TEST_F(SavesTest, ARecordNamingAnotherSlotStandsAndIsSoldFromItsOwnFile) {
  // sword.dat3 holds a record that says slot 5; slot 5 holds a sword of its own.
  stock({{3, fullRecord(5, 1, 1, "Common", 40)}, {5, fullRecord(5, 4, 2, "Epic", 75)}}, 2);
  _PlayerPrefs::SetCoins(0);
  ef::LogCapture log;
  loadRack();
  EXPECT_EQ(log.count("names slot 5"), 1);
  ASSERT_NE(rack(3), nullptr);
  EXPECT_NE(rack(5), nullptr);
  sell(3);
  EXPECT_EQ(_PlayerPrefs::GetCoins(), 40);
  EXPECT_EQ(slotRecord(3), SwordData{});
  EXPECT_EQ(slotRecord(5), fullRecord(5, 4, 2, "Epic", 75)) << "the other slot keeps its sword";
  for (int again = 0; again < 3; ++again) {
    loadRack();
    EXPECT_EQ(rack(3), nullptr);
  }
  EXPECT_EQ(_PlayerPrefs::GetCoins(), 40) << "sold once";
}

TEST_F(SavesTest, AStoredSwordThatWasNeverCountedIsCountedBeforeTheRackLooks) {
  // A kill between the slot write and the count, on the very first sword.
  stock({{1, fullRecord(1, 2, 1, "Rare", 60)}}, 0);
  loadRack();
  EXPECT_EQ(_PlayerPrefs::GetSwordsTotalNumber(), 1);
  EXPECT_NE(rack(1), nullptr) << "the rack shows it on the first load";
  fh().StartForge();
  EXPECT_EQ(GameManager::Instance().currentSwordNumber, 2) << "its slot is not reused";
}

TEST_F(SavesTest, TheEndOfARunStoresTheSwordFirstAndCountsOnlyWhatWasStored) {
  stock({}, 3);
  loadRack();
  finishRun(1, "Rare", 60);
  EXPECT_EQ(slotRecord(1), fullRecord(1, mould, 4, "Rare", 60));
  EXPECT_EQ(_PlayerPrefs::GetSwordsTotalNumber(), 4);

  // A grade the reader would refuse is never written: the old file stays, nothing is counted.
  loadRack();
  ef::LogCapture log;
  finishRun(2, std::string(70000, 'R'), 60);
  EXPECT_EQ(slotBytes(2), sword_tests::goldenEmpty());
  EXPECT_EQ(_PlayerPrefs::GetSwordsTotalNumber(), 4);
  EXPECT_TRUE(log.contains("could not be read back"));
  loadRack();
  finishRun(2, "Bad \xff grade", 60);
  EXPECT_EQ(slotBytes(2), sword_tests::goldenEmpty());
  EXPECT_EQ(_PlayerPrefs::GetSwordsTotalNumber(), 4);
}

TEST_F(SavesTest, TheLargestCountStaysWhereItIsAndTheRackStays) {
  stock({{1, fullRecord(1, 2, INT_MAX, "Rare", 60)}}, INT_MAX);
  loadRack();
  ef::LogCapture log;
  finishRun(2, "Common", 20);
  EXPECT_EQ(_PlayerPrefs::GetSwordsTotalNumber(), INT_MAX);
  EXPECT_EQ(slotRecord(2), fullRecord(2, mould, INT_MAX, "Common", 20));
  EXPECT_TRUE(log.contains("at its largest"));
  loadRack();
  EXPECT_NE(rack(1), nullptr);
  EXPECT_NE(rack(2), nullptr);
}

TEST_F(SavesTest, PlantedLinksAreNeverFollowedAndStaleTemporaryFilesGo) {
  testing_support::TempDir outside;
  fs::path victim = outside.path() / "victim";
  std::ofstream(victim) << "keep me";
  stock({}, 0);
  for (const char* name : {"sword.dat1.tmp", "sword.dat1.tmp.1.1", "sale.pending.tmp", "sword.dat24.tmp.77.3"})
    fs::create_symlink(victim, data.path() / name);
  std::ofstream(data.path() / "sword.dat25.tmp") << "not ours";
  loadRack();
  for (const char* name : {"sword.dat1.tmp", "sword.dat1.tmp.1.1", "sale.pending.tmp", "sword.dat24.tmp.77.3"})
    EXPECT_FALSE(exists(name)) << name;
  EXPECT_TRUE(exists("sword.dat25.tmp"));
  // The same names planted again after the start: writes make names of their own.
  fs::create_symlink(victim, data.path() / "sword.dat1.tmp");
  finishRun(1, "Rare", 60);
  EXPECT_EQ(slotRecord(1), fullRecord(1, mould, 1, "Rare", 60));
  EXPECT_FALSE(fs::is_symlink(slotFile(1)));
  EXPECT_EQ(textOf(victim), "keep me");
}

TEST_F(SavesTest, EveryDamagedSlotIsKeptAndOneThatCannotBeIsNeverOverwritten) {
  stock({}, 0);
  loadRack();
  // Two damaged files in turn: both are kept.
  for (const char* junk : {"first junk", "second junk"}) {
    putText(1, junk);
    loadRack();
    fh().StartForge();
    EXPECT_EQ(GameManager::Instance().currentSwordNumber, 1);
    finishRun(1, "Rare", 60);
  }
  EXPECT_EQ(textOf(data.path() / "sword.dat1.corrupt"), "first junk");
  EXPECT_EQ(textOf(data.path() / "sword.dat1.corrupt.2"), "second junk");

  // No name left to keep slot 2's damaged file under: the slot counts as taken.
  putSlot(1, fullRecord(1, 1, 1, "Common", 10));
  putText(2, "third junk");
  std::ofstream(data.path() / "sword.dat2.corrupt") << "x";
  for (int n = 2; n <= 1000; ++n) std::ofstream(data.path() / ("sword.dat2.corrupt." + std::to_string(n))) << "x";
  loadRack();
  ef::LogCapture log;
  fh().StartForge();
  EXPECT_EQ(GameManager::Instance().currentSwordNumber, 3);
  EXPECT_TRUE(log.contains("counts as taken"));
  EXPECT_FALSE(Sword::Static->SaveDummyData(2));
  EXPECT_EQ(textOf(slotFile(2)), "third junk");
}

TEST_F(SavesTest, APipeNamedLikeASlotIsNeverWaitedOn) {
  stock({}, 1);
  fs::remove(slotFile(2));
  ASSERT_EQ(::mkfifo(slotFile(2).c_str(), 0600), 0);
  ::alarm(20);  // a read that blocks ends the test program instead of hanging it
  ef::LogCapture log;
  loadRack();
  EXPECT_TRUE(log.contains("not a regular file"));
  fh().StartForge();
  ::alarm(0);
  EXPECT_EQ(GameManager::Instance().currentSwordNumber, 1);
}
