/*
 * Gives access by name and as text to the fields of the game state record. One static table pairs
 * each name with a pointer to member, and the kind of pointer held selects how a value is printed
 * or parsed. getField and setField share that table and the word "none" for an unset text, so what
 * one returns the other accepts. A field missing from the table cannot be reached this way.
 */
#include "game/state/game_manager.hpp"

#include <charconv>
#include <variant>

namespace {

using BoolField = bool GameManager::*;
using IntField = int32_t GameManager::*;
using TextField = std::optional<std::string> GameManager::*;

// The pointers to members are not tied to an instance, so one table serves any record. The
// alternative held by the variant is also the field's type tag.
struct Field {
  std::string_view name;
  std::variant<BoolField, IntField, TextField> member;
};

// Declaration order, as the record lists them.
const std::vector<Field>& fields() {
  // Built on first use and not changed afterwards, which keeps the Field addresses returned by
  // findField valid.
  static const std::vector<Field> f = {
      {"gameover", &GameManager::gameover},
      {"timeover", &GameManager::timeover},
      {"win", &GameManager::win},
      {"b_ExitDialogEnable", &GameManager::b_ExitDialogEnable},
      {"tag", &GameManager::tag},
      {"onetime", &GameManager::onetime},
      {"Fade", &GameManager::Fade},
      {"MobileControls", &GameManager::MobileControls},
      {"CountForRateUs", &GameManager::CountForRateUs},
      {"Mode", &GameManager::Mode},
      {"sound", &GameManager::sound},
      {"isHammerPicked", &GameManager::isHammerPicked},
      {"startMelting", &GameManager::startMelting},
      {"TinMinerals", &GameManager::TinMinerals},
      {"SilverMinerals", &GameManager::SilverMinerals},
      {"CopperMinerals", &GameManager::CopperMinerals},
      {"GoldMinerals", &GameManager::GoldMinerals},
      {"IronMinerals", &GameManager::IronMinerals},
      {"DaimondMinerals", &GameManager::DaimondMinerals},
      {"SteelMinerals", &GameManager::SteelMinerals},
      {"GlassMinerals", &GameManager::GlassMinerals},
      {"CommonSwords", &GameManager::CommonSwords},
      {"UnCommonSwords", &GameManager::UnCommonSwords},
      {"RareSwords", &GameManager::RareSwords},
      {"EpicSwords", &GameManager::EpicSwords},
      {"StraightSwordCounter", &GameManager::StraightSwordCounter},
      {"SwordPrice", &GameManager::SwordPrice},
      {"dummyDyeNumber", &GameManager::dummyDyeNumber},
      {"dummySwordNumber", &GameManager::dummySwordNumber},
      {"dummySwordPrice", &GameManager::dummySwordPrice},
      {"currentSwordNumber", &GameManager::currentSwordNumber},
      {"dummySwordid", &GameManager::dummySwordid},
      {"SwordType", &GameManager::SwordType},
      {"dummySwordType", &GameManager::dummySwordType},
      {"dummySwordBool", &GameManager::dummySwordBool},
      {"isOverPopup", &GameManager::isOverPopup},
  };
  return f;
}

const Field* findField(std::string_view name) {
  for (const auto& f : fields())
    if (f.name == name) return &f;
  return nullptr;
}

constexpr std::string_view kNone = "none";

}  // namespace

const std::vector<std::string_view>& GameManager::fieldNames() {
  // The views refer to the string literals in the table, so they stay valid for the whole run.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> n;
    for (const auto& f : fields()) n.push_back(f.name);
    return n;
  }();
  return names;
}

std::optional<std::string> GameManager::getField(std::string_view name) const {
  const Field* f = findField(name);
  // An unknown name gives an empty optional, while a known text field without a value gives the
  // word "none"; callers can tell the two apart.
  if (!f) return std::nullopt;
  // get_if returns a pointer to the stored member pointer, so the expression reads as this->*
  // applied to *b.
  if (auto* b = std::get_if<BoolField>(&f->member)) return std::string(this->**b ? "true" : "false");
  if (auto* i = std::get_if<IntField>(&f->member)) return std::to_string(this->**i);
  // The flag and integer kinds have returned by now, so text is the only alternative left and
  // std::get cannot throw.
  const auto& text = this->*std::get<TextField>(f->member);
  return text ? *text : std::string(kNone);
}

bool GameManager::setField(std::string_view name, std::string_view text) {
  const Field* f = findField(name);
  if (!f) return false;
  if (auto* b = std::get_if<BoolField>(&f->member)) {
    // Only these exact lower-case words are taken; "True" or "1" is refused and the field keeps
    // its value.
    if (text != "true" && text != "false") return false;
    this->** b = text == "true";
    return true;
  }
  if (auto* i = std::get_if<IntField>(&f->member)) {
    int32_t v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text has to be one number that fits in 32 bits. "12a" stops before the end, "+5"
    // and " 5" do not parse, and 99999999999 is out of range; each returns false before the field
    // is written.
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    this->** i = v;
    return true;
  }
  auto& field = this->*std::get<TextField>(f->member);
  // "none" clears the field, so that word can never be stored as a value. An empty text is stored
  // as an empty string, which is not the same as unset.
  if (text == kNone)
    field.reset();
  else
    field = std::string(text);
  return true;
}
