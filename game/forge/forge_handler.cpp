#include "game/forge/forge_handler.hpp"

#include <algorithm>
#include <limits>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/prefab.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/settings.hpp"
#include "engine/platform/vibration.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/canvas.hpp"
#include "game/forge/stones.hpp"
#include "game/forge/sword_collection.hpp"
#include "game/forge/sword_sale.hpp"
#include "game/forge/sword_store.hpp"
#include "game/fx/sound_objects.hpp"
#include "game/names.hpp"
#include "game/play/game_controller.hpp"
#include "game/play/game_play_script.hpp"
#include "game/screens/fade_script.hpp"
#include "game/state/game_manager.hpp"
#include "game/state/player_prefs.hpp"

namespace {
constexpr const char* kLog = "FORGE";

void playClick() {
  if (GamePlayScript::Static) GamePlayScript::Static->playClick();
}

void fadeOut() {
  if (FadeScript::Static)
    FadeScript::Static->FadeOut();
  else
    ef::log::error(kLog, "no screen fade in this scene");
}

void setShown(const ef::Ref<ef::GameObject>& obj, bool on, const char* what) {
  if (obj)
    obj->setActive(on);
  else
    ef::log::error(kLog, "ForgeHandler: no ", what, " in this scene");
}

Sword* slots() {
  if (!Sword::Static) ef::log::error(kLog, "no sword slot store in this scene");
  return Sword::Static;
}

// The swords made so far, for the new sword's number. When the stored settings or a slot could
// not be read as the smithy opened, a sword stored but not counted may have been missed then:
// it is counted now (count and collection, as the start would have), and the stored count is
// read once more, so the new number is one no sword had.
int32_t countSoFar(Sword* store) {
  bool someUnknown = false;
  for (int slot = 1; slot <= sword_record::kSlotCount; ++slot) someUnknown = someUnknown || SaveData::unknown(slot);
  ef::World* w = ef::currentWorld();
  bool settingsRead = !w || w->service<ef::Settings>().usable();
  if (store && (someUnknown || !settingsRead)) store->countUncounted();
  int32_t count = _PlayerPrefs::GetSwordsTotalNumber();
  if (int32_t stored = 0; _PlayerPrefs::SwordsTotalNumberKnown(stored)) count = std::max(count, stored);
  return count;
}
}  // namespace

// ---------------------------------------------------------------- ForgeHandler

void ForgeHandler::start() {
  swordSellPrice = 0;
  if (_PlayerPrefs::GetGameStartInt() != 0) return;
  Sword* store = slots();
  if (!store) return;
  // The stored settings can be lost while the slot files are intact (a damaged settings file is
  // set aside and the store starts empty): a sword already standing in its slot is kept (the
  // slot store, awake before this, has already counted it), rather than every slot being emptied.
  // A slot that cannot be read is left as it is.
  for (int slot = 1; slot <= sword_record::kSlotCount; ++slot) {
    SlotRead r = SaveData::readSlot(slot);
    if (r.full() || r.state == SlotRead::State::Unreadable) continue;
    store->SaveDummyData(slot);
  }
  _PlayerPrefs::SetGameStartInt(1);
}

void ForgeHandler::StartForge() {
  ClosePopup();
  Sword* store = slots();
  if (!store) return;
  GameManager& gm = GameManager::Instance();
  for (int slot = 1; slot <= sword_record::kSlotCount; ++slot) {
    if (store->Load(slot) && gm.dummySwordBool) continue;
    // Free only when read and found empty or absent (a damaged file is kept aside first): a slot
    // whose file could not be read may hold a sword, so it is never chosen.
    if (!SaveData::claimFree(slot)) continue;
    gm.currentSwordNumber = slot;
    break;
  }
  if (gm.currentSwordNumber == 0) {
    game::playSound(world(), game::sound::Limit);
    world().service<ef::Vibration>().vibrate(50);
    setShown(limitPopup, true, "limit popup");
    return;
  }
  playClick();
  fadeOut();
  setShown(forgeButton, false, "forge button");
  setShown(joystick, false, "joystick");
  if (Game_Controller::Static) {
    if (Game_Controller::Static->mainCamera) Game_Controller::Static->mainCamera->setActive(false);
    if (Game_Controller::Static->player) Game_Controller::Static->player->setActive(false);
  } else {
    ef::log::error(kLog, "ForgeHandler: no level setup (player, main camera) in this scene");
  }
  setShown(forge, true, "forge station");
  if (StoneMaker::Static)
    StoneMaker::Static->Enabled = true;
  else
    ef::log::error(kLog, "ForgeHandler: no stone spawner in this scene");
}

