#include "game/state/player_prefs.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/settings.hpp"

namespace {

ef::Settings* store() {
  ef::World* w = ef::currentWorld();
  if (!w) {
    ef::log::error("PREFS", "stored settings used with no running world");
    return nullptr;
  }
  return &w->service<ef::Settings>();
}

void put(std::string_view key, int32_t value) {
  if (ef::Settings* s = store()) s->setInt(key, value);
}

int32_t get(std::string_view key) {
  ef::Settings* s = store();
  return s ? s->getInt(key) : 0;
}

// A training course's own key ("BestTime" + level), or empty (logged) for a level that is none.
std::string courseKey(std::string_view prefix, int level) {
  if (level < 1 || level > 10) {
    ef::log::error("PREFS", prefix, " of level ", level, ": there is no such course");
    return {};
  }
  return std::string(prefix) + std::to_string(level);
}

void putCourse(std::string_view prefix, int level, int32_t value) {
  if (std::string key = courseKey(prefix, level); !key.empty()) put(key, value);
}

// A key whose absence means something other than 0: today's look and behaviour.
int32_t getOr(std::string_view key, int32_t absent) {
  ef::Settings* s = store();
  if (!s || !s->hasKey(key)) return absent;
  return s->getInt(key);
}

int32_t getCourse(std::string_view prefix, int level) {
  std::string key = courseKey(prefix, level);
  return key.empty() ? 0 : get(key);
}

}  // namespace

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
bool _PlayerPrefs::SwordsTotalNumberKnown(int32_t& out) {
  ef::Settings* s = store();
  if (!s) return false;
  if (s->usable()) {
    out = s->getInt("Swords");
    return true;
  }
  return s->readStored("Swords", out);
}
void _PlayerPrefs::SetGameStartInt(int32_t num) { put("GameStart", num); }
int32_t _PlayerPrefs::GetGameStartInt() { return get("GameStart"); }
void _PlayerPrefs::SetConsent(int32_t x) { put("Consent", x); }
int32_t _PlayerPrefs::GetConsent() { return get("Consent"); }

void _PlayerPrefs::SetBestTime(int level, int32_t x) { putCourse("BestTime", level, x); }
int32_t _PlayerPrefs::GetBestTime(int level) { return getCourse("BestTime", level); }
void _PlayerPrefs::SetStars(int level, int32_t x) { putCourse("Stars", level, x); }
int32_t _PlayerPrefs::GetStars(int level) { return getCourse("Stars", level); }
void _PlayerPrefs::SetGhostOn(int32_t x) { put("GhostOn", x); }
// The ghost is on until the player switches it off.
int32_t _PlayerPrefs::GetGhostOn() { return getOr("GhostOn", 1); }

void _PlayerPrefs::SetMusicVolume(int32_t x) { put("MusicVolume", std::clamp(x, 0, 100)); }
int32_t _PlayerPrefs::GetMusicVolume() { return std::clamp(getOr("MusicVolume", 100), 0, 100); }
void _PlayerPrefs::SetEffectsVolume(int32_t x) { put("EffectsVolume", std::clamp(x, 0, 100)); }
int32_t _PlayerPrefs::GetEffectsVolume() { return std::clamp(getOr("EffectsVolume", 100), 0, 100); }
void _PlayerPrefs::SetVibration(int32_t x) { put("Vibration", x); }
int32_t _PlayerPrefs::GetVibration() { return getOr("Vibration", 1); }
void _PlayerPrefs::SetLeftHanded(int32_t x) { put("LeftHanded", x); }
int32_t _PlayerPrefs::GetLeftHanded() { return get("LeftHanded"); }
void _PlayerPrefs::SetReducedMotion(int32_t x) { put("ReducedMotion", x); }
int32_t _PlayerPrefs::GetReducedMotion() { return get("ReducedMotion"); }
void _PlayerPrefs::SetGradeMarks(int32_t x) { put("GradeMarks", x); }
int32_t _PlayerPrefs::GetGradeMarks() { return get("GradeMarks"); }
void _PlayerPrefs::SetTextScale(int32_t x) { put("TextScale", std::clamp(x, 100, 150)); }
int32_t _PlayerPrefs::GetTextScale() { return std::clamp(getOr("TextScale", 100), 100, 150); }
