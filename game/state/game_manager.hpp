#pragma once
// GameManager: the game state record. One plain object for the whole process (not on any scene
// object), made on the first Instance() call and never saved: flags, counters and choices that
// outlive scene loads but not the process. Every component reads and writes its fields directly.
//
//   GameManager::Instance().Mode            1 forge, 2 training
//   GameManager::Instance().sound = false;
//
// Field access by name, for scenario scripts ("expect state FIELD VALUE", "set state ..."):
//   GameManager::fieldNames()               every field, in declaration order
//   GameManager::Instance().getField(name)  the value as text: true/false, decimal, or "none"
//                                           for an absent text; nullopt for an unknown field
//   GameManager::Instance().setField(name, text)   false for an unknown field or a bad value
//
// The record is a process-wide instance (engine/core/instances.hpp): tests start a fresh
// process with ef::processInstances().reset(); game code never resets it.
//
//   game::addSaturated(field, n)            adds n, stopping at the ends of the int32 range: a
//                                           script or a stored value may start a counter or a
//                                           sum anywhere, and none of them may wrap

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/instances.hpp"

namespace game {
inline void addSaturated(int32_t& field, int32_t n) {
  int64_t sum = int64_t(field) + int64_t(n);
  field = int32_t(sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : sum);
}
}  // namespace game

class GameManager {
 public:
  static GameManager& Instance() {
    return ef::processInstances().obtain<GameManager>([] { return new GameManager(); });
  }

  bool gameover = false;
  bool timeover = false;
  bool win = false;
  bool b_ExitDialogEnable = false;
  bool tag = false;
  bool onetime = true;
  bool Fade = false;
  bool MobileControls = true;
  int32_t CountForRateUs = 0;
  int32_t Mode = 1;
  bool sound = true;
  bool isHammerPicked = false;
  bool startMelting = false;
  int32_t TinMinerals = 1;
  int32_t SilverMinerals = 1;
  int32_t CopperMinerals = 1;
  int32_t GoldMinerals = 1;
  int32_t IronMinerals = 1;
  int32_t DaimondMinerals = 1;
  int32_t SteelMinerals = 1;
  int32_t GlassMinerals = 1;
  int32_t CommonSwords = 2;
  int32_t UnCommonSwords = 2;
  int32_t RareSwords = 2;
  int32_t EpicSwords = 2;
  int32_t StraightSwordCounter = 0;
  int32_t SwordPrice = 0;
  int32_t dummyDyeNumber = 0;
  int32_t dummySwordNumber = 0;
  int32_t dummySwordPrice = 0;
  int32_t currentSwordNumber = 0;
  int32_t dummySwordid = 0;
  std::optional<std::string> SwordType;
  std::optional<std::string> dummySwordType;
  bool dummySwordBool = false;
  bool isOverPopup = false;

  [[nodiscard]] static const std::vector<std::string_view>& fieldNames();
  [[nodiscard]] std::optional<std::string> getField(std::string_view name) const;
  bool setField(std::string_view name, std::string_view text);

  GameManager(const GameManager&) = delete;
  GameManager& operator=(const GameManager&) = delete;
  // Only the process record's reset uses it (a fresh record moved over the old one).
  GameManager& operator=(GameManager&&) = default;

 private:
  GameManager() = default;
};
