// The game state record and the stored progress keys behind _PlayerPrefs.
#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/settings.hpp"
#include "game/state/game_manager.hpp"
#include "game/state/player_prefs.hpp"
#include "tests/support/test_support.hpp"

using testing_support::TempDir;

namespace {

// Checks two separate stores of game state: the GameManager record, which lives as long as the
// process, and the _PlayerPrefs values, which go through the current world's Settings and outlive
// that world on disk. The fixture resets the process-wide instances before and after each test, so
// values written by one test cannot reach another. The prefs tests create a World and point its
// data folder at a temporary directory before calling the facade, whose functions take no world
// argument.
class GameManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { ef::processInstances().reset(); }
  void TearDown() override { ef::processInstances().reset(); }
};

}  // namespace

TEST_F(GameManagerTest, FirstInstanceHoldsTheInitialValuesOfEveryFieldInOrder) {
  const std::vector<std::pair<std::string_view, std::string>> expected = {
      {"gameover", "false"},
      {"timeover", "false"},
      {"win", "false"},
      {"b_ExitDialogEnable", "false"},
      {"tag", "false"},
      {"onetime", "true"},
      {"Fade", "false"},
      {"MobileControls", "true"},
      {"CountForRateUs", "0"},
      {"Mode", "1"},
      {"sound", "true"},
      {"isHammerPicked", "false"},
      {"startMelting", "false"},
      {"TinMinerals", "1"},
      {"SilverMinerals", "1"},
      {"CopperMinerals", "1"},
      {"GoldMinerals", "1"},
      {"IronMinerals", "1"},
      {"DaimondMinerals", "1"},
      {"SteelMinerals", "1"},
      {"GlassMinerals", "1"},
      {"CommonSwords", "2"},
      {"UnCommonSwords", "2"},
      {"RareSwords", "2"},
      {"EpicSwords", "2"},
      {"StraightSwordCounter", "0"},
      {"SwordPrice", "0"},
      {"dummyDyeNumber", "0"},
      {"dummySwordNumber", "0"},
      {"dummySwordPrice", "0"},
      {"currentSwordNumber", "0"},
      {"dummySwordid", "0"},
      {"SwordType", "none"},
      {"dummySwordType", "none"},
      {"dummySwordBool", "false"},
      {"isOverPopup", "false"},
  };
  const auto& names = GameManager::fieldNames();
  // The sizes must match before the loop indexes names by the expected position. A field that is
  // added, removed or moved fails here until the table is changed to match.
  ASSERT_EQ(names.size(), expected.size());
  GameManager& gm = GameManager::Instance();
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(names[i], expected[i].first) << "field " << i + 1;
    EXPECT_EQ(gm.getField(expected[i].first), expected[i].second) << expected[i].first;
  }
  // The same, read directly, for the fields the game leans on most.
  EXPECT_EQ(gm.Mode, 1);
  EXPECT_TRUE(gm.sound);
  EXPECT_TRUE(gm.MobileControls);
  // An unset sword type is an empty optional; "none" in the table above is just its text form.
  EXPECT_FALSE(gm.SwordType.has_value());
  EXPECT_EQ(gm.DaimondMinerals, 1);
  EXPECT_EQ(gm.UnCommonSwords, 2);
}

TEST_F(GameManagerTest, InstanceIsOneObjectAndWritesShowThroughEveryCall) {
  GameManager& a = GameManager::Instance();
  GameManager& b = GameManager::Instance();
  // Addresses are compared, not values, so two equal copies would fail.
  EXPECT_EQ(&a, &b);
  a.Mode = 2;
  a.SwordType = "Epic";
  EXPECT_EQ(b.Mode, 2);
  EXPECT_EQ(GameManager::Instance().SwordType, "Epic");
  // Worlds and their scenes come and go; the record stays.
  {
    ef::World w;
    w.frame(1.0f / 60.0f);
  }
  EXPECT_EQ(&GameManager::Instance(), &a);
  EXPECT_EQ(GameManager::Instance().Mode, 2);
  // The reset restores the values in place, which is why the references a and b can still be used
  // after it.
  ef::processInstances().reset();
  EXPECT_EQ(&GameManager::Instance(), &a) << "the test reset keeps the one object";
  EXPECT_EQ(a.Mode, 1);
  EXPECT_FALSE(a.SwordType.has_value());
}

TEST_F(GameManagerTest, FieldsAreWrittenByNameFromTextAndBadTextChangesNothing) {
  GameManager& gm = GameManager::Instance();
  struct Case {
    const char* field;
    const char* text;
    bool ok;
    std::string after;
  };
  // The rows run in order on one record, so a refused row expects the value left by the row before
  // it: "2x" leaves Mode at -7. 2147483648 is one past the largest 32-bit signed integer and is
  // refused, not wrapped. For the sword types, "none" clears the value, while empty text stores an
  // empty string.
  const std::vector<Case> cases = {
      {"sound", "false", true, "false"},   {"sound", "0", false, "false"},
      {"sound", "TRUE", false, "false"},   {"Mode", "2", true, "2"},
      {"Mode", "-7", true, "-7"},          {"Mode", "2x", false, "-7"},
      {"Mode", "", false, "-7"},           {"Mode", "2147483648", false, "-7"},
      {"SwordType", "Rare", true, "Rare"}, {"SwordType", "none", true, "none"},
      {"dummySwordType", "", true, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gm.setField(c.field, c.text), c.ok) << c.field << " <- " << c.text;
    EXPECT_EQ(gm.getField(c.field), c.after) << c.field << " <- " << c.text;
  }
  EXPECT_EQ(gm.Mode, -7);
  // Comparing with an optional that holds "" tells an empty string apart from no value at all.
  EXPECT_EQ(gm.dummySwordType, std::optional<std::string>(""));
  EXPECT_FALSE(gm.setField("NoSuchField", "1"));
  EXPECT_EQ(gm.getField("NoSuchField"), std::nullopt);
  EXPECT_EQ(gm.getField("mode"), std::nullopt) << "names are exact";
}

