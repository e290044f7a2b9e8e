// The forge controller and the sword rack: first start, free slots, the limit, the description
// popup and selling.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "tests/game/forge/forge_scene_fixture.hpp"
#include "tests/game/forge/golden.hpp"

namespace fs = std::filesystem;
using sword_tests::fullRecord;

namespace {

// Drives the real forge scene through its rack: slot files are written straight to a fresh data
// folder, the scene is loaded, and swords are then pressed, sold or forged through ForgeHandler.
// Order matters, because slots and stored settings have to be in place before the load that reads
// them. The lookups go through the running scene, so they need a load first. Results are checked
// both in the live objects and in the slot files, which a reload reads back.
class RackTest : public sword_tests::ForgeSceneTest {
 protected:
  // Slots filled with (dye, price); every other slot empty; "Swords" = count filled.
  void stock(const std::vector<std::pair<int, SwordData>>& swords) {
    // Empty records go to all 24 slots first, so a slot the caller leaves out is a readable free
    // place and not a missing file.
    for (int s = 1; s <= 24; ++s) putSlot(s, SwordData{});
    for (const auto& [slot, d] : swords) putSlot(slot, d);
    // Marks the first start as already done, so the load leaves the slots just written as they
    // are.
    _PlayerPrefs::SetGameStartInt(1);
    // The count has to be above 0 for the slots to be read at all; with stock({}) the rack would
    // not look at the files.
    _PlayerPrefs::SetSwordsTotalNumber(int(swords.size()));
  }
  void loadRack() {
    load();
    // The rack fills half a second after waking, so 0.6 s is enough for the swords to exist,
    // though not for them to have grown to full size.
    seconds(0.6);
  }
  // Gives nullptr when the slot has no sword on the rack, and also for one already being
  // destroyed, so tests can use it to check for absence.
  ef::GameObject* rack(int slot) const { return any("RackSword" + std::to_string(slot)); }
  ForgeHandler& fh() const { return *ForgeHandler::Static; }
  // Reads the popup's own switch, not whether its parents are active. The popup is looked up
  // unchecked, so a scene must be loaded.
  bool popupOpen() const { return any("SwordDescriptionPopup")->switchedOn(); }
};

}  // namespace

TEST_F(RackTest, FirstStartWritesTwentyFourEmptySlotsOnceAndTheRackStaysEmpty) {
  load();
  frames(1);
  // Compared byte for byte with hand-written data, so a fault shared by the encoder and decoder
  // can't hide here.
  for (int s = 1; s <= 24; ++s) EXPECT_EQ(slotBytes(s), sword_tests::goldenEmpty()) << s;
  EXPECT_EQ(_PlayerPrefs::GetGameStartInt(), 1);
  seconds(1);
  EXPECT_TRUE(rackSwords().empty());

  // Later starts write nothing: a removed file stays removed, a stored sword stays stored.
  fs::remove(slotFile(5));
  // Slot 6 gets a sword while slot 5 has no file. Repeating the first-start writes would show up
  // twice: file 5 would return and slot 6 would be emptied.
  putSlot(6, fullRecord(6, 1, 1, "Common", 20));
  load();
  frames(1);
  EXPECT_FALSE(fs::exists(slotFile(5)));
  EXPECT_EQ(slotRecord(6), fullRecord(6, 1, 1, "Common", 20));

  // Every sword sold: the count is above 0, so all 24 slots are read, and nothing is placed.
  for (int s = 1; s <= 24; ++s) putSlot(s, SwordData{});
  // A total of 5 with 24 empty slots is a normal state, since selling does not lower the total.
  _PlayerPrefs::SetSwordsTotalNumber(5);
  ef::LogCapture log;
  loadRack();
  EXPECT_TRUE(rackSwords().empty());
  // The loop above also rewrote the removed slot 5, so reading all 24 files has no reason to log a
  // save file message.
  EXPECT_EQ(log.count("Save file"), 0);
}

