/*
 * Turns the game's named values into integer keys in the settings of the running world. Public
 * calls go through the local helpers: store() finds the settings, put() and get() move a plain
 * value, and getOr() supplies a default for a key not yet stored. The key builders check levels,
 * moulds, grades and numbers, and return an empty key for a bad one, which the later steps take as
 * nothing to do. Together works differently: it gathers values in a map and hands them over in one
 * call from Write().
 */
#include "game/state/player_prefs.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/settings.hpp"

namespace {

// Looks the world up on each call and keeps no pointer, so a change of world can't leave a stale
// one behind. Callers must handle null, which means no world is running; the error is already
// logged here.
ef::Settings* store() {
  ef::World* w = ef::currentWorld();
  if (!w) {
    ef::log::error("PREFS", "stored settings used with no running world");
    return nullptr;
  }
  return &w->service<ef::Settings>();
}

// With no world the value is dropped, and the caller isn't told beyond the log.
void put(std::string_view key, int32_t value) {
  if (ef::Settings* s = store()) s->setInt(key, value);
}

// A result of 0 can mean a stored 0, an absent key or no running world; callers that must tell
// absence apart use getOr().
int32_t get(std::string_view key) {
  ef::Settings* s = store();
  return s ? s->getInt(key) : 0;
}

// A training course's own key ("BestTime" + level), or empty (logged) for a level that is none.
std::string courseKey(std::string_view prefix, int level) {
  // The check keeps stray keys such as "Stars0" or "Stars11" out of the store.
  if (level < 1 || level > 10) {
    ef::log::error("PREFS", prefix, " of level ", level, ": there is no such course");
    return {};
  }
  return std::string(prefix) + std::to_string(level);
}

void putCourse(std::string_view prefix, int level, int32_t value) {
  // An empty key was already reported by courseKey, so the write is skipped without a second
  // message.
  if (std::string key = courseKey(prefix, level); !key.empty()) put(key, value);
}

// A key whose absence means something other than 0: today's look and behaviour.
int32_t getOr(std::string_view key, int32_t absent) {
  ef::Settings* s = store();
  // hasKey separates a stored 0 from no entry: vibration switched off returns 0, while a player
  // who never touched it gets the default 1. No running world also gives the default.
  if (!s || !s->hasKey(key)) return absent;
  return s->getInt(key);
}

int32_t getCourse(std::string_view prefix, int level) {
  std::string key = courseKey(prefix, level);
  return key.empty() ? 0 : get(key);
}

// A sword of the collection's key ("Forged" + mould + grade), or empty (logged) for none.
std::string swordKey(std::string_view prefix, int mould, std::string_view grade) {
  // The match is exact, capitals included: "Uncommon" passes, "UnCommon" is refused. The spelling
  // becomes part of the stored key, so changing a name here would cut off the counts saved under
  // it.
  static constexpr std::string_view kGrades[] = {"Common", "Uncommon", "Rare", "Epic"};
  bool known = false;
  for (std::string_view g : kGrades) known = known || g == grade;
  if (mould < 1 || mould > 5 || !known) {
    ef::log::error("PREFS", prefix, " of mould ", mould, " grade '", grade, "': there is no such sword");
    return {};
  }
  return std::string(prefix) + std::to_string(mould) + std::string(grade);
}

// Goal n's or upgrade n's key, or empty (logged) outside 1..most.
std::string numberedKey(std::string_view prefix, int n, int most) {
  // Both ends are allowed: with most at 99, goal 99 gets the key "Goal99" and goal 100 gets an
  // empty one.
  if (n < 1 || n > most) {
    ef::log::error("PREFS", prefix, " ", n, ": there is no such one");
    return {};
  }
  return std::string(prefix) + std::to_string(n);
}

// putKey and getKey accept the empty key of a refused sword or number: writing does nothing and
// reading gives 0, so the callers need no check of their own.
void putKey(const std::string& key, int32_t value) {
  if (!key.empty()) put(key, value);
}
int32_t getKey(const std::string& key) { return key.empty() ? 0 : get(key); }

}  // namespace

