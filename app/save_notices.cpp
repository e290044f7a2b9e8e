#include "app/save_notices.hpp"

#include <deque>
#include <string>

#include "engine/core/subsystem.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/data_folder.hpp"
#include "engine/ui/ui.hpp"
#include "game/forge/sword_slots.hpp"
#include "scenes/kit.hpp"

namespace app {

namespace {

// Looks each frame for something to tell, and builds the card only then: a session with
// nothing to say has no object of it (recordings and state hashes stay as they were).
class SaveNotices : public ef::Subsystem {
 public:
  void afterMotion() override {
    if (!looked_) {
      looked_ = true;
      if (world().service<ef::DataFolder>().elsewhere()) queue_.push_back(kElsewhereNotice);
    }
    if (SaveData::takeUnreadableNotice()) queue_.push_back(kUnreadableSwordsNotice);
    if (queue_.empty() || (card_ && card_->switchedOn())) return;
    if (!card_) build();
    if (text_) text_->text = queue_.front();
    queue_.pop_front();
    if (card_) card_->setActive(true);
  }

 private:
  void build() {
    using scenes::Palette;
    namespace ui = scenes::ui;
    ef::Canvas* canvas = ef::uiCreateCanvas(world(), "SaveNotices", ef::CanvasSpace::Screen, 900);
    ef::GameObject& c = canvas->gameObject();
    // Under the top row of buttons, over the band the scenes keep for their own messages.
    ef::Image* card = ui::panel(c, "SaveNotice", {0, -330, 1000, 190, 0.5f, 1.0f}, Palette::night, "rounded");
    card->takesPresses = false;
    text_ = ui::label(card->gameObject(), "SaveNoticeText", "", {-80, 0, 780, 170}, 40, Palette::cream, true);
    text_->wrap = true;
    ef::Button* ok =
        ui::button(card->gameObject(), "SaveNoticeOk", nullptr, "", "", {390, 0, 160, 110}, Palette::ember, "OK", "");
    ok->onClick = [this] {
      if (card_) card_->setActive(false);
    };
    card_ = &card->gameObject();
    world().keepAcrossLoads(&c);
  }

  ef::Ref<ef::GameObject> card_;
  ef::Ref<ef::Text> text_;
  std::deque<std::string> queue_;
  bool looked_ = false;
};

}  // namespace

void installSaveNotices(ef::World& world) { (void)world.service<SaveNotices>(); }

}  // namespace app