void ForgeHandler::StopForge() {
  fadeOut();
  // The sword reaches its slot before it is counted: a kill between the two leaves a stored
  // sword the next start counts (Sword::wake), never a counted sword that is not there.
  Sword* store = slots();
  int32_t count = countSoFar(store);
  int32_t number = count;
  if (count < std::numeric_limits<int32_t>::max())
    number = count + 1;
  else
    ef::log::error(kLog, "the sword count is at its largest (", count, "); it stays there");
  GameManager& gm = GameManager::Instance();
  const int chosen = gm.currentSwordNumber;
  bool stored = false;
  if (store && chosen >= 1 && chosen <= sword_record::kSlotCount) {
    // The slot chosen at the start first; when it holds a sword by now, or cannot be read, the
    // first slot that is still free, rather than over whatever is there.
    for (int i = 0; i <= sword_record::kSlotCount && !stored; ++i) {
      int slot = i == 0 ? chosen : i;
      if ((i > 0 && slot == chosen) || !SaveData::claimFree(slot)) continue;
      stored = store->Save(slot, number);
      if (!stored && !SaveData::unknown(slot)) break;  // the record itself cannot be stored
      if (stored && slot != chosen) {
        ef::log::warn(kLog, "slot ", chosen, " is no longer free; the sword of this forge run went into slot ", slot);
        gm.currentSwordNumber = slot;
      }
    }
  } else if (store) {
    (void)store->Save(chosen, number);  // says why there is no such slot
  }
  if (stored) {
    // The count and the collection in one write: a kill before it leaves a stored sword that
    // the next start counts in both (Sword::wake).
    _PlayerPrefs::Together counted;
    if (number != count) counted.SwordsTotalNumber(number);
    (void)collection::addTo(counted, store->swordDye, store->swordType.value_or(""), store->swordPrice);
    (void)counted.Write();
  } else {
    ef::log::error(kLog, "the sword of this forge run could not be stored (slot ", chosen, "); it is not counted");
  }
  world().scenes().load(world().scenes().activeIndex());
}

void ForgeHandler::SellSword() {
  // Only the sword whose popup is open can be sold: a closed popup sells nothing.
  ef::GameObject* sword = currentSword.get();
  if (!sword || sword->destroying() || !swordSpecification || !swordSpecification->switchedOn()) return;
  auto* desc = sword->getComponent<SwordDescription>();
  if (!desc) {
    ef::log::error(kLog, "ForgeHandler: rack sword '", sword->name(), "' has no description");
    return;
  }
  Sword* store = slots();
  if (!store) return;
  SwordData shown;
  shown.id = desc->id;
  shown.swordbool = true;
  shown.swordDye = desc->dyeNumber;
  shown.swordNumber = desc->swordNumber;
  shown.swordPrice = desc->swordPrice;
  // Coins and slot change together or not at all (see sword_sale.hpp).
  if (sword_sale::sell(*store, desc->id, shown) == sword_sale::Outcome::Refused) {
    ClosePopup();
    return;
  }
  swordSellPrice = desc->swordPrice;
  world().destroy(sword);
  ClosePopup();
}