// These pairs store the value as given, with no range check. The strings are the names saved data
// is found under, and they don't always follow the method names ("levelConditions", "Dye"), so a
// changed string would lose what players have stored.
void _PlayerPrefs::SetLevelNumber(int32_t x) { put("Level", x); }
int32_t _PlayerPrefs::GetLevelNumber() { return get("Level"); }
void _PlayerPrefs::SetCurrentLevelNumber(int32_t x) { put("levelConditions", x); }
int32_t _PlayerPrefs::GetCurrentLevelNumber() { return get("levelConditions"); }
void _PlayerPrefs::SetM1LevelNumber(int32_t x) { put("M1Level", x); }
int32_t _PlayerPrefs::GetM1LevelNumber() { return get("M1Level"); }
void _PlayerPrefs::SetM2LevelNumber(int32_t x) { put("M2Level", x); }
int32_t _PlayerPrefs::GetM2LevelNumber() { return get("M2Level"); }
void _PlayerPrefs::SetM1CurrentLevelNumber(int32_t x) { put("M1levelConditions", x); }
int32_t _PlayerPrefs::GetM1CurrentLevelNumber() { return get("M1levelConditions"); }
void _PlayerPrefs::SetM2CurrentLevelNumber(int32_t x) { put("M2levelConditions", x); }
int32_t _PlayerPrefs::GetM2CurrentLevelNumber() { return get("M2levelConditions"); }
void _PlayerPrefs::SetCoins(int32_t x) { put("Coins", x); }
int32_t _PlayerPrefs::GetCoins() { return get("Coins"); }
void _PlayerPrefs::SetPolicy(int32_t x) { put("Policy", x); }
int32_t _PlayerPrefs::GetPolicy() { return get("Policy"); }
void _PlayerPrefs::SetRateUs(int32_t x) { put("Rate", x); }
int32_t _PlayerPrefs::GetRateUs() { return get("Rate"); }
void _PlayerPrefs::SetDyeNumber(int32_t x) { put("Dye", x); }
int32_t _PlayerPrefs::GetDyeNumber() { return get("Dye"); }
void _PlayerPrefs::SetSwordsTotalNumber(int32_t x) { put("Swords", x); }
int32_t _PlayerPrefs::GetSwordsTotalNumber() { return get("Swords"); }
// Tells a real 0 from a count that couldn't be read, which GetSwordsTotalNumber can't. With no
// world it returns false and leaves out untouched.
bool _PlayerPrefs::SwordsTotalNumberKnown(int32_t& out) {
  ef::Settings* s = store();
  if (!s) return false;
  if (s->usable()) {
    out = s->getInt("Swords");
    return true;
  }
  // The settings held in memory aren't usable here, so this one key is read from storage, and the
  // result of that read is passed on.
  return s->readStored("Swords", out);
}
void _PlayerPrefs::SetGameStartInt(int32_t num) { put("GameStart", num); }
int32_t _PlayerPrefs::GetGameStartInt() { return get("GameStart"); }
void _PlayerPrefs::SetConsent(int32_t x) { put("Consent", x); }
int32_t _PlayerPrefs::GetConsent() { return get("Consent"); }

// The level picks the key and the value goes in unchecked: keeping the stars within 0 to 3, or a
// time only when it is better, is up to the caller.
void _PlayerPrefs::SetBestTime(int level, int32_t x) { putCourse("BestTime", level, x); }
int32_t _PlayerPrefs::GetBestTime(int level) { return getCourse("BestTime", level); }
void _PlayerPrefs::SetStars(int level, int32_t x) { putCourse("Stars", level, x); }
int32_t _PlayerPrefs::GetStars(int level) { return getCourse("Stars", level); }
void _PlayerPrefs::SetGhostOn(int32_t x) { put("GhostOn", x); }
// The ghost is on until the player switches it off.
int32_t _PlayerPrefs::GetGhostOn() { return getOr("GhostOn", 1); }

// Clamped on the way in and again on the way out, because a value can also reach the settings
// without passing this setter. A stored 250 reads as 100.
void _PlayerPrefs::SetMusicVolume(int32_t x) { put("MusicVolume", std::clamp(x, 0, 100)); }
int32_t _PlayerPrefs::GetMusicVolume() { return std::clamp(getOr("MusicVolume", 100), 0, 100); }
void _PlayerPrefs::SetEffectsVolume(int32_t x) { put("EffectsVolume", std::clamp(x, 0, 100)); }
int32_t _PlayerPrefs::GetEffectsVolume() { return std::clamp(getOr("EffectsVolume", 100), 0, 100); }
void _PlayerPrefs::SetVibration(int32_t x) { put("Vibration", x); }
// Absent means on, hence getOr. The three switches below use plain get, since for them absent
// means off, which 0 already says.
int32_t _PlayerPrefs::GetVibration() { return getOr("Vibration", 1); }
void _PlayerPrefs::SetLeftHanded(int32_t x) { put("LeftHanded", x); }
int32_t _PlayerPrefs::GetLeftHanded() { return get("LeftHanded"); }
void _PlayerPrefs::SetReducedMotion(int32_t x) { put("ReducedMotion", x); }
int32_t _PlayerPrefs::GetReducedMotion() { return get("ReducedMotion"); }
void _PlayerPrefs::SetGradeMarks(int32_t x) { put("GradeMarks", x); }
int32_t _PlayerPrefs::GetGradeMarks() { return get("GradeMarks"); }
// Any size from 100 to 150 is kept, 110 included; limiting the choice to three sizes is the
// settings panel's work.
void _PlayerPrefs::SetTextScale(int32_t x) { put("TextScale", std::clamp(x, 100, 150)); }
int32_t _PlayerPrefs::GetTextScale() { return std::clamp(getOr("TextScale", 100), 100, 150); }

