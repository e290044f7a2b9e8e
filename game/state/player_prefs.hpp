#pragma once
// _PlayerPrefs: the game's facade over the stored settings, one pair of operations per stored
// key so that no other code spells a key name. No state of its own; it works on the settings of
// the running world. A key never written reads 0.
//
//   SetLevelNumber(x) / GetLevelNumber()                   "Level"            (unused)
//   SetCurrentLevelNumber(x) / GetCurrentLevelNumber()     "levelConditions"  (unused)
//   SetM1LevelNumber(x) / GetM1LevelNumber()               "M1Level"          (unused)
//   SetM2LevelNumber(x) / GetM2LevelNumber()               "M2Level"          highest unlocked training level
//   SetM1CurrentLevelNumber(x) / GetM1CurrentLevelNumber() "M1levelConditions" (unused)
//   SetM2CurrentLevelNumber(x) / GetM2CurrentLevelNumber() "M2levelConditions" training level chosen
//   SetCoins(x) / GetCoins()                               "Coins"
//   SetPolicy(x) / GetPolicy()                             "Policy"           1 once accepted
//   SetRateUs(x) / GetRateUs()                             "Rate"             1 once rated
//   SetDyeNumber(x) / GetDyeNumber()                       "Dye"              mould 1..5
//   SetSwordsTotalNumber(x) / GetSwordsTotalNumber()       "Swords"           swords forged
//   SetGameStartInt(num) / GetGameStartInt()               "GameStart"        1 once slots exist
//   SetConsent(x) / GetConsent()                           "Consent"
// "ConsentSet" has no pair: the main menu writes it through the settings directly.
//   SwordsTotalNumberKnown(out)   "Swords" as stored, read again now when the stored settings
//                                 could not be read at the start; false when it still cannot be
//
// Training records and the ghost (keys of their own; no key above changes meaning):
//   SetBestTime(level, x) / GetBestTime(level)             "BestTime1".."BestTime10"  best time, ms; 0 none
//   SetStars(level, x) / GetStars(level)                   "Stars1".."Stars10"        0 to 3
//   SetGhostOn(x) / GetGhostOn()                           "GhostOn"  0 off, else on; on while absent
// A level outside 1..10 is logged and stores nothing; it reads 0.
//
// The player's settings (keys of their own; each one absent is the game as it always was):
//   SetMusicVolume(x) / GetMusicVolume()                   "MusicVolume"    0 to 100 %; 100 while absent
//   SetEffectsVolume(x) / GetEffectsVolume()               "EffectsVolume"  0 to 100 %; 100 while absent
//   SetVibration(x) / GetVibration()                       "Vibration"      0 off, else on; on while absent
//   SetLeftHanded(x) / GetLeftHanded()                     "LeftHanded"     1: stick right, look pad left
//   SetReducedMotion(x) / GetReducedMotion()               "ReducedMotion"  1: no shake, gentler motion
//   SetGradeMarks(x) / GetGradeMarks()                     "GradeMarks"     1: each grade's shape and letter
//   SetTextScale(x) / GetTextScale()                       "TextScale"      100, 125 or 150 %; 100 while absent
// Volumes are kept within 0..100 and the text size within 100..150, written or read.

// The collection, the goals and the smithy's upgrades (keys of their own):
//   SetForged(mould, grade, x) / GetForged(mould, grade)   "Forged3Epic" ...  swords of that mould
//                                                          (1..5) and grade forged so far
//   SetBestPrice(mould, grade, x) / GetBestPrice(...)      "BestPrice3Epic"   the best price of one
//   SetCoinsEarned(x) / GetCoinsEarned()                   "CoinsEarned"      every coin sales paid
//   SetSwordsSold(x) / GetSwordsSold()                     "SwordsSold"       swords sold so far
//   SetGoal(n, x) / GetGoal(n)                             "Goal1".. : 0 open, 1 reached, 2 collected
//   SetOwned(n, x) / GetOwned(n)                           "Owned1".. : 1 once upgrade n is bought
// A mould, grade or number out of range is logged and stores nothing; it reads 0.
//
// Several keys in one durable write (all reach the disk or none, whatever stops the process):
//   _PlayerPrefs::Together().Coins(40).Owned(3, 1).Write()     true when saved
//   _PlayerPrefs::Revision()   grows whenever a stored value changes (for readers that watch)

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/settings.hpp"