TEST_F(RackTest, StoredSwordsStandAtTheirPlacesAndGrowInAfterADelay) {
  stock({{1, fullRecord(1, 2, 1, "Common", 20)}, {3, fullRecord(3, 5, 2, "Rare", 55)}});
  putBytes(2, {0x00, 0x01, 0x02});  // unreadable: a free place, nothing shown
  load();
  // 0.45 s lies just before the half-second mark and the further 0.1 s, 0.55 s in all, just past
  // it, which pins the delay from both sides.
  seconds(0.45);
  EXPECT_TRUE(rackSwords().empty()) << "the rack fills half a second after waking";
  seconds(0.1);
  ASSERT_EQ(rackSwords().size(), 2u);

  ef::GameObject* one = rack(1);
  ef::GameObject* three = rack(3);
  ASSERT_TRUE(one && three);
  EXPECT_EQ(one->transform().parent(), &any("Rack")->transform());
  EXPECT_TRUE(ef::nearlyEqual(one->transform().position(), any("RackPlace1")->transform().position()));
  EXPECT_TRUE(ef::nearlyEqual(three->transform().position(), any("RackPlace3")->transform().position()));
  EXPECT_TRUE(ef::sameRotation(three->transform().rotation(), ef::identityQuat()));
  // Cloned from the template of its mould: the same blade as a fresh copy of that template.
  auto& templates = any("Rack")->getComponent<PopulateSwords>()->swords;
  // Templates are indexed from 0 and moulds from 1, so mould 5 is templates[4] and mould 2 is
  // templates[1]. The copies are spawned 50 units down, away from the rack.
  ef::GameObject* mould5 = world.spawn(templates[4], ef::Vec3(0, -50, 0), ef::identityQuat());
  ef::GameObject* mould2 = world.spawn(templates[1], ef::Vec3(0, -50, 0), ef::identityQuat());
  // Measures the mesh's own bounds, which don't include the object's scale, so a sword that is
  // still small compares equal to its template.
  auto bladeOf = [](ef::GameObject* g) {
    const ef::Mesh& m = g->transform().find("Model/Blade")->gameObject().getComponent<ef::MeshRenderer>()->mesh();
    return m.boundsMax - m.boundsMin;
  };
  EXPECT_TRUE(ef::nearlyEqual(bladeOf(three), bladeOf(mould5)));
  EXPECT_TRUE(ef::nearlyEqual(bladeOf(one), bladeOf(mould2)));
  // Without this the two comparisons above could pass with any template, as they prove something
  // only if the moulds differ in size.
  EXPECT_FALSE(ef::nearlyEqual(bladeOf(mould5), bladeOf(mould2)));
  // Taken before the copy is destroyed. Slot 1 was cast in mould 2 but is compared with this value
  // too, so the templates must share one starting scale.
  const float templateScale = mould5->transform().localScale().x;
  world.destroy(mould5);
  world.destroy(mould2);
  auto* d = three->getComponent<SwordDescription>();
  EXPECT_EQ(d->id, 3);
  EXPECT_EQ(d->dyeNumber, 5);
  EXPECT_EQ(d->swordNumber, 2);
  EXPECT_EQ(d->swordType, "Rare");
  EXPECT_EQ(d->swordPrice, 55);

  // Small as the template makes it for at least half a second, then bounced up to full size.
  seconds(0.45);
  // By now 1.0 s has passed since the load, roughly half a second since the swords appeared.
  EXPECT_FLOAT_EQ(one->transform().localScale().x, templateScale);
  seconds(1.0);
  EXPECT_TRUE(ef::nearlyEqual(one->transform().localScale(), ef::Vec3(1)));
  EXPECT_TRUE(ef::nearlyEqual(three->transform().localScale(), ef::Vec3(1)));
}

TEST_F(RackTest, PressingASwordShowsItsNameGradeAndPrice) {
  // Slot and mould number are the same in each record, so names[s - 1] is the name for the mould
  // as well as for the slot.
  stock({{1, fullRecord(1, 1, 1, "Common", 10)},
         {2, fullRecord(2, 2, 2, "Epic", 75)},
         {3, fullRecord(3, 3, 3, "Uncommon", 30)},
         {4, fullRecord(4, 4, 4, "Rare", 50)},
         {5, fullRecord(5, 5, 5, "Common", 15)}});
  loadRack();
  const char* names[] = {"Jian", "Excalibur", "Long Sword", "Claymore", "Short Sword"};
  // The popup is not closed between presses, so each one has to replace the texts of the sword
  // before.
  for (int s = 1; s <= 5; ++s) {
    press(rack(s));
    EXPECT_TRUE(popupOpen());
    EXPECT_EQ(label("nameText")->text, names[s - 1]);
    EXPECT_EQ(fh().currentSword.get(), rack(s));
  }
  press(rack(2));
  EXPECT_EQ(label("nameText")->text, "Excalibur");
  EXPECT_EQ(label("rankText")->text, "Epic");
  EXPECT_EQ(label("priceText")->text, "75 coins");

  // A mould number outside 1..5 leaves the name as it was.
  rack(1)->getComponent<SwordDescription>()->dyeNumber = 6;
  press(rack(1));
  EXPECT_EQ(label("nameText")->text, "Excalibur");
  EXPECT_EQ(label("rankText")->text, "Common");

  // Presses while the pointer is over a popup are ignored.
  fh().ClosePopup();
  // Counted after ClosePopup, which plays a click of its own.
  int clicks = plays("Click");
  GameManager::Instance().isOverPopup = true;
  press(rack(3));
  EXPECT_FALSE(popupOpen());
  EXPECT_EQ(plays("Click"), clicks);
}

