#include "game/forge/sword_store.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/durable_file.hpp"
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

// A slot file copied over another holds the same record twice, sword number and all: the sword
// would stand on the rack twice and sell twice. The copy is set aside and its slot emptied; the
// one whose record names its own slot stays, else the first. Only whole copies count: two
// different swords may share a number (one forged while the count could not be read), and at
// the largest count numbers repeat, so those are left be.
void Sword::setAsideCopies(std::array<SlotRead, sword_record::kSlotCount + 1>& read) {
  for (int slot = 1; slot <= sword_record::kSlotCount; ++slot) {
    const SlotRead& r = read[size_t(slot)];
    int32_t number = r.record.swordNumber;
    if (!r.full() || number <= 0 || number == std::numeric_limits<int32_t>::max()) continue;
    int keep = 0;
    for (int other = 1; other <= sword_record::kSlotCount; ++other) {
      const SlotRead& o = read[size_t(other)];
      if (!o.full() || !(o.record == r.record)) continue;
      if (keep == 0 || (o.record.id == other && read[size_t(keep)].record.id != keep)) keep = other;
    }
    if (keep == slot) continue;
    std::string path = SaveData::slotPath(slot);
    std::filesystem::path kept;
    if (int err = ef::durable::moveAside(path, ".copy", &kept); err != 0) {
      ef::log::error("SAVE", "slot ", slot, " holds a copy of sword ", number, " of slot ", keep,
                     " and cannot be set aside (", ef::durable::describe(err), ")");
      continue;
    }
    ef::log::warn("SAVE", "slot ", slot, " held a copy of sword ", number, " (the one in slot ", keep, "); kept as ",
                  kept.string(), " and the slot emptied");
    (void)SaveDummyData(slot);
    read[size_t(slot)] = SlotRead{};
  }
}

void Sword::wake() {
  SaveData::removeStaleTemps();
  std::optional<SaleNote> pending;
  (void)sword_sale::finishPending(*this, &pending);
  // A copy of another slot's sword goes first; then what a kill left uncounted is counted,
  // before the rack decides whether there is anything to show. A sword a pending sale names was
  // made too (its slot may be empty already): the count, if it could not be read, starts past it.
  std::array<SlotRead, sword_record::kSlotCount + 1> read;
  for (int slot = 1; slot <= sword_record::kSlotCount; ++slot) read[size_t(slot)] = SaveData::readSlot(slot);
  setAsideCopies(read);
  countUncounted(read, pending ? pending->sword : 0);
}

void Sword::countUncounted() {
  std::array<SlotRead, sword_record::kSlotCount + 1> read;
  for (int slot = 1; slot <= sword_record::kSlotCount; ++slot) read[size_t(slot)] = SaveData::readSlot(slot);
  countUncounted(read, 0);
}

// A sword stored by a run that was killed before it was counted: in the running count and in
// the collection, one write.
void Sword::countUncounted(const std::array<SlotRead, sword_record::kSlotCount + 1>& read, int32_t floor) {
  int32_t counted = _PlayerPrefs::GetSwordsTotalNumber();
  int32_t highest = floor;
  _PlayerPrefs::Together catchUp;
  for (int slot = 1; slot <= sword_record::kSlotCount; ++slot) {
    if (!read[size_t(slot)].full()) continue;
    const SwordData& d = read[size_t(slot)].record;
    highest = std::max(highest, d.swordNumber);
    if (d.swordNumber > counted) (void)collection::addTo(catchUp, d.swordDye, d.swordType.value_or(""), d.swordPrice);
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
  return SaveData::SaveSword(SwordData(*this), num);
}

bool Sword::SaveDummyData(int num) {
  id = 0;
  swordBool = false;
  swordDye = 0;
  swordNumber = 0;
  swordType.reset();
  swordPrice = 0;
  return SaveData::SaveSword(SwordData(*this), num);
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
    // The cast picks the one-argument overload; the bare name would be ambiguous.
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
