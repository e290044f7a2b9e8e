#include "game/forge/sword_store.hpp"

#include <algorithm>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "game/forge/sword_collection.hpp"
#include "game/forge/sword_sale.hpp"
#include "game/state/game_manager.hpp"
#include "game/state/player_prefs.hpp"

SwordData::SwordData(const Sword& sword)
    : id(sword.id),
      swordbool(sword.swordBool),
      swordDye(sword.swordDye),
      swordNumber(sword.swordNumber),
      swordType(sword.swordType),
      swordPrice(sword.swordPrice) {}

void Sword::wake() {
  SaveData::removeStaleTemps();
  (void)sword_sale::finishPending(*this);
  // A sword stored by a run that was killed before it was counted is counted now (in the
  // running count and in the collection, one write), before the rack decides whether there is
  // anything to show.
  int32_t counted = _PlayerPrefs::GetSwordsTotalNumber();
  int32_t highest = 0;
  _PlayerPrefs::Together catchUp;
  for (int slot = 1; slot <= sword_record::kSlotCount; ++slot) {
    std::optional<SwordData> d = SaveData::peekSword(slot);
    if (!d || !d->swordbool) continue;
    highest = std::max(highest, d->swordNumber);
    if (d->swordNumber > counted)
      (void)collection::addTo(catchUp, d->swordDye, d->swordType.value_or(""), d->swordPrice);
  }
  if (highest > counted) {
    ef::log::info("SAVE", "the sword count catches up with the highest sword stored (", highest, ")");
    (void)catchUp.SwordsTotalNumber(highest).Write();
  }
}

bool Sword::Save(int num) { return Save(num, _PlayerPrefs::GetSwordsTotalNumber()); }

bool Sword::Save(int num, int32_t number) {
  GameManager& gm = GameManager::Instance();
  id = num;
  swordBool = true;
  swordDye = _PlayerPrefs::GetDyeNumber();
  swordNumber = number;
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
    auto slotOp = [](auto fn) {
      return [fn](ef::Component& c, std::string_view arg) {
        (void)(static_cast<Sword&>(c).*fn)(ef::OperationTable::parseIntArg(arg));
      };
    };
    t.addEntry({"Save", true, slotOp(static_cast<bool (Sword::*)(int)>(&Sword::Save))});
    t.addEntry({"SaveDummyData", true, slotOp(&Sword::SaveDummyData)});
    t.addEntry({"Load", true, slotOp(&Sword::Load)});
    return t;
  }();
  return &table;
}

// ---------------------------------------------------------------- fields scripts read

const ef::FieldTable* Sword::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<Sword>()
                                          .add("id", &Sword::id)
                                          .add("swordBool", &Sword::swordBool)
                                          .add("swordDye", &Sword::swordDye)
                                          .add("swordNumber", &Sword::swordNumber)
                                          .add("swordType", &Sword::swordType)
                                          .add("swordPrice", &Sword::swordPrice);
  return &table;
}
