// The scene <-> component contract: each scene, built by the real builders through the real
// set-up, gives every component the references it needs, binds every button to an operation that
// exists, and provides the sound objects, tags and named objects the components look up.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/character/turret.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "game/forge/bend_sword.hpp"
#include "game/forge/dye_selection.hpp"
#include "game/forge/forge_guide.hpp"
#include "game/forge/forge_handler.hpp"
#include "game/forge/forge_tools.hpp"
#include "game/forge/hammer_effect.hpp"
#include "game/forge/inventory_shop.hpp"
#include "game/forge/melting.hpp"
#include "game/forge/minerals.hpp"
#include "game/forge/player_raycaster.hpp"
#include "game/forge/stones.hpp"
#include "game/forge/sword_collection.hpp"
#include "game/forge/upgrades.hpp"
#include "game/fx/drag.hpp"
#include "game/fx/facing.hpp"
#include "game/fx/grade_marks.hpp"
#include "game/fx/help.hpp"
#include "game/fx/material_swap.hpp"
#include "game/fx/menu_effects.hpp"
#include "game/fx/ui_slide_in.hpp"
#include "game/names.hpp"
#include "game/play/end_panels.hpp"
#include "game/play/game_controller.hpp"
#include "game/play/game_pages.hpp"
#include "game/play/game_play_script.hpp"
#include "game/play/goals.hpp"
#include "game/play/level_setup.hpp"
#include "game/play/time_handler.hpp"
#include "game/screens/fade_script.hpp"
#include "game/screens/level_stars.hpp"
#include "game/screens/main_menu.hpp"
#include "game/screens/selection.hpp"
#include "game/state/game_manager.hpp"
#include "game/training/course_intro.hpp"
#include "game/training/ghost.hpp"
#include "game/training/health_controller.hpp"
#include "game/training/ik_control.hpp"
#include "game/training/training_run.hpp"
#include "game/training/turrets.hpp"
#include "tests/support/game_fixture.hpp"

