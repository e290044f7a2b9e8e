// The help book: turns, what each turn shows and plays, the arrows' rules; the popup pointer
// tracker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/transform.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui.hpp"
#include "game/fx/help.hpp"
#include "game/fx/sounds.hpp"
#include "game/play/game_play_script.hpp"
#include "game/state/game_manager.hpp"
#include "tests/support/test_support.hpp"

namespace {

// A book as the scene builds one: eight pictures and eight pages under one parent, two arrows.
class HelpTest : public testing_support::WorldTest {
 protected:
  Help* help = nullptr;
  ef::GameObject* pages = nullptr;
  // Filled by build in index order, so entry i belongs to spread i and matches entry i in the
  // book's own lists.
  std::vector<ef::GameObject*> swords, minerals, lefts, rights;
  ef::Button* back = nullptr;
  ef::Button* forward = nullptr;

  void SetUp() override {
    ef::processInstances().reset();
    world.makeCurrent();
    // Loading the scene runs build, which fills the fixture's pointers. The tests can use them
    // only after loadNow has succeeded, hence the assertion.
    world.scenes().setBuildList({{"SwordMaking", [this](ef::World& w) { build(w); }}});
    ASSERT_TRUE(world.scenes().loadNow("SwordMaking"));
    frames(1);
  }

  void build(ef::World& w) {
    auto* gp = w.createObject("GamePlay")->addComponent<GamePlayScript>();
    auto* click = w.createObject("Click")->addComponent<ef::AudioSource>();
    click->clip = game::sounds::click();
    gp->click = click;
    w.createObject("AudioSource")->addComponent<ef::AudioSource>();
    w.createObject("Page")->addComponent<ef::AudioSource>()->clip = game::sounds::click();

    ef::GameObject* book = w.createObject("Book");
    help = book->addComponent<Help>();
    pages = w.createObject("Pages", &book->transform());
    // Creates a child of the pages parent and records it. Creation order decides the sibling
    // index: swords take 0 to 3, minerals 4 to 7 and the pages 8 to 15.
    auto make = [&](const std::string& name, std::vector<ef::GameObject*>& into) {
      ef::GameObject* g = w.createObject(name, &pages->transform());
      into.push_back(g);
      return g;
    };
    for (int i = 0; i < 4; ++i) make("Sword" + std::to_string(i), swords)->setActive(false);
    for (int i = 0; i < 4; ++i) make("Mineral" + std::to_string(i), minerals)->setActive(false);
    for (int i = 0; i < 4; ++i) {
      // Left and right pages are made alternately, so spread i gets indices 8 + 2i and 9 + 2i.
      // Each side has its own turn state, and that is how a test can tell which way a page was
      // turned.
      for (auto [side, list, state] :
           {std::tuple{"Left", &lefts, "PageLeft"}, std::tuple{"Right", &rights, "PageRight"}}) {
        ef::GameObject* p = make(std::string(side) + std::to_string(i), *list);
        auto* anim = p->addComponent<ef::Animator>();
        // The resting state gives the animator something other than the turn to be in, so finding
        // the turn state later means more than finding the only state there is.
        ef::AnimState rest;
        rest.name = "Rest";
        anim->addState(rest);
        ef::AnimState turn;
        turn.name = state;
        turn.length = 0.5f;
        turn.loop = false;
        anim->addState(turn);
        // Only the pages of spread 0 start open, in step with the spread the book reports at first
        // and with the back arrow being off below.
        p->setActive(i == 0);
      }
    }
    ef::GameObject* l = w.createObject("BackArrow", &book->transform());
    back = l->addComponent<ef::Button>();
    back->interactable = false;
    ef::GameObject* r = w.createObject("ForwardArrow", &book->transform());
    forward = r->addComponent<ef::Button>();
    // The book gets the same objects in the same order as the fixture's lists. Reordering one side
    // alone would make the expected names and stacking wrong.
    for (auto* g : swords) help->swords.emplace_back(g);
    for (auto* g : minerals) help->minerals.emplace_back(g);
    for (auto* g : lefts) help->leftPages.emplace_back(g);
    for (auto* g : rights) help->rightPages.emplace_back(g);
    // The book is given the arrow objects, while the fixture keeps their Button components, so the
    // tests can read interactable directly.
    help->left = l;
    help->right = r;
  }

