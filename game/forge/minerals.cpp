/*
 * Tallies the minerals that reach the bowl, turns the first three into a price and a grade, and
 * moves the scene on from breaking stones to melting. onTriggerBegin() does the counting; the
 * third mineral leads to decideGrade(), which retires the stone tools at once and schedules the
 * camera move. When the camera arrives, startMelting is set in GameManager, and that flag is what
 * makes MeltingProcess accept a press.
 */
#include "game/forge/minerals.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/tween/tween.hpp"
#include "game/forge/drag3d.hpp"
#include "game/forge/hammer_effect.hpp"
#include "game/forge/stones.hpp"
#include "game/fx/sound_objects.hpp"
#include "game/names.hpp"
#include "game/play/game_controller.hpp"
#include "game/state/game_manager.hpp"

std::string gradeMessage(std::string_view grade) {
  return "Congratulations! You Made a " + std::string(grade) + " Sword";
}

void CountMinerals::start() {
  count = 0;
  rareCounter = uncommonCounter = commonCounter = 0;
  once = false;
  isDaimond = isGold = isGlass = false;
}

void CountMinerals::onTriggerBegin(ef::Collider& other) {
  ef::GameObject& mineral = other.gameObject();
  if (!mineral.hasTag(game::tag::Mineral)) return;
  ++count;
  game::playSound(world(), game::sound::Metal);
  // A fourth mineral gets here with count at 4: it has been counted and heard, but it changes
  // neither grade nor price.
  if (count > 3) return;

  const std::string& kind = mineral.name();
  if (kind == game::mineral::Daimond || kind == game::mineral::Gold || kind == game::mineral::Glass) {
    ++rareCounter;
    if (kind == game::mineral::Daimond) isDaimond = true;
    if (kind == game::mineral::Gold) isGold = true;
    if (kind == game::mineral::Glass) isGlass = true;
  } else if (kind == game::mineral::Silver || kind == game::mineral::Steel) {
    ++uncommonCounter;
  } else if (kind == game::mineral::Copper || kind == game::mineral::Tin || kind == game::mineral::Iron) {
    ++commonCounter;
  }
  // A mineral whose name matches no kind raises none of the three counters, yet it still takes one
  // of the three places and is priced like the others.
  if (auto* price = mineral.getComponent<MineralPrice>())
    game::addSaturated(GameManager::Instance().SwordPrice, price->price);
  else
    ef::log::error("FORGE", "mineral '", kind, "' has no MineralPrice");

  if (count < 3 || once) return;
  once = true;
  decideGrade();
}

void CountMinerals::decideGrade() {
  // The order of the tests matters, because an Epic set also has two or more rare minerals and
  // would pass as Rare. Daimond, Gold and Glass give Epic; Gold, Gold and Tin give Rare; Gold,
  // Silver and Steel give Uncommon; Gold, Silver and Tin reach no pair and stay Common.
  const char* grade = "Common";
  if (rareCounter >= 2 && isDaimond && isGold && isGlass)
    grade = "Epic";
  else if (rareCounter >= 2)
    grade = "Rare";
  else if (uncommonCounter >= 2)
    grade = "Uncommon";
  GameManager::Instance().SwordType = grade;
  if (swordText)
    swordText->text = gradeMessage(grade);
  else
    ef::log::error("FORGE", "CountMinerals: no label for the grade");

  stoneCompletion();
  callLater("MoveCameraToMinerals", 0.5f, [this] { moveCameraToMinerals(); });
}

// Stops the stones first, then takes the hammer out of play. With no hammer set it returns early,
// but decideGrade() still schedules the camera move, so the game goes on to melting.
void CountMinerals::stoneCompletion() {
  if (StoneMaker::Static)
    StoneMaker::Static->Enabled = false;
  else
    ef::log::error("FORGE", "CountMinerals: no StoneMaker in this scene");
  ef::GameObject* h = hammer.get();
  if (!h) {
    ef::log::error("FORGE", "CountMinerals: no stone hammer set");
    return;
  }
  if (auto* mesh = h->getComponent<ef::MeshCollider>())
    mesh->setEnabled(false);
  else
    ef::log::error("FORGE", "CountMinerals: the stone hammer has no mesh collider");
  if (auto* drag = h->getComponent<Drag3D>()) h->removeComponent(drag);
  // A held hammer's swing switches off as it goes (now, not at the end of the frame): the flag
  // clears and the head comes back.
  if (auto* swing = h->getComponent<HammerEffect>()) {
    swing->setEnabled(false);
    h->removeComponent(swing);
  }
  // Done last, so that tweens the drag or the swing left on the hammer's transform are stopped as
  // well.
  ef::tween::killTweensOf(h->transform());
}

void CountMinerals::moveCameraToMinerals() {
  ef::GameObject* cam = Game_Controller::Static ? Game_Controller::Static->forgeCamera.get() : nullptr;
  // Without a camera the move has no completion, so startMelting is not set here and the crucible
  // keeps ignoring presses.
  if (!cam) {
    ef::log::error("FORGE", "CountMinerals: no forge camera");
    return;
  }
  ef::tween::rotate(cam->transform(), {54, 180, 0}, 0.5f);
  ef::Ref<CountMinerals> self(this);
  // The turn and the move both last 0.5 s, and the move's end stands for both. With the delay
  // before it, melting opens about 1 s after the third mineral; until then presses on the crucible
  // do nothing.
  ef::tween::move(cam->transform(), {0, 1.05f, -0.45f}, 0.5f).onComplete([self] {
    if (!self) return;
    for (ef::GameObject* stone : self->world().findAllWithTag(game::tag::StoneParent)) stone->setActive(false);
    GameManager::Instance().startMelting = true;
    if (self->indication)
      self->indication->setActive(true);
    else
      ef::log::error("FORGE", "CountMinerals: no melting hint set");
  });
}

// ---------------------------------------------------------------- fields scripts read

const ef::FieldTable* CountMinerals::fields() const {
  // The strings are the names scripts look up, so they have to stay the same if a member is
  // renamed.
  static const ef::FieldTable table = ef::FieldTable::of<CountMinerals>()
                                          .add("hammer", &CountMinerals::hammer)
                                          .add("indication", &CountMinerals::indication)
                                          .add("swordText", &CountMinerals::swordText)
                                          .add("count", &CountMinerals::count)
                                          .add("rareCounter", &CountMinerals::rareCounter)
                                          .add("uncommonCounter", &CountMinerals::uncommonCounter)
                                          .add("commonCounter", &CountMinerals::commonCounter)
                                          .add("once", &CountMinerals::once)
                                          .add("isDaimond", &CountMinerals::isDaimond)
                                          .add("isGold", &CountMinerals::isGold)
                                          .add("isGlass", &CountMinerals::isGlass);
  return &table;
}

const ef::FieldTable* MineralPrice::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<MineralPrice>().add("price", &MineralPrice::price);
  return &table;
}