// Replaces the stored count, it doesn't add to it: to count one more sword the caller reads, adds
// and writes back.
void _PlayerPrefs::SetForged(int mould, std::string_view grade, int32_t x) {
  putKey(swordKey("Forged", mould, grade), x);
}
int32_t _PlayerPrefs::GetForged(int mould, std::string_view grade) { return getKey(swordKey("Forged", mould, grade)); }
void _PlayerPrefs::SetBestPrice(int mould, std::string_view grade, int32_t x) {
  putKey(swordKey("BestPrice", mould, grade), x);
}
int32_t _PlayerPrefs::GetBestPrice(int mould, std::string_view grade) {
  return getKey(swordKey("BestPrice", mould, grade));
}
void _PlayerPrefs::SetCoinsEarned(int32_t x) { put("CoinsEarned", x); }
int32_t _PlayerPrefs::GetCoinsEarned() { return get("CoinsEarned"); }
void _PlayerPrefs::SetSwordsSold(int32_t x) { put("SwordsSold", x); }
int32_t _PlayerPrefs::GetSwordsSold() { return get("SwordsSold"); }
// The number is checked against kMostGoals, not against how many goals the game really has.
void _PlayerPrefs::SetGoal(int n, int32_t x) { putKey(numberedKey("Goal", n, kMostGoals), x); }
int32_t _PlayerPrefs::GetGoal(int n) { return getKey(numberedKey("Goal", n, kMostGoals)); }
void _PlayerPrefs::SetOwned(int n, int32_t x) { putKey(numberedKey("Owned", n, kMostUpgrades), x); }
int32_t _PlayerPrefs::GetOwned(int n) { return getKey(numberedKey("Owned", n, kMostUpgrades)); }

// Inside Together this member hides the file's own put(), so the calls below only gather and the
// settings stay untouched until Write(). A refused key drops its own value while the rest of the
// batch goes on. Giving the same key twice keeps the later value.
_PlayerPrefs::Together& _PlayerPrefs::Together::put(std::string key, int32_t x) {
  if (!key.empty()) values_[std::move(key)] = x;
  return *this;
}
_PlayerPrefs::Together& _PlayerPrefs::Together::Coins(int32_t x) { return put("Coins", x); }
_PlayerPrefs::Together& _PlayerPrefs::Together::SwordsTotalNumber(int32_t x) { return put("Swords", x); }
_PlayerPrefs::Together& _PlayerPrefs::Together::Forged(int mould, std::string_view grade, int32_t x) {
  return put(swordKey("Forged", mould, grade), x);
}
_PlayerPrefs::Together& _PlayerPrefs::Together::BestPrice(int mould, std::string_view grade, int32_t x) {
  return put(swordKey("BestPrice", mould, grade), x);
}
_PlayerPrefs::Together& _PlayerPrefs::Together::CoinsEarned(int32_t x) { return put("CoinsEarned", x); }
_PlayerPrefs::Together& _PlayerPrefs::Together::SwordsSold(int32_t x) { return put("SwordsSold", x); }
_PlayerPrefs::Together& _PlayerPrefs::Together::Goal(int n, int32_t x) {
  return put(numberedKey("Goal", n, kMostGoals), x);
}
_PlayerPrefs::Together& _PlayerPrefs::Together::Owned(int n, int32_t x) {
  return put(numberedKey("Owned", n, kMostUpgrades), x);
}

// Gathered values win over stored ones. With 4 stored, Forged(3, "Epic", 5) makes GetForged return
// 5, so a second sword in the same batch is counted as 6. An empty key is never in the map and
// falls through to getKey, which gives 0.
int32_t _PlayerPrefs::Together::get(const std::string& key) const {
  auto it = values_.find(key);
  return it != values_.end() ? it->second : getKey(key);
}
int32_t _PlayerPrefs::Together::GetForged(int mould, std::string_view grade) const {
  return get(swordKey("Forged", mould, grade));
}
int32_t _PlayerPrefs::Together::GetBestPrice(int mould, std::string_view grade) const {
  return get(swordKey("BestPrice", mould, grade));
}

// The values go over in a single setInts call, which is what keeps them together; separate puts
// would not. An empty batch writes nothing but still reports whether the settings are saved. The
// map isn't emptied, so calling this again hands over the same values.
bool _PlayerPrefs::Together::Write() {
  ef::Settings* s = store();
  if (!s) return false;
  if (!values_.empty()) s->setInts(values_);
  return s->saved();
}

// Asks for the world directly instead of through store(), so a reader that polls while no world is
// running gets 0 without an error logged each time.
uint64_t _PlayerPrefs::Revision() {
  ef::World* w = ef::currentWorld();
  return w ? w->service<ef::Settings>().revision() : 0;
}