namespace {

// Ties a storage key to its setter and getter, so one loop can check all the pairs.
struct Pair {
  const char* key;
  void (*set)(int32_t);
  int32_t (*get)();
};

// Built once on first use. The order matters to the test below, which numbers the values by
// position, so a row inserted above Consent changes the value expected for it.
const std::vector<Pair>& pairs() {
  static const std::vector<Pair> p = {
      {"Level", _PlayerPrefs::SetLevelNumber, _PlayerPrefs::GetLevelNumber},
      {"levelConditions", _PlayerPrefs::SetCurrentLevelNumber, _PlayerPrefs::GetCurrentLevelNumber},
      {"M1Level", _PlayerPrefs::SetM1LevelNumber, _PlayerPrefs::GetM1LevelNumber},
      {"M2Level", _PlayerPrefs::SetM2LevelNumber, _PlayerPrefs::GetM2LevelNumber},
      {"M1levelConditions", _PlayerPrefs::SetM1CurrentLevelNumber, _PlayerPrefs::GetM1CurrentLevelNumber},
      {"M2levelConditions", _PlayerPrefs::SetM2CurrentLevelNumber, _PlayerPrefs::GetM2CurrentLevelNumber},
      {"Coins", _PlayerPrefs::SetCoins, _PlayerPrefs::GetCoins},
      {"Policy", _PlayerPrefs::SetPolicy, _PlayerPrefs::GetPolicy},
      {"Rate", _PlayerPrefs::SetRateUs, _PlayerPrefs::GetRateUs},
      {"Dye", _PlayerPrefs::SetDyeNumber, _PlayerPrefs::GetDyeNumber},
      {"Swords", _PlayerPrefs::SetSwordsTotalNumber, _PlayerPrefs::GetSwordsTotalNumber},
      {"GameStart", _PlayerPrefs::SetGameStartInt, _PlayerPrefs::GetGameStartInt},
      {"Consent", _PlayerPrefs::SetConsent, _PlayerPrefs::GetConsent},
  };
  return p;
}

}  // namespace

TEST(PlayerPrefs, EveryPairStoresUnderItsOwnKeyAndAbsentKeysReadZero) {
  TempDir dir;
  ef::World world;
  // The folder is set before Settings is first requested, so the store works in the temporary
  // directory and starts empty.
  world.service<ef::Platform>().dataFolder = dir.str();
  auto& store = world.service<ef::Settings>();
  for (const auto& p : pairs()) EXPECT_EQ(p.get(), 0) << p.key;

  // Each pair gets its own number, 101 for Level up to 113 for Consent. Two pairs sharing a key,
  // or a getter reading another pair's key, would therefore show up as a wrong value.
  int32_t v = 100;
  for (const auto& p : pairs()) {
    p.set(++v);
    EXPECT_EQ(p.get(), v) << p.key;
    EXPECT_EQ(store.getInt(p.key), v) << "stored under \"" << p.key << "\"";
  }
  EXPECT_EQ(store.values().size(), pairs().size()) << "no pair writes a second key";
  EXPECT_FALSE(store.hasKey("ConsentSet"));
  store.setInt("ConsentSet", 1);
  // Consent is the thirteenth pair, so it holds 100 + 13. Writing 1 under ConsentSet must not
  // change what it reads.
  EXPECT_EQ(_PlayerPrefs::GetConsent(), 113);

  // A value written from elsewhere is read by the facade.
  store.setInt("Coins", -5);
  EXPECT_EQ(_PlayerPrefs::GetCoins(), -5);
}

TEST(PlayerPrefs, ProgressSurvivesARestart) {
  // Declared before both worlds, so the directory outlives them and the second world finds what
  // the first one left.
  TempDir dir;
  {
    // The inner block destroys the first world before the second is created, which stands in for
    // quitting the game. No save is called here, so the setters or the world's end must write the
    // values out.
    ef::World first;
    first.service<ef::Platform>().dataFolder = dir.str();
    _PlayerPrefs::SetM2LevelNumber(4);
    _PlayerPrefs::SetCoins(250);
    _PlayerPrefs::SetGameStartInt(1);
  }
  ef::World second;
  second.service<ef::Platform>().dataFolder = dir.str();
  EXPECT_EQ(_PlayerPrefs::GetM2LevelNumber(), 4);
  EXPECT_EQ(_PlayerPrefs::GetCoins(), 250);
  EXPECT_EQ(_PlayerPrefs::GetGameStartInt(), 1);
  // Dye was not set in the first run, so it must still read 0 after the reload.
  EXPECT_EQ(_PlayerPrefs::GetDyeNumber(), 0);
}