namespace {

// Collects what is missing, so one run names every broken wire of a scene.
struct Missing {
  // One entry for each broken wire, worded for the failure message. An empty list means the scene
  // is whole.
  std::vector<std::string> items;
  // Notes an unset reference as `name.field` and goes on, where an assertion would hide the wires
  // after it.
  template <class T>
  void ref(const ef::Component& c, const char* field, const ef::Ref<T>& r) {
    if (!r) items.push_back(c.name() + "." + field);
  }
  // Length and entries are judged separately. A list of 9 where 10 are wanted, with entry 3 unset,
  // gives two items: "has 9" and "[3]".
  template <class T>
  void refs(const ef::Component& c, const char* field, const std::vector<ef::Ref<T>>& list, size_t count) {
    if (list.size() != count) items.push_back(c.name() + "." + field + " has " + std::to_string(list.size()));
    for (size_t i = 0; i < list.size(); ++i)
      if (!list[i]) items.push_back(c.name() + "." + field + "[" + std::to_string(i) + "]");
  }
  // `what` is put together before the call even when `ok` holds, so the expression for it must not
  // reach through a pointer that may be null.
  void check(bool ok, const std::string& what) {
    if (!ok) items.push_back(what);
  }
};

// Every reference field of every game component in the world, by type.
void checkComponents(ef::World& w, Missing& m) {
  // Goes through inactive objects too, since panels and courses that are switched off need their
  // references just as much.
  for (ef::GameObject* g : w.allObjects()) {
    for (const auto& owned : g->components()) {
      ef::Component& c = *owned;
      // The first cast that fits takes the component, so a type derived from another in this chain
      // has to come before it. A type without a branch passes unchecked: a new component with
      // references needs one here.
      if (auto* x = dynamic_cast<MainMenu*>(&c)) {
        m.ref(c, "Dailog", x->Dailog), m.ref(c, "policy", x->policy), m.ref(c, "soundButton", x->soundButton);
        m.ref(c, "settingPopup", x->settingPopup), m.ref(c, "consent", x->consent), m.ref(c, "click", x->click);
        m.check(x->sprite.size() == 2, "MainMenu.sprite has two pictures");
      } else if (auto* ms = dynamic_cast<ModeSelection*>(&c)) {
        m.refs(c, "outlines", ms->outlines, 2), m.ref(c, "loadingMenu", ms->loadingMenu);
        m.ref(c, "filling", ms->filling), m.ref(c, "forge", ms->forge), m.ref(c, "train", ms->train);
        m.ref(c, "click", ms->click);
      } else if (auto* ls = dynamic_cast<LevelSelection*>(&c)) {
        m.refs(c, "locks", ls->locks, 10), m.refs(c, "outlines", ls->outlines, 10);
        m.ref(c, "loading", ls->loading), m.ref(c, "filling", ls->filling), m.ref(c, "click", ls->click);
      } else if (auto* gp = dynamic_cast<GamePlayScript*>(&c)) {
        m.refs(c, "popups", gp->popups, 9), m.ref(c, "canvas", gp->canvas), m.ref(c, "loading", gp->loading);
        m.ref(c, "ZeroAlphaImage", gp->ZeroAlphaImage), m.ref(c, "click", gp->click);
        // The coins label is required in mode 1, the smithy. The mode has to be set by the
        // contract's setup lines before the scene starts.
        if (GameManager::Instance().Mode == 1) m.ref(c, "coinsText", gp->coinsText);
      } else if (auto* f = dynamic_cast<FadeScript*>(&c)) {
        m.ref(c, "fadeImg", f->fadeImg);
      } else if (auto* gc = dynamic_cast<Game_Controller*>(&c)) {
        m.ref(c, "player", gc->player), m.ref(c, "mainCamera", gc->mainCamera);
        // One Game_Controller type serves both kinds of scene: on the courses it needs ten levels
        // with their start positions, elsewhere the forge camera.
        if (w.scenes().activeName() == game::scene::Training) {
          m.refs(c, "LPlay", gc->LPlay, 10), m.refs(c, "levelPositions", gc->levelPositions, 10);
        } else {
          m.ref(c, "forgeCamera", gc->forgeCamera);
        }
      } else if (auto* t = dynamic_cast<TimeHandler*>(&c)) {
        m.ref(c, "timerPopup", t->timerPopup), m.ref(c, "timer", t->timer);
      } else if (auto* cl = dynamic_cast<CheckLevelCompletion*>(&c)) {
        m.ref(c, "cutScene", cl->cutScene);
      } else if (auto* fh = dynamic_cast<ForgeHandler*>(&c)) {
        m.ref(c, "forge", fh->forge), m.ref(c, "forgeButton", fh->forgeButton), m.ref(c, "joystick", fh->joystick);
        m.ref(c, "swordSpecification", fh->swordSpecification), m.ref(c, "limitPopup", fh->limitPopup);
        m.ref(c, "nameText", fh->nameText), m.ref(c, "rankText", fh->rankText), m.ref(c, "priceText", fh->priceText);
      } else if (auto* ps = dynamic_cast<PopulateSwords*>(&c)) {
        // A mould picks its sword by its place in the list, so the number of templates matters and
        // not just that there are some.
        m.check(ps->swords.size() == 5, "PopulateSwords.swords has one template per mould");
        m.refs(c, "postions", ps->postions, 24);
      } else if (auto* th = dynamic_cast<ToolsHandler*>(&c)) {
        m.ref(c, "table", th->table), m.ref(c, "hammer", th->hammer), m.ref(c, "burner", th->burner);
        m.ref(c, "mineralsBowl", th->mineralsBowl), m.refs(c, "anvilHammers", th->anvilHammers, 5);
        m.refs(c, "dyes", th->dyes, 5), m.ref(c, "popup", th->popup);
        // The middle and the final pose are separate lists, and both need an entry for each of the
        // five moulds.
        m.check(th->midCameraPosition.size() == 5 && th->finalCameraPosition.size() == 5,
                "ToolsHandler camera poses for each mould");
      } else if (auto* so = dynamic_cast<SwordObjects*>(&c)) {
        m.ref(c, "sword", so->sword), m.ref(c, "riggedBlade", so->riggedBlade), m.ref(c, "blade", so->blade);
        m.refs(c, "colliders", so->colliders, 4);
      } else if (auto* cm = dynamic_cast<CountMinerals*>(&c)) {
        m.ref(c, "hammer", cm->hammer), m.ref(c, "indication", cm->indication), m.ref(c, "swordText", cm->swordText);
      } else if (auto* mp = dynamic_cast<MeltingProcess*>(&c)) {
        m.ref(c, "liquid", mp->liquid), m.ref(c, "indication1", mp->indication1);
        m.ref(c, "indication2", mp->indication2), m.ref(c, "part", mp->part), m.ref(c, "steamPar", mp->steamPar);
        // `mat` is compared with null through check(), as it is no ef::Ref and ref() does not take
        // it.
        m.check(mp->mat != nullptr, c.name() + ".mat");
      } else if (auto* ds = dynamic_cast<DyeSelection*>(&c)) {
        m.refs(c, "dyes", ds->dyes, 5), m.refs(c, "texts", ds->texts, 5), m.refs(c, "cylinders", ds->cylinders, 5);
      } else if (auto* hs = dynamic_cast<HitSword*>(&c)) {
        m.ref(c, "part", hs->part), m.ref(c, "smr", hs->smr), m.ref(c, "mr", hs->mr);
        m.check(hs->mat != nullptr, c.name() + ".mat");
      } else if (auto* bs = dynamic_cast<BendSword*>(&c)) {
        m.ref(c, "obj", bs->obj);
      } else if (auto* sm = dynamic_cast<StoneMaker*>(&c)) {
        // How many templates and places there are is left open. Without at least one of each there
        // is nothing to spawn or nowhere to put it.
        m.check(!sm->Objectman.empty(), "StoneMaker.Objectman");
        m.check(!sm->positions.empty(), "StoneMaker.positions");
      } else if (auto* pr = dynamic_cast<PlayerRaycaster*>(&c)) {
        m.ref(c, "forge", pr->forge);
      } else if (auto* inv = dynamic_cast<InventoryHandler*>(&c)) {
        // The labels are single fields and not a list, so they are gathered here by address. A
        // label added to InventoryHandler has to be added here as well, or nothing checks it.
        for (auto* label : {&inv->tin, &inv->silver, &inv->copper, &inv->gold, &inv->iron, &inv->daimond, &inv->steel,
                            &inv->glass, &inv->CS, &inv->UCS, &inv->RS, &inv->ES})
          m.check(bool(*label), "InventoryHandler label");
      } else if (auto* sh = dynamic_cast<ShopHandler*>(&c)) {
        m.ref(c, "buyItemsPopup", sh->buyItemsPopup), m.ref(c, "buyOutline", sh->buyOutline);
        m.ref(c, "sellItemsPopup", sh->sellItemsPopup), m.ref(c, "sellOutline", sh->sellOutline);
        m.ref(c, "coins", sh->coins);
      } else if (auto* hm = dynamic_cast<Hammer*>(&c)) {
        m.ref(c, "parti", hm->parti);
      } else if (dynamic_cast<HealthController*>(&c)) {
        // The bar has no reference field for its image: the Image must sit on the same object.
        m.check(g->getComponent<ef::Image>() != nullptr, c.name() + " has the bar's image");
      } else if (auto* cd = dynamic_cast<CheckDistance*>(&c)) {
        m.ref(c, "turret", cd->turret);
        // The range is the radius of the gun's SphereCollider, so the gun needs that as well as
        // the Turret. The leading test of `cd->turret` keeps an unset reference from being
        // followed.
        m.check(cd->turret && cd->turret->getComponent<ef::SphereCollider>() && cd->turret->getComponent<ef::Turret>(),
                c.name() + ".turret carries a turret and its range");
        // CheckDistance drives the animator on its own object, so a base without the "Shoot" state
        // could not show that the turret fires.
        m.check(g->getComponent<ef::Animator>() && g->getComponent<ef::Animator>()->hasState("Shoot"),
                c.name() + " has an animator that shoots");
      } else if (auto* wc = dynamic_cast<WinCollider*>(&c)) {
        // Courses may differ in how many turrets they have, so no count is asked for. An empty
        // list is an error of its own, as the loop below would find nothing wrong with it.
        m.check(!wc->turrets.empty(), c.name() + ".turrets");
        for (const auto& entry : wc->turrets) m.check(bool(entry), c.name() + ".turrets entry");
        // On the win the line hides its first child, so it must have one.
        m.check(g->getComponent<ef::AudioSource>() && g->transform().childCount() > 0,
                c.name() + " has its sound and a first child to hide");
      } else if (dynamic_cast<ChildExlosion*>(&c)) {
        // Checked apart from the loop, which would pass for an object without children. Every
        // child counts as a piece and needs a Rigidbody to be thrown.
        m.check(g->transform().childCount() > 0, c.name() + " has pieces");
        for (ef::Transform* piece : g->transform().children())
          m.check(piece->gameObject().getComponent<ef::Rigidbody>() != nullptr, c.name() + " piece with a body");
      } else if (auto* ik = dynamic_cast<IKControl*>(&c)) {
        m.ref(c, "player", ik->player);
      } else if (auto* tr = dynamic_cast<TrainingRun*>(&c)) {
        m.ref(c, "runner", tr->runner);
      } else if (auto* rr = dynamic_cast<RunResult*>(&c)) {
        m.ref(c, "run", rr->run), m.ref(c, "recorder", rr->recorder), m.ref(c, "runTime", rr->runTime);
        m.ref(c, "bestTime", rr->bestTime), m.ref(c, "newBest", rr->newBest), m.refs(c, "stars", rr->stars, 3);
        // A par of 0 or less would be no time a run could be measured against.
        m.check(rr->par > 0, c.name() + ".par");
      } else if (auto* fw = dynamic_cast<FailWords*>(&c)) {
        m.ref(c, "title", fw->title), m.ref(c, "message", fw->message);
      } else if (auto* gr = dynamic_cast<GhostRecorder*>(&c)) {
        m.ref(c, "run", gr->run), m.ref(c, "origin", gr->origin);
      } else if (auto* gh = dynamic_cast<Ghost*>(&c)) {
        m.ref(c, "run", gh->run), m.ref(c, "origin", gh->origin);
        // The ghost's Animator is looked for on its own object and not through a reference field.
        m.check(g->getComponent<ef::Animator>() != nullptr, c.name() + " has an animator to run with");
      } else if (auto* ci = dynamic_cast<CourseIntro*>(&c)) {
        m.ref(c, "runner", ci->runner);
      } else if (auto* lst = dynamic_cast<LevelStars*>(&c)) {
        m.refs(c, "stars", lst->stars, 3);
      } else if (auto* st = dynamic_cast<StarsTotal*>(&c)) {
        m.ref(c, "label", st->label);
      } else if (auto* h = dynamic_cast<Help*>(&c)) {
        // The book has four spreads, numbered 0 to 3, so each of these lists holds four.
        m.refs(c, "swords", h->swords, 4), m.refs(c, "minerals", h->minerals, 4);
        m.refs(c, "rightPages", h->rightPages, 4), m.refs(c, "leftPages", h->leftPages, 4);
        m.ref(c, "left", h->left), m.ref(c, "right", h->right);
        // Each page turns with its side's state, the turns land on spreads 1 to 3 and 0 to 2.
        for (size_t i = 0; i < h->rightPages.size() && i < h->leftPages.size(); ++i) {
          // The lists may be short or have gaps, which refs() has noted without stopping. The
          // loop's two bounds and the null tests here let the check go on all the same.
          auto* r = h->rightPages[i] ? h->rightPages[i]->getComponent<ef::Animator>() : nullptr;
          auto* l = h->leftPages[i] ? h->leftPages[i]->getComponent<ef::Animator>() : nullptr;
          // Right page 0 needs no turn because no right turn lands on spread 0, and left page 3
          // none because no left turn lands on spread 3. Page 1, for instance, needs both states.
          m.check(r && (i == 0 || r->hasState("PageRight")), "right page " + std::to_string(i) + " turns");
          m.check(l && (i == 3 || l->hasState("PageLeft")), "left page " + std::to_string(i) + " turns");
        }
      } else if (dynamic_cast<BillboardBar*>(&c)) {
        // The Canvas must be on the same object as the bar, for there is no field that could point
        // to another.
        m.check(c.getComponent<ef::Canvas>() != nullptr, c.name() + " has a canvas to face the camera");
      } else if (auto* la = dynamic_cast<Look_At*>(&c)) {
        m.ref(c, "target", la->target);
      } else if (auto* be = dynamic_cast<BlinkEffect*>(&c)) {
        m.ref(c, "lightObject", be->lightObject);
        // An unset lightObject passes this test, since null differs from the object's address. The
        // ref() above is what reports it.
        m.check(be->lightObject.get() != &c.gameObject(), c.name() + " blinks another object");
      } else if (dynamic_cast<bgScrollling*>(&c)) {
        auto* r = c.getComponent<ef::Renderer>();
        // The renderer alone is not enough, as the scrolling works on its material.
        m.check(r && r->sharedMaterial(), c.name() + " has a material to scroll");
      } else if (dynamic_cast<UISlideIn*>(&c)) {
        m.check(c.getComponent<ef::RectTransform>() != nullptr, c.name() + " is a screen panel");
      } else if (dynamic_cast<Drag*>(&c)) {
        // Any kind of collider will do, as the lookup is by the base type.
        m.check(c.getComponent<ef::Collider>() != nullptr, c.name() + " has a collider to grab");
      } else if (auto* pg = dynamic_cast<GamePages*>(&c)) {
        // Every scene with game pages has goals, but the collection and the upgrades are asked for
        // in SwordMaking alone.
        m.ref(c, "goals", pg->goals), m.ref(c, "click", pg->click);
        if (w.scenes().activeName() == game::scene::SwordMaking)
          m.ref(c, "collection", pg->collection), m.ref(c, "upgrades", pg->upgrades);
      } else if (auto* cp = dynamic_cast<CollectionPage*>(&c)) {
        m.refs(c, "cards", cp->cards, size_t(collection::kSwords)), m.ref(c, "count", cp->count);
        // The cards lie in order of mould, four grades to each. Card 6, for example, must be mould
        // 6 / 4 + 1 = 2 with grade kGrades[6 % 4], the third. Unset cards are passed over because
        // refs() has already noted them.
        for (size_t i = 0; i < cp->cards.size(); ++i)
          if (CollectionCard* card = cp->cards[i].get())
            m.check(card->mould == int(i) / 4 + 1 && card->grade == collection::kGrades[i % 4],
                    "collection card " + std::to_string(i) + " is its mould and grade");
      } else if (auto* cc = dynamic_cast<CollectionCard*>(&c)) {
        m.ref(c, "back", cc->back), m.ref(c, "border", cc->border), m.ref(c, "name", cc->name);
        m.ref(c, "gradeText", cc->gradeText), m.ref(c, "countText", cc->countText),
            m.ref(c, "priceText", cc->priceText);
        m.ref(c, "picture.blade", cc->picture.bladeImg);
        // The grade label carries the mark on its own object. The test of gradeText comes first so
        // that an unset label is not followed.
        m.check(cc->gradeText && cc->gradeText->getComponent<GradeMarkBadge>(), c.name() + " grade takes a mark");
      } else if (auto* gt = dynamic_cast<GoalTracker*>(&c)) {
        // The two conditions overlap: the main menu needs just the badge, the courses just the
        // toast, and the smithy both.
        if (w.scenes().activeName() != game::scene::Training)
          m.ref(c, "badge", gt->badge), m.ref(c, "badgeText", gt->badgeText);
        if (w.scenes().activeName() != game::scene::MainMenu) {
          m.ref(c, "toast", gt->toast), m.ref(c, "toastText", gt->toastText);
          // An empty list would let the toast come at any moment, and the loop below could not
          // notice it.
          m.check(!gt->waitWhile.empty(), c.name() + ".waitWhile");
          for (const auto& p : gt->waitWhile) m.check(bool(p), c.name() + ".waitWhile entry");
        }
      } else if (auto* gp2 = dynamic_cast<GoalsPage*>(&c)) {
        // The number of rows follows the table of goals, so adding a goal without giving it a row
        // shows up here.
        m.refs(c, "rows", gp2->rows, size_t(goals::count())), m.ref(c, "coins", gp2->coins);
        m.ref(c, "message", gp2->message), m.ref(c, "click", gp2->click);
      } else if (auto* row = dynamic_cast<GoalRow*>(&c)) {
        m.ref(c, "title", row->title), m.ref(c, "amount", row->amount), m.ref(c, "reward", row->reward);
        m.ref(c, "bar", row->bar), m.ref(c, "back", row->back), m.ref(c, "collect", row->collect);
        m.ref(c, "done", row->done);
        // The row itself has to be the button, bound to this very operation. checkButtons() would
        // accept any operation that its target has.
        m.check(c.getComponent<ef::Button>() && c.getComponent<ef::Button>()->boundTo("BtnCollectGoal"),
                c.name() + " is the button that collects its goal");
      } else if (auto* us = dynamic_cast<UpgradeShop*>(&c)) {
        m.check(us->rows.size() == size_t(upgrades::count()), "UpgradeShop has a row per upgrade");
        // The rows are plain structs and no components, so their references are noted under the
        // shop's name and without the row's number.
        for (const auto& r : us->rows) m.ref(c, "row.buyButton", r.buyButton), m.ref(c, "row.ownedTag", r.ownedTag);
        m.ref(c, "coins", us->coins), m.ref(c, "message", us->message);
      } else if (auto* su = dynamic_cast<SmithyUpgrades*>(&c)) {
        // The list keeps its full length in both scenes, because an upgrade is found by its index.
        // On the courses just entries 3 and 8 have to be filled, which are the objects Upgrade4
        // and Upgrade9.
        m.check(su->items.size() == size_t(upgrades::count()), c.name() + " has an entry per upgrade");
        // The smithy shows every upgrade; the courses the runner's outfits.
        for (size_t i = 0; i < su->items.size(); ++i)
          if (w.scenes().activeName() == game::scene::SwordMaking || i == 3 || i == 8)
            m.check(su->items[i] && su->items[i]->name() == "Upgrade" + std::to_string(i + 1),
                    c.name() + " item Upgrade" + std::to_string(i + 1));
      } else if (auto* ts = dynamic_cast<TrophyShelf*>(&c)) {
        // One trophy, gem and blade for each of the five moulds.
        m.refs(c, "trophies", ts->trophies, 5), m.refs(c, "gems", ts->gems, 5), m.refs(c, "blades", ts->blades, 5);
      } else if (auto* swap = dynamic_cast<MaterialSwap*>(&c)) {
        // An empty list would pass the loop below, though the component would have nothing to
        // swap.
        m.check(!swap->swaps.empty(), c.name() + ".swaps");
        for (const auto& sw : swap->swaps)
          m.check(sw.renderer && sw.material, c.name() + " swap has a renderer and a look");
      } else if (auto* card = dynamic_cast<SwordCard*>(&c)) {
        // `newFind` is wanted like the others even if the card has no new find to show, as the
        // reference has to be there when one comes.
        m.ref(c, "name", card->name), m.ref(c, "grade", card->grade), m.ref(c, "price", card->price);
        m.ref(c, "newFind", card->newFind);
      }
    }
  }
}

// A button that does something: bound to an operation its target has, or given a click action.
void checkButtons(ef::World& w, Missing& m) {
  // Takes every Button on an object, not just the first, and those on inactive panels as well.
  for (ef::GameObject* g : w.allObjects())
    for (ef::Button* b : g->getComponents<ef::Button>()) {
      // A click action is enough if no operation is named. A button with both is still held to its
      // operation, and one with neither fails below.
      if (b->onClick && b->operation.empty()) continue;
      ef::Component* target = b->target.get();
      // A button without a target gets a null table and is reported below like one whose operation
      // does not exist.
      const ef::OperationTable* ops = target ? target->operations() : nullptr;
      m.check(ops && ops->find(b->operation), "button " + g->name() + " bound to " + b->operation);
    }
}

// Name and AudioSource must be on the same object. The search goes on past an object that has the
// name but no source, since names need not be unique.
bool hasSound(ef::World& w, std::string_view name) {
  for (ef::GameObject* g : w.allObjects())
    if (g->name() == name && g->getComponent<ef::AudioSource>()) return true;
  return false;
}

// Found by name once the station (or the chosen course) is on, so an inactive object counts.
bool exists(ef::World& w, std::string_view name) {
  for (ef::GameObject* g : w.allObjects())
    if (g->name() == name) return true;
  return false;
}

// Inactive objects count here too, so a tag that is worn by a hidden object satisfies the
// contract.
bool anyTagged(ef::World& w, std::string_view tag) {
  for (ef::GameObject* g : w.allObjects())
    if (g->hasTag(tag)) return true;
  return false;
}

// What a scene must offer beyond its components' own references. The lists hold views and not
// copies, so their names must live as long as the program, as literals and constants do; a
// temporary string would leave a view of nothing.
struct SceneContract {
  const char* scene;
  const char* setup;  // script lines run before the scene is built
  std::vector<std::string_view> sounds;
  std::vector<std::string_view> tags;
  std::vector<std::string_view> objects;
};

// Googletest finds this by argument-dependent lookup and prints the scene's name for a parameter
// instead of its raw bytes. It has to stay in the namespace of SceneContract for that.
void PrintTo(const SceneContract& c, std::ostream* os) { *os << c.scene; }

class SceneContractTest : public testing_support::GameTest, public ::testing::WithParamInterface<SceneContract> {};
// The same fixture without a parameter, for the tests below that choose their scenes themselves.
class StoneTemplateTest : public testing_support::GameTest {};

}  // namespace