TEST_F(RackTest, SellingASixtyCoinSwordAddsSixtyCoinsAndEmptiesItsSlot) {
  stock({{4, fullRecord(4, 1, 1, "Rare", 60)}, {5, fullRecord(5, 2, 2, "Common", 20)}});
  _PlayerPrefs::SetCoins(15);
  loadRack();
  press(rack(4));
  // Set after the press, because a press with this flag on would be ignored and no sword would be
  // chosen.
  GameManager::Instance().isOverPopup = true;  // the pointer sits on the popup's sell control
  fh().SellSword();
  // 15 coins held plus the price of 60 gives 75.
  EXPECT_EQ(_PlayerPrefs::GetCoins(), 75);
  EXPECT_EQ(fh().swordSellPrice, 60);
  EXPECT_EQ(slotBytes(4), sword_tests::goldenEmpty());
  EXPECT_EQ(_PlayerPrefs::GetSwordsTotalNumber(), 2) << "swords made, not swords owned";
  EXPECT_FALSE(popupOpen());
  // If the flag stayed set after the popup closed, the press on slot 5 below would be ignored.
  EXPECT_FALSE(GameManager::Instance().isOverPopup);
  frames(1);
  EXPECT_EQ(rack(4), nullptr);

  // With the popup closed there is nothing to sell.
  press(rack(5));
  fh().ClosePopup();
  // Called twice so that neither the first call nor a repeat can pay out for the sword last shown.
  fh().SellSword();
  fh().SellSword();
  EXPECT_EQ(_PlayerPrefs::GetCoins(), 75);
  EXPECT_EQ(slotRecord(5), fullRecord(5, 2, 2, "Common", 20));
  frames(1);
  EXPECT_NE(rack(5), nullptr);

  loadRack();
  EXPECT_EQ(rack(4), nullptr) << "the place stays empty after a reload";
  EXPECT_NE(rack(5), nullptr);
}

TEST_F(RackTest, WithSlotsOneToThreeFullAndTwoSoldTheNextRunGoesToSlotTwo) {
  stock({{1, fullRecord(1, 1, 1, "Common", 10)},
         {2, fullRecord(2, 2, 2, "Rare", 60)},
         {3, fullRecord(3, 3, 3, "Epic", 80)}});
  loadRack();
  press(rack(2));
  fh().SellSword();
  frames(1);

  int clicks = plays("Click");
  fh().StartForge();
  GameManager& gm = GameManager::Instance();
  // Slot 4 and those above are free too, so this shows that the lowest free slot is taken.
  EXPECT_EQ(gm.currentSwordNumber, 2);
  EXPECT_TRUE(station()->switchedOn());
  EXPECT_FALSE(fh().forgeButton->switchedOn()) << "the forge button goes with its panel";
  EXPECT_FALSE(any("forgeButton")->activeInScene());
  for (const char* hidden : {"joystick", "Player", "Camera"}) EXPECT_FALSE(any(hidden)->switchedOn()) << hidden;
  EXPECT_TRUE(StoneMaker::Static->Enabled);
  EXPECT_FLOAT_EQ(any("FadeCover")->getComponent<ef::CanvasGroup>()->alpha, 1) << "the cover turns opaque at once";
  EXPECT_EQ(plays("Click"), clicks + 2) << "closing the popup, then starting";

  // The run ends: counted, stored in slot 2, back on the rack after the reload.
  gm.SwordType = "Uncommon";
  // Grade and price are set by hand in place of playing the run; StopForge stores whatever the
  // game state holds at that moment.
  gm.SwordPrice = 35;
  fh().StopForge();
  EXPECT_EQ(_PlayerPrefs::GetSwordsTotalNumber(), 4);
  // The mould comes from the stored choice made in SetUp, and the sword number 4 is the total of 3
  // raised by this run.
  EXPECT_EQ(slotRecord(2), fullRecord(2, mould, 4, "Uncommon", 35));
  // StopForge reloads the scene itself, so only the rack's filling delay has to be waited out.
  seconds(0.6);
  ASSERT_NE(rack(2), nullptr);
  EXPECT_EQ(rack(2)->getComponent<SwordDescription>()->swordType, "Uncommon");
  EXPECT_FALSE(station()->switchedOn()) << "the reloaded scene is back to walking";
}