void ForgeHandler::ClosePopup() {
  playClick();
  // Rack swords and moulds ignore presses while this flag is set, so it must be cleared whenever
  // the popup goes. StartForge and SellSword close through here too, and therefore also play the
  // click.
  GameManager::Instance().isOverPopup = false;
  setShown(swordSpecification, false, "sword description popup");
}

const ef::OperationTable* ForgeHandler::operations() const {
  // Built on the first call and kept until the program ends, so the returned pointer stays valid
  // for callers.
  static const ef::OperationTable table = ef::OperationTable::of<ForgeHandler>()
                                              .add("StartForge", &ForgeHandler::StartForge)
                                              .add("StopForge", &ForgeHandler::StopForge)
                                              .add("ClosePopup", &ForgeHandler::ClosePopup)
                                              .add("SellSword", &ForgeHandler::SellSword);
  return &table;
}

// ---------------------------------------------------------------- PopulateSwords

void PopulateSwords::wake() {
  // A stored total of 0 schedules nothing, and the rack then stays empty unless Populate is called
  // directly.
  if (_PlayerPrefs::GetSwordsTotalNumber() > 0) callLater("Populate", 0.5f, [this] { Populate(); });
}

void PopulateSwords::Populate() {
  Sword* store = slots();
  if (!store) return;
  GameManager& gm = GameManager::Instance();
  for (int slot = 1; slot <= sword_record::kSlotCount; ++slot) {
    // Each Load replaces the dummy fields, so all that a clone needs must be copied out of them
    // before the loop moves on to the next slot.
    if (!store->Load(slot) || !gm.dummySwordBool) continue;
    int dye = gm.dummyDyeNumber;
    // The file decides the place and the slot a sale empties; a record naming another slot
    // would otherwise be shown twice and sold from the wrong file.
    int place = slot;
    if (gm.dummySwordid != slot)
      ef::log::warn(kLog, "PopulateSwords: the record in slot ", slot, " names slot ", gm.dummySwordid,
                    "; it stands at place ", slot);
    // The mould picks the template and the slot picks the place. A sword of mould 2 in slot 7 is a
    // clone of swords[1] standing at postions[6]. A missing template or place skips that sword
    // alone.
    if (dye < 1 || dye > int(swords.size()) || !swords[size_t(dye - 1)]) {
      ef::log::error(kLog, "PopulateSwords: no rack template for mould ", dye, " (slot ", slot, ")");
      continue;
    }
    if (place < 1 || place > int(postions.size()) || !postions[size_t(place - 1)]) {
      ef::log::error(kLog, "PopulateSwords: no rack place ", place, " (slot ", slot, ")");
      continue;
    }
    ef::Vec3 at = postions[size_t(place - 1)]->transform().position();
    ef::GameObject* clone = world().spawn(swords[size_t(dye - 1)], at, ef::identityQuat());
    if (!clone) continue;
    clone->transform().setParent(&transform(), true);
    clone->setName(std::string(game::object::RackSwordPrefix) + std::to_string(place));
    auto* desc = clone->getComponent<SwordDescription>();
    if (!desc) {
      ef::log::error(kLog, "PopulateSwords: rack template for mould ", dye, " has no SwordDescription");
      continue;
    }
    // Taken from the file's slot and not from the record, because SellSword passes this id to the
    // sale. A record in slot 4 that names slot 9 still gets id 4.
    desc->id = slot;
    desc->dyeNumber = gm.dummyDyeNumber;
    desc->swordNumber = gm.dummySwordNumber;
    // A record without a grade gives an empty string, which the popup shows as a blank grade.
    desc->swordType = gm.dummySwordType.value_or("");
    desc->swordPrice = gm.dummySwordPrice;
  }
}

const ef::OperationTable* PopulateSwords::operations() const {
  static const ef::OperationTable table =
      ef::OperationTable::of<PopulateSwords>().add("Populate", &PopulateSwords::Populate);
  return &table;
}