TEST_P(SceneContractTest, EveryReferenceIsSetEveryButtonReachesAnOperationEveryNameExists) {
  const SceneContract& sc = GetParam();
  // The setup lines go straight before the start step, so a setup that is not empty must end in a
  // line break. Mode and level have to be set first, as the scene is built from them.
  ASSERT_EQ(play(std::string(sc.setup) + "start " + sc.scene + "\n"), 0) << lastError();
  // Everything is gathered before the one expectation at the end, so a single run lists all that
  // the scene lacks.
  Missing m;
  checkComponents(*world, m);
  checkButtons(*world, m);
  for (auto s : sc.sounds) m.check(hasSound(*world, s), "sound object " + std::string(s));
  for (auto t : sc.tags) m.check(anyTagged(*world, t), "an object tagged " + std::string(t));
  for (auto o : sc.objects) m.check(exists(*world, o), "object " + std::string(o));
  std::string all;
  for (const auto& s : m.items) all += "\n  " + s;
  EXPECT_TRUE(m.items.empty()) << sc.scene << " misses:" << all;
}

// Every finish trigger keeps its children off until the runner crosses; one of them is the view
// for the rest of the finish, and one throws confetti.
TEST_F(StoneTemplateTest, FinishTriggersHoldAnInactiveCameraAndConfetti) {
  // Counts the triggers over all ten starts. Without it the test would also pass if no finish were
  // ever found.
  int finishes = 0;
  for (int level = 1; level <= 10; ++level) {
    ASSERT_EQ(play("set state Mode 2\nset pref M2levelConditions " + std::to_string(level) + "\nstart Training\n"), 0)
        << lastError();
    for (ef::GameObject* g : world->allObjects()) {
      if (!g->hasTag(game::tag::Finish)) continue;
      ++finishes;
      bool camera = false, confetti = false;
      // Looks at direct children alone, so a camera or confetti nested deeper would not be found.
      for (ef::Transform* ch : g->transform().children()) {
        EXPECT_FALSE(ch->gameObject().switchedOn()) << ch->gameObject().name();
        // The flags add up over the children, so camera and confetti may come in any order and on
        // different objects.
        camera = camera || ch->gameObject().getComponent<ef::Camera>() != nullptr;
        confetti = confetti || ch->gameObject().getComponent<ChildExlosion>() != nullptr;
      }
      EXPECT_TRUE(camera && confetti) << "the finish of level " << level;
    }
  }
  // One for each of the three courses, as a start brings in just the chosen course's finish. If
  // all three were present at every start, the count would be 30.
  EXPECT_EQ(finishes, 3) << "levels 1 to 3 end on a finish trigger";
}