  // Which of the book's objects are showing, by name.
  std::vector<std::string> showing() const {
    // Names come out list by list: swords, minerals, left pages, right pages. Expected vectors
    // must use that order, because they are compared element by element.
    std::vector<std::string> out;
    for (const auto* list : {&swords, &minerals, &lefts, &rights})
      for (ef::GameObject* g : *list)
        if (g->switchedOn()) out.push_back(g->name());
    return out;
  }
  int plays(const char* name) { return world.service<ef::Audio>().playCount(name); }
};

TEST_F(HelpTest, ThreeForwardTurnsReachTheLastSpreadAndTheArrowsFollow) {
  EXPECT_EQ(help->spread(), 0);
  struct After {
    int spread;
    bool back, forward;
  };
  // Four spreads, 0 to 3, need three turns. The back arrow comes on with the first turn, and the
  // forward arrow goes off only on reaching spread 3.
  const After expected[3] = {{1, true, true}, {2, true, true}, {3, true, false}};
  for (const After& e : expected) {
    help->BtnRight();
    EXPECT_EQ(help->spread(), e.spread);
    EXPECT_EQ(back->interactable, e.back) << "spread " << e.spread;
    EXPECT_EQ(forward->interactable, e.forward) << "spread " << e.spread;
  }
  // And back down: the back arrow gives out at spread 0.
  const After down[3] = {{2, true, true}, {1, true, true}, {0, false, true}};
  for (const After& e : down) {
    help->BtnLeft();
    EXPECT_EQ(help->spread(), e.spread);
    EXPECT_EQ(back->interactable, e.back) << "spread " << e.spread;
    EXPECT_EQ(forward->interactable, e.forward) << "spread " << e.spread;
  }
}

TEST_F(HelpTest, EachTurnShowsTheNewPagesWithThePicturesOfTheSpreadItLeft) {
  // One turn and what must be true straight after it, with no frame run in between. The shown
  // names follow the order in which showing lists them.
  struct Turn {
    bool forward;
    std::vector<std::string> shown;
    const char* turning;  // the page whose animator plays
    const char* state;
  };
  // Pictures lag one spread behind the pages. Going forward from 0 to 1 shows Sword0 and Mineral0
  // with Left1 and Right1; going back from 2 to 1 shows the same pages with Sword2 and Mineral2.
  // The last row repeats the first after a return to spread 0, so nothing may linger from the
  // turns between.
  const std::vector<Turn> turns = {
      {true, {"Sword0", "Mineral0", "Left1", "Right1"}, "Right1", "PageRight"},
      {true, {"Sword1", "Mineral1", "Left2", "Right2"}, "Right2", "PageRight"},
      {false, {"Sword2", "Mineral2", "Left1", "Right1"}, "Left1", "PageLeft"},
      {false, {"Sword1", "Mineral1", "Left0", "Right0"}, "Left0", "PageLeft"},
      {true, {"Sword0", "Mineral0", "Left1", "Right1"}, "Right1", "PageRight"},
  };
  for (size_t i = 0; i < turns.size(); ++i) {
    const Turn& t = turns[i];
    if (t.forward)
      help->BtnRight();
    else
      help->BtnLeft();
    EXPECT_EQ(showing(), t.shown) << "turn " << i;
    // The page that turns belongs to the spread being opened: its right page when going forward,
    // its left page when going back.
    ef::GameObject* page = world.find(t.turning);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getComponent<ef::Animator>()->currentState(), t.state) << "turn " << i;
  }
}

TEST_F(HelpTest, TheTurningSideIsStackedOnTopOfEachSpread) {
  auto positions = [&](const std::vector<ef::GameObject*>& list) {
    std::vector<int> out;
    for (ef::GameObject* g : list) out.push_back(g->transform().siblingIndex());
    return out;
  };
  help->BtnRight();
  // After a forward turn each right page sits one place above its left partner, as with Left0 at 8
  // and Right0 at 9. This is also the order build creates, so the backward turn below is what
  // shows that pages really move.
  EXPECT_EQ(positions(lefts), (std::vector<int>{8, 10, 12, 14}));
  EXPECT_EQ(positions(rights), (std::vector<int>{9, 11, 13, 15}));
  help->BtnLeft();
  // A backward turn swaps the two within each spread: Right0 drops to 8 and Left0 rises to 9. The
  // spreads keep their order among themselves.
  EXPECT_EQ(positions(rights), (std::vector<int>{8, 10, 12, 14}));
  EXPECT_EQ(positions(lefts), (std::vector<int>{9, 11, 13, 15}));
  // The pictures keep the places below the pages.
  for (ef::GameObject* g : swords) EXPECT_LT(g->transform().siblingIndex(), 8);
  for (ef::GameObject* g : minerals) EXPECT_LT(g->transform().siblingIndex(), 8);
}