TEST_F(RackTest, AFullRackShowsTheLimitPopupAndStartsNothingUntilASale) {
  std::vector<std::pair<int, SwordData>> all;
  // 1 + s % 5 stays within moulds 1 to 5: slot 4 gives 5 and slot 5 gives 1.
  for (int s = 1; s <= 24; ++s) all.push_back({s, fullRecord(s, 1 + s % 5, s, "Common", s)});
  stock(all);
  putBytes(9, {0x42});  // an unreadable slot counts as free ...
  loadRack();
  fh().StartForge();
  EXPECT_EQ(GameManager::Instance().currentSwordNumber, 9);
  // ... and is kept aside when the run's sword takes its place.
  fh().StopForge();
  // The damaged byte survives under a new name, so storing the new sword does not destroy what was
  // in the slot.
  EXPECT_EQ(sword_tests::readBytes(data.path() / "sword.dat9.corrupt"), sword_tests::Bytes{0x42});
  EXPECT_TRUE(slotRecord(9).swordbool);
  seconds(0.6);
  ASSERT_EQ(rackSwords().size(), 24u);

  fh().StartForge();
  EXPECT_EQ(plays("Limit"), 1);
  // The journal holds all vibrations requested so far, so this also shows that the earlier run
  // requested none.
  EXPECT_EQ(vibrations(), (std::vector<int>{50}));
  EXPECT_TRUE(any("limitPopup")->switchedOn());
  // 0 stands for no slot, as slots count from 1. The 9 from the run before must not linger.
  EXPECT_EQ(GameManager::Instance().currentSwordNumber, 0);
  EXPECT_FALSE(station()->switchedOn());
  EXPECT_TRUE(any("forgeButton")->switchedOn());
  EXPECT_TRUE(any("Player")->switchedOn());
  EXPECT_FALSE(StoneMaker::Static->Enabled);

  press(rack(17));
  fh().SellSword();
  fh().StartForge();
  EXPECT_EQ(GameManager::Instance().currentSwordNumber, 17);
  EXPECT_TRUE(station()->switchedOn());
}

TEST_F(RackTest, ClosingFromTheDescriptionSwitchesOffEditorOnlyCanvases) {
  load();
  frames(1);
  ef::GameObject* note = world.createObject("EditorNote");
  note->setTag("EditorOnly");
  auto* canvas = note->addComponent<ef::Canvas>();
  ef::GameObject* other = world.createObject("Hud");
  auto* kept = other->addComponent<ef::Canvas>();
  ef::GameObject* probe = world.createObject("Probe");
  // Called on a component that belongs to no rack sword, so the canvases are reached by their tag
  // and not through the caller.
  probe->addComponent<SwordDescription>()->ClosePopup();
  EXPECT_FALSE(canvas->enabled());
  EXPECT_TRUE(kept->enabled());
}

TEST_F(RackTest, OperationsAreReachableByName) {
  load();
  frames(1);
  for (const char* op : {"StartForge", "StopForge", "ClosePopup", "SellSword"})
    EXPECT_NE(fh().operations()->find(op), nullptr) << op;
  EXPECT_TRUE(fh().invokeOperation("StartForge"));
  // Checks the effect as well as the lookup: on a fresh folder all slots are empty, so the run
  // goes to slot 1.
  EXPECT_EQ(GameManager::Instance().currentSwordNumber, 1);
}

TEST_F(RackTest, LostSettingsDoNotEmptySlotsThatStillHoldSwords) {
  // The settings file was lost (a damaged one starts empty), the slot files were not.
  putSlot(3, fullRecord(3, 2, 7, "Rare", 90));
  // The numbers 7 and 11 are far above the two swords stored, so the total expected below cannot
  // come from counting files.
  putSlot(9, fullRecord(9, 4, 11, "Epic", 120));
  ASSERT_EQ(_PlayerPrefs::GetGameStartInt(), 0);
  ef::LogCapture log;
  loadRack();
  EXPECT_EQ(_PlayerPrefs::GetGameStartInt(), 1);
  EXPECT_EQ(slotRecord(3), fullRecord(3, 2, 7, "Rare", 90));
  EXPECT_EQ(slotRecord(9), fullRecord(9, 4, 11, "Epic", 120));
  EXPECT_EQ(slotBytes(1), sword_tests::goldenEmpty());
  EXPECT_EQ(_PlayerPrefs::GetSwordsTotalNumber(), 11) << "the count catches up with the highest sword kept";
  EXPECT_EQ(log.count("Save file not found"), 0) << "a first start reads no missing files";
  EXPECT_NE(rack(3), nullptr) << "the first load already shows them";
  EXPECT_NE(rack(9), nullptr);
}
