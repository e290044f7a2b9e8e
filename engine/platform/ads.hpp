#pragma once
// Ads: the advertising service, a local simulation. Driven by real time in the frame loop, so it
// keeps working while the game is frozen (time scale 0). Configured by Platform (fill, delays,
// auto-close, store page). Nothing shows before initialize() has finished; every request is
// journaled; completion actions run on the main thread.
//
//   auto& ads = world.service<ef::Ads>();
//   ads.initialize()                 idempotent; ready adInitSeconds later, then (with fill)
//                                    an interstitial and a rewarded ad start loading
//   ads.showBanner() / hideBanner()  bannerShown()
//   ads.showInterstitial()           shows a loaded one, else starts loading one and shows nothing
//   ads.showRewarded(onSuccess, onFailure)
//                                    nothing loaded: onFailure at once; loaded: shows, and
//                                    onSuccess is delivered in a later frame once the reward is
//                                    earned; closing before that calls neither
//   ads.loadAppOpen() / showAppOpen() show only if loaded and none is showing
//   ads.openStorePage()              journals "store", opens Platform::storePageUrl
//   ads.showing(), ads.closeShowing()   the ad on screen (the window draws it with a close
//                                    control; headless, ads close by themselves)
//   ads.initialized(), ads.loaded(kind), ads.shownCount(kind)
//   ads.count("interstitial"), ads.journal()   (the recent requests: journal.hpp)
//
// Journal kinds: init, banner-show, banner-hide, interstitial, rewarded, app-open-load,
// app-open-show, store. Requests come from the main thread.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/subsystem.hpp"
#include "engine/platform/journal.hpp"

namespace ef {

enum class AdKind { None, Banner, Interstitial, Rewarded, AppOpen };

enum class AdOutcome {
  Done,            // init started, banner hidden, store page asked for
  AlreadyDone,     // init asked again
  Shown,           // the ad went on screen
  Loading,         // nothing shown; a load was started
  NotLoaded,       // nothing shown (a load is already under way, or nothing to load)
  Busy,            // nothing shown: another ad is up
  NotInitialized,  // nothing shown: the service is not up yet
};

[[nodiscard]] const char* adKindName(AdKind kind);
[[nodiscard]] const char* adOutcomeName(AdOutcome outcome);

struct AdRequest {
  std::string kind;
  AdOutcome outcome = AdOutcome::Done;
  double realTime = 0;
  uint64_t frame = 0;
};

class Ads : public Subsystem {
 public:
  using Action = std::function<void()>;

  void initialize();
  void showBanner();
  void hideBanner();
  void showInterstitial();
  void showRewarded(Action onSuccess, Action onFailure);
  void loadAppOpen();
  void showAppOpen();
  void openStorePage();

  [[nodiscard]] bool initialized() const { return state_ == State::Ready; }
  [[nodiscard]] bool initializing() const { return state_ == State::Starting; }
  [[nodiscard]] bool bannerShown() const { return banner_; }
  [[nodiscard]] AdKind showing() const { return showing_; }
  // Closes the ad on screen (its close control); false when none is up.
  bool closeShowing();
  [[nodiscard]] bool loaded(AdKind kind) const;
  [[nodiscard]] int shownCount(AdKind kind) const;

  [[nodiscard]] const std::vector<AdRequest>& journal() const { return journal_.recent(); }
  [[nodiscard]] int count(std::string_view kind) const;

  void beginFrame() override;

 private:
  enum class State { Off, Starting, Ready };
  struct Slot {
    bool loaded = false;
    double loadDoneAt = -1;  // < 0: not loading
  };

  void note(std::string kind, AdOutcome outcome);
  [[nodiscard]] double now() const;
  bool startLoad(Slot& slot);
  void show(AdKind kind, Slot* slot);
  Slot* slotFor(AdKind kind);
  const Slot* slotFor(AdKind kind) const;

  State state_ = State::Off;
  double readyAt_ = 0;
  bool banner_ = false;
  Slot interstitial_, rewarded_, appOpen_;
  AdKind showing_ = AdKind::None;
  double shownAt_ = 0;
  bool rewardEarned_ = false;
  Action onSuccess_;
  int shown_[5] = {};
  Journal<AdRequest> journal_;
};

}  // namespace ef