TEST_F(HelpTest, EveryTurnPlaysTheClickAndThePageSound) {
  // The sequence visits spreads 1, 2, 1, 2, 3, 2, 1, 0, so it never runs past an end. Every entry
  // is a real turn and must add exactly one play of each sound.
  const bool turns[] = {true, true, false, true, true, false, false, false};
  int n = 0;
  for (bool f : turns) {
    if (f)
      help->BtnRight();
    else
      help->BtnLeft();
    ++n;
    EXPECT_EQ(plays("Click"), n);
    EXPECT_EQ(plays("Page"), n);
  }
}

TEST_F(HelpTest, ATurnPastEitherEndDoesNothing) {
  // Calling the handler directly goes round the disabled arrow, so the book itself has to refuse
  // the turn. It must keep the spread, play no page sound and show no picture.
  help->BtnLeft();
  EXPECT_EQ(help->spread(), 0);
  EXPECT_EQ(plays("Page"), 0);
  EXPECT_EQ(showing(), (std::vector<std::string>{"Left0", "Right0"}));
  for (int i = 0; i < 3; ++i) help->BtnRight();
  // The fourth forward call finds the book at spread 3. The count of page sounds stays at 3 and
  // the pictures are still those left by the turn from spread 2.
  help->BtnRight();
  EXPECT_EQ(help->spread(), 3);
  EXPECT_EQ(plays("Page"), 3);
  EXPECT_EQ(showing(), (std::vector<std::string>{"Sword2", "Mineral2", "Left3", "Right3"}));
}

TEST_F(HelpTest, TheOpenSpreadOutlivesClosingTheBook) {
  help->BtnRight();
  help->BtnRight();
  // Frames run both while closed and after reopening, so that anything the book does on being
  // switched off or on has happened before the spread is read.
  help->gameObject().setActive(false);
  frames(2);
  help->gameObject().setActive(true);
  frames(2);
  EXPECT_EQ(help->spread(), 2);
}

// ---------------------------------------------------------------- EventData

class PopupPointerTest : public testing_support::WorldTest {
 protected:
  ef::GameObject* panel = nullptr;
  ef::Input* input = nullptr;

  void SetUp() override {
    ef::processInstances().reset();
    world.makeCurrent();
    world.screen().width = 1080;
    world.screen().height = 1920;
    ef::Canvas* c = ef::uiCreateCanvas(world, "Canvas");
    ef::RectTransform* rt = ef::uiCreateElement(c->gameObject(), "Panel");
    rt->setAnchors({0, 0}, {0, 0});
    rt->anchoredPosition = {540, 960};
    // The panel is 600 wide and high around (540, 960), so it spans 240 to 840 across and 660 to
    // 1260 up. The points (50, 50) and (1000, 100) used by the tests lie outside it.
    rt->sizeOffset = {600, 600};
    rt->gameObject().addComponent<ef::Image>();
    // A child that takes presses too: moving onto it stays inside the panel.
    ef::RectTransform* child = ef::uiCreateElement(rt->gameObject(), "Button");
    // The child covers 490 to 590 by 910 to 1010. The pointer at (400, 900) is therefore on the
    // panel but off the child, and (540, 960) is on both.
    child->sizeOffset = {100, 100};
    child->gameObject().addComponent<ef::Image>();
    rt->gameObject().addComponent<EventData>();
    panel = &rt->gameObject();
    input = &world.service<ef::Input>();
    // The pointer starts outside and one frame is run, so the flag begins clear and the first move
    // in is a real entry.
    input->pointerMoveTo({50, 50});
    frames(1);
  }
  // The flag lives in the game manager and not in the tracker, so it can still be read after the
  // panel is switched off.
  bool over() const { return GameManager::Instance().isOverPopup; }
};

TEST_F(PopupPointerTest, InAndOutOfAPanelLeavesTheFlagClear) {
  EXPECT_FALSE(over());
  input->pointerMoveTo({400, 900});
  frames(1);
  EXPECT_TRUE(over());
  input->pointerMoveTo({540, 960});  // onto the child, still inside
  frames(1);
  EXPECT_TRUE(over());
  input->pointerMoveTo({1000, 100});
  frames(1);
  EXPECT_FALSE(over());
}

TEST_F(PopupPointerTest, APanelClosedUnderThePointerClearsTheFlag) {
  input->pointerMoveTo({400, 900});
  frames(1);
  ASSERT_TRUE(over());
  // The pointer does not move here, so the flag has to be cleared by the closing itself and not by
  // a move off the panel.
  panel->setActive(false);
  frames(1);
  EXPECT_FALSE(over());
}

}  // namespace
