/*
 * Builds two hidden panels on one canvas and lets a component on that canvas show or hide them to
 * match the ads service. The service holds the only state: the component reads it on each update
 * and keeps no copy. The close button only tells the service, so the panel goes away on a later
 * update.
 */
#include "app/ad_overlay.hpp"

#include "engine/core/world.hpp"
#include "engine/platform/ads.hpp"
#include "engine/ui/ui.hpp"
#include "scenes/kit.hpp"

namespace app {

namespace {

class AdOverlay : public ef::Component {
 public:
  ef::Ref<ef::GameObject> screen;
  ef::Ref<ef::GameObject> banner;
  ef::Ref<ef::Text> kind;

  // Sits on the canvas object, not on a panel, so switching the panels off does not switch off the
  // component that must show them again.
  void afterMotion() override {
    ef::Ads& ads = world().service<ef::Ads>();
    ef::AdKind showing = ads.showing();
    bool full =
        showing == ef::AdKind::Interstitial || showing == ef::AdKind::Rewarded || showing == ef::AdKind::AppOpen;
    // Comparing first means setActive is called only on a change.
    if (screen && screen->switchedOn() != full) screen->setActive(full);
    // Set on each update while an ad covers the screen, so a rewarded ad straight after an
    // interstitial still gets its own text.
    if (full && kind)
      kind->text = showing == ef::AdKind::Rewarded ? "Watch to the end for your reward" : "Advertisement";
    if (banner && banner->switchedOn() != ads.bannerShown()) banner->setActive(ads.bannerShown());
  }
};

}  // namespace

void installAdOverlay(ef::World& world) {
  using scenes::Palette;
  namespace ui = scenes::ui;
  ef::Canvas* canvas = ef::uiCreateCanvas(world, "AdOverlay", ef::CanvasSpace::Screen, 1000);
  ef::GameObject& c = canvas->gameObject();
  auto* overlay = c.addComponent<AdOverlay>();

  ef::Image* screen = ui::panel(c, "AdScreen", ui::fill(), ef::Color::hex(0x101820), "");
  ui::panel(screen->gameObject(), "AdCard", {0, 0, 900, 1100}, ef::Color::hex(0x2b4a6a), "panel")->takesPresses = false;
  ui::label(screen->gameObject(), "AdTitle", "Smithy Supplies Co.", {0, 300, 860, 140}, 76, Palette::cream, true);
  overlay->kind = ui::label(screen->gameObject(), "AdKind", "Advertisement", {0, 120, 860, 100}, 48, Palette::gold);
  ui::label(screen->gameObject(), "AdText", "A simulated ad. Close it to go back to the game.", {0, -60, 760, 200}, 44,
            Palette::cream)
      ->wrap = true;
  ef::Button* close = ui::button(screen->gameObject(), "AdClose", nullptr, "", "", {-95, -95, 140, 140, 1.0f, 1.0f},
                                 Palette::brick, "", "close");
  // Holds the world by reference, so the world must outlive this button.
  close->onClick = [&world] { world.service<ef::Ads>().closeShowing(); };
  screen->gameObject().setActive(false);

  ef::Image* banner = ui::panel(c, "AdBanner", {0, 55, 1080, 110, 0.5f, 0.0f}, ef::Color::hex(0x2b4a6a), "");
  ui::label(banner->gameObject(), "AdBannerText", "Ad  |  Smithy Supplies Co.: anvils at forge prices",
            {0, 0, 1040, 90}, 40, Palette::cream);
  banner->gameObject().setActive(false);

  // Until these are set, the null checks in afterMotion skip both panels.
  overlay->screen = &screen->gameObject();
  overlay->banner = &banner->gameObject();
  world.keepAcrossLoads(&c);
}

}  // namespace app
