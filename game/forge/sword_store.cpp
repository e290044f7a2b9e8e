#include "game/forge/sword_store.hpp"

#include "game/state/game_manager.hpp"
#include "game/state/player_prefs.hpp"

SwordData::SwordData(const Sword& sword)
    : id(sword.id),
      swordbool(sword.swordBool),
      swordDye(sword.swordDye),
      swordNumber(sword.swordNumber),
      swordType(sword.swordType),
      swordPrice(sword.swordPrice) {}

bool Sword::Save(int num) {
  GameManager& gm = GameManager::Instance();
  id = num;
  swordBool = true;
  swordDye = _PlayerPrefs::GetDyeNumber();
  swordNumber = _PlayerPrefs::GetSwordsTotalNumber();
  swordType = gm.SwordType;
  swordPrice = gm.SwordPrice;
  return SaveData::SaveSword(*this, num);
}

bool Sword::SaveDummyData(int num) {
  id = 0;
  swordBool = false;
  swordDye = 0;
  swordNumber = 0;
  swordType.reset();
  swordPrice = 0;
  return SaveData::SaveSword(*this, num);
}

bool Sword::Load(int num) {
  std::optional<SwordData> d = SaveData::LoadSword(num);
  if (!d) return false;
  GameManager& gm = GameManager::Instance();
  gm.dummySwordid = d->id;
  gm.dummySwordBool = d->swordbool;
  gm.dummyDyeNumber = d->swordDye;
  gm.dummySwordNumber = d->swordNumber;
  gm.dummySwordType = d->swordType;
  gm.dummySwordPrice = d->swordPrice;
  return true;
}

const ef::OperationTable* Sword::operations() const {
  static const ef::OperationTable table = [] {
    ef::OperationTable t;
    auto slotOp = [](bool (Sword::*fn)(int)) {
      return [fn](ef::Component& c, std::string_view arg) {
        (void)(static_cast<Sword&>(c).*fn)(ef::OperationTable::parseIntArg(arg));
      };
    };
    t.addEntry({"Save", true, slotOp(&Sword::Save)});
    t.addEntry({"SaveDummyData", true, slotOp(&Sword::SaveDummyData)});
    t.addEntry({"Load", true, slotOp(&Sword::Load)});
    return t;
  }();
  return &table;
}