// ---------------------------------------------------------------- SwordDescription

const char* SwordDescription::swordName(int dyeNumber) {
  static constexpr const char* kNames[] = {"Jian", "Excalibur", "Long Sword", "Claymore", "Short Sword"};
  if (dyeNumber < 1 || dyeNumber > 5) return nullptr;
  return kNames[dyeNumber - 1];
}

void SwordDescription::start() {
  // The random wait keeps the swords from all growing in step. With the 0.7 s tween, a sword
  // reaches full size between 1.2 and 1.4 s after its start. The tween sets only the end scale, so
  // the size it grows from is the template's own.
  float delay = world().random().range(0.5f, 0.7f);
  ef::tween::scale(transform(), ef::Vec3(1), 0.7f).ease(ef::Ease::OutBounce).delay(delay);
}

void SwordDescription::onPointerDown() {
  GameManager& gm = GameManager::Instance();
  if (gm.isOverPopup) return;
  playClick();
  ForgeHandler* fh = ForgeHandler::Static;
  if (!fh) {
    ef::log::error(kLog, "SwordDescription: no forge controller in this scene");
    return;
  }
  // Hidden while its labels change and shown again at the end, so a popup already open for another
  // sword is switched off and on.
  setShown(fh->swordSpecification, false, "sword description popup");
  // For a mould number outside 1 to 5 there is no name, and the label keeps its former text.
  if (const char* n = swordName(dyeNumber)) {
    if (fh->nameText) fh->nameText->text = n;
  }
  if (fh->rankText) fh->rankText->text = swordType;
  if (fh->priceText) fh->priceText->text = std::to_string(swordPrice) + " coins";
  if (!fh->nameText || !fh->rankText || !fh->priceText)
    ef::log::error(kLog, "SwordDescription: the description popup lacks a name, grade or price label");
  // Must be set before the popup can be used: SellSword sells whatever this refers to, not what
  // the labels say.
  fh->currentSword = &gameObject();
  setShown(fh->swordSpecification, true, "sword description popup");
}

void SwordDescription::ClosePopup() {
  // Unlike ForgeHandler::ClosePopup, this disables the canvases of objects with the tag and leaves
  // swordSpecification, isOverPopup and the click sound alone. Tagged objects without a canvas are
  // passed over.
  for (ef::GameObject* g : world().findAllWithTag(game::tag::EditorOnly))
    if (auto* canvas = g->getComponent<ef::Canvas>()) canvas->setEnabled(false);
}

const ef::OperationTable* SwordDescription::operations() const {
  static const ef::OperationTable table =
      ef::OperationTable::of<SwordDescription>().add("ClosePopup", &SwordDescription::ClosePopup);
  return &table;
}

// ---------------------------------------------------------------- fields scripts read

const ef::FieldTable* ForgeHandler::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<ForgeHandler>()
                                          .add("forge", &ForgeHandler::forge)
                                          .add("forgeButton", &ForgeHandler::forgeButton)
                                          .add("joystick", &ForgeHandler::joystick)
                                          .add("swordSpecification", &ForgeHandler::swordSpecification)
                                          .add("currentSword", &ForgeHandler::currentSword)
                                          .add("limitPopup", &ForgeHandler::limitPopup)
                                          .add("nameText", &ForgeHandler::nameText)
                                          .add("rankText", &ForgeHandler::rankText)
                                          .add("priceText", &ForgeHandler::priceText)
                                          .add("swordSellPrice", &ForgeHandler::swordSellPrice);
  return &table;
}

const ef::FieldTable* SwordDescription::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<SwordDescription>()
                                          .add("id", &SwordDescription::id)
                                          .add("dyeNumber", &SwordDescription::dyeNumber)
                                          .add("swordNumber", &SwordDescription::swordNumber)
                                          .add("swordType", &SwordDescription::swordType)
                                          .add("swordPrice", &SwordDescription::swordPrice);
  return &table;
}