// The stone templates give their pieces the tags the crushing and the tally look for.
TEST_F(StoneTemplateTest, StoneTemplatesCarryTheTagsTheForgeLooksFor) {
  ASSERT_EQ(play("set state Mode 1\nstart SwordMaking\n"), 0) << lastError();
  StoneMaker* maker = nullptr;
  for (ef::GameObject* g : world->allObjects())
    if (auto* s = g->getComponent<StoneMaker>()) maker = s;
  ASSERT_NE(maker, nullptr);
  // The spawner tags what it spawns; the tally hides the stones left by that tag.
  EXPECT_EQ(maker->Tag, game::tag::StoneParent);
  for (const ef::Prefab& p : maker->Objectman) {
    // The tags are read from a spawned stone and not from the template, so what the spawning
    // builds is tested too.
    ef::GameObject* stone = world->spawn(p, ef::Vec3(0, -50, 0), ef::identityQuat());
    ASSERT_NE(stone, nullptr) << p.name;
    // A set, because several pieces share a tag. Both tags must occur, and others may be there
    // besides.
    std::set<std::string> tags;
    for (ef::Transform* ch : stone->transform().children()) tags.insert(ch->gameObject().tag());
    EXPECT_TRUE(tags.count(std::string(game::tag::Stone))) << p.name;
    EXPECT_TRUE(tags.count(std::string(game::tag::Mineral))) << p.name;
  }
}

