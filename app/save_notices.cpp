#include "app/save_notices.hpp"

#include <deque>
#include <string>

#include "engine/platform/data_folder.hpp"
#include "engine/ui/ui.hpp"
#include "game/forge/sword_slots.hpp"
#include "scenes/kit.hpp"

namespace app {

namespace {

class SaveNotices : public ef::Component {
 public:
  ef::Ref<ef::GameObject> card;
  ef::Ref<ef::Text> text;

  void afterMotion() override {
    if (!looked_) {
      looked_ = true;
      if (world().service<ef::DataFolder>().elsewhere()) queue_.push_back(kElsewhereNotice);
    }
    if (SaveData::takeUnreadableNotice()) queue_.push_back(kUnreadableSwordsNotice);
    if (!card || card->switchedOn() || queue_.empty()) return;
    if (text) text->text = queue_.front();
    queue_.pop_front();
    card->setActive(true);
  }

  void dismiss() {
    if (card) card->setActive(false);
  }

 private:
  std::deque<std::string> queue_;
  bool looked_ = false;
};

}  // namespace

void installSaveNotices(ef::World& world) {
  using scenes::Palette;
  namespace ui = scenes::ui;
  ef::Canvas* canvas = ef::uiCreateCanvas(world, "SaveNotices", ef::CanvasSpace::Screen, 900);
  ef::GameObject& c = canvas->gameObject();
  auto* notices = c.addComponent<SaveNotices>();
  // Under the top row of buttons, over the band the scenes keep for their own messages.
  ef::Image* card = ui::panel(c, "SaveNotice", {0, -330, 1000, 190, 0.5f, 1.0f}, Palette::night, "rounded");
  card->takesPresses = false;
  ef::Text* text = ui::label(card->gameObject(), "SaveNoticeText", "", {-80, 0, 780, 170}, 40, Palette::cream, true);
  text->wrap = true;
  ef::Button* ok =
      ui::button(card->gameObject(), "SaveNoticeOk", nullptr, "", "", {390, 0, 160, 110}, Palette::ember, "OK", "");
  ok->onClick = [notices] { notices->dismiss(); };
  card->gameObject().setActive(false);
  notices->card = &card->gameObject();
  notices->text = text;
  world.keepAcrossLoads(&c);
}

}  // namespace app