class _PlayerPrefs {
 public:
  _PlayerPrefs() = default;

  static void SetLevelNumber(int32_t x);
  static int32_t GetLevelNumber();
  static void SetCurrentLevelNumber(int32_t x);
  static int32_t GetCurrentLevelNumber();
  static void SetM1LevelNumber(int32_t x);
  static int32_t GetM1LevelNumber();
  static void SetM2LevelNumber(int32_t x);
  static int32_t GetM2LevelNumber();
  static void SetM1CurrentLevelNumber(int32_t x);
  static int32_t GetM1CurrentLevelNumber();
  static void SetM2CurrentLevelNumber(int32_t x);
  static int32_t GetM2CurrentLevelNumber();
  static void SetCoins(int32_t x);
  static int32_t GetCoins();
  static void SetPolicy(int32_t x);
  static int32_t GetPolicy();
  static void SetRateUs(int32_t x);
  static int32_t GetRateUs();
  static void SetDyeNumber(int32_t x);
  static int32_t GetDyeNumber();
  static void SetSwordsTotalNumber(int32_t x);
  static int32_t GetSwordsTotalNumber();
  [[nodiscard]] static bool SwordsTotalNumberKnown(int32_t& out);
  static void SetGameStartInt(int32_t num);
  static int32_t GetGameStartInt();
  static void SetConsent(int32_t x);
  static int32_t GetConsent();

  static void SetBestTime(int level, int32_t x);
  static int32_t GetBestTime(int level);
  static void SetStars(int level, int32_t x);
  static int32_t GetStars(int level);
  static void SetGhostOn(int32_t x);
  static int32_t GetGhostOn();

  static void SetMusicVolume(int32_t x);
  static int32_t GetMusicVolume();
  static void SetEffectsVolume(int32_t x);
  static int32_t GetEffectsVolume();
  static void SetVibration(int32_t x);
  static int32_t GetVibration();
  static void SetLeftHanded(int32_t x);
  static int32_t GetLeftHanded();
  static void SetReducedMotion(int32_t x);
  static int32_t GetReducedMotion();
  static void SetGradeMarks(int32_t x);
  static int32_t GetGradeMarks();
  static void SetTextScale(int32_t x);
  static int32_t GetTextScale();

  static void SetForged(int mould, std::string_view grade, int32_t x);
  static int32_t GetForged(int mould, std::string_view grade);
  static void SetBestPrice(int mould, std::string_view grade, int32_t x);
  static int32_t GetBestPrice(int mould, std::string_view grade);
  static void SetCoinsEarned(int32_t x);
  static int32_t GetCoinsEarned();
  static void SetSwordsSold(int32_t x);
  static int32_t GetSwordsSold();
  static void SetGoal(int n, int32_t x);
  static int32_t GetGoal(int n);
  static void SetOwned(int n, int32_t x);
  static int32_t GetOwned(int n);

  static constexpr int kMostGoals = 99;
  static constexpr int kMostUpgrades = 99;

  // Keys gathered and written together.
  class Together {
   public:
    Together& Coins(int32_t x);
    Together& SwordsTotalNumber(int32_t x);
    Together& Forged(int mould, std::string_view grade, int32_t x);
    Together& BestPrice(int mould, std::string_view grade, int32_t x);
    Together& CoinsEarned(int32_t x);
    Together& SwordsSold(int32_t x);
    Together& Goal(int n, int32_t x);
    Together& Owned(int n, int32_t x);
    // What this write will store there, else what is stored: two swords of one kind counted in
    // one write count as two.
    [[nodiscard]] int32_t GetForged(int mould, std::string_view grade) const;
    [[nodiscard]] int32_t GetBestPrice(int mould, std::string_view grade) const;
    // One durable write of everything gathered; true when it reached the disk (the values are
    // kept in memory either way, and the next write tries again).
    bool Write();

   private:
    Together& put(std::string key, int32_t x);
    [[nodiscard]] int32_t get(const std::string& key) const;
    ef::SettingsMap values_;
  };
  [[nodiscard]] static uint64_t Revision();
};