using namespace game;
// Training comes twice because what a course holds depends on the level: course 2 ends on a Finish
// trigger, course 10 on a WinLine with turrets. The branches for turrets and the win line would
// find nothing to check on course 2.
INSTANTIATE_TEST_SUITE_P(
    Scenes, SceneContractTest,
    ::testing::Values(
        SceneContract{"0_MainMenu", "", {sound::Music}, {}, {object::GoalsPanel, "Goal1", "Goal15"}},
        SceneContract{"1_ModeSelection", "", {sound::Music}, {}, {}},
        SceneContract{"2_LevelSelection",
                      "",
                      {sound::Music},
                      {},
                      {object::Collision, object::Partical1, "StarsTotal", "LevelStars1", "LevelStars10"}},
        SceneContract{
            "SwordMaking",
            "set state Mode 1\n",
            {sound::Music, sound::Click, sound::StoneBreaker, sound::Metal, sound::Melting, sound::Pour,
             sound::DyeSelection, sound::SwordHit, sound::Victory, sound::Limit, sound::Page, sound::Coin,
             sound::FireAmbience},
            {tag::Plane, tag::BendSword, tag::Point},
            {object::MineralsBowl, object::CollectionPanel, object::CollectionCount, object::GoalsPanel, "Goal1",
             "Goal15", object::GoalToast, object::UpgradesPanel, object::UpgradeMessage, "Upgrade1", "Upgrade11"}},
        SceneContract{"Training",
                      "set state Mode 2\nset pref M2levelConditions 2\n",
                      {sound::Music, sound::Click, sound::Hit, sound::Mud, sound::Victory, sound::SeaAmbience,
                       sound::WindAmbience},
                      {tag::Player, tag::Hurdle, tag::Mud, tag::Finish},
                      {object::Player, object::HealthBar, object::Stick, object::LookPad, object::TimerPopup,
                       object::Finish, object::Ghost, "Level1", "Level10", "StartPosition10", "RunTime", "BestTime",
                       "NewBest", "CourseIntro", object::GoalToast, "Upgrade4", "Upgrade9"}},
        SceneContract{"Training",
                      "set state Mode 2\nset pref M2levelConditions 10\n",
                      {sound::Hit, sound::Mud, sound::Victory},
                      {tag::Player, tag::Hurdle, tag::Mud},
                      {object::Player, object::HealthBar, object::WinLine, "Turret3"}}),
    [](const ::testing::TestParamInfo<SceneContract>& p) {
      // Test names must be unique, and Training is there twice. The index tells them apart:
      // Training4 and Training5, counted from 0.
      std::string n = p.param.scene + std::to_string(p.index);
      // Googletest allows letters, digits and underscores in these names, so any other character
      // becomes an underscore. "0_MainMenu0" comes through as it is.
      for (char& ch : n)
        if (ch < '0' || (ch > '9' && ch < 'A') || (ch > 'Z' && ch < 'a') || ch > 'z') ch = '_';
      return n;
    });
