/*
 * Simulates an advertising service with due times on the real clock instead of a network.
 * initialize() and startLoad() only write down when something will be finished; beginFrame() later
 * compares those times with the clock, makes the service ready, fills the slots and rewards or
 * closes the ad on screen. A full-screen ad uses up a filled slot, so it needs initialize(),
 * enough frames for its load, and then the show request. showing_ lets one such ad up at a time,
 * while the banner is a separate flag that can be on beside it.
 */
#include "engine/platform/ads.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/app_services.hpp"
#include "engine/platform/platform.hpp"

namespace ef {

const char* adKindName(AdKind kind) {
  switch (kind) {
    case AdKind::None: return "none";
    case AdKind::Banner: return "banner";
    case AdKind::Interstitial: return "interstitial";
    case AdKind::Rewarded: return "rewarded";
    case AdKind::AppOpen: return "app-open";
  }
  return "?";
}

const char* adOutcomeName(AdOutcome outcome) {
  switch (outcome) {
    case AdOutcome::Done: return "done";
    case AdOutcome::AlreadyDone: return "already done";
    case AdOutcome::Shown: return "shown";
    case AdOutcome::Loading: return "loading";
    case AdOutcome::NotLoaded: return "not loaded";
    case AdOutcome::Busy: return "busy";
    case AdOutcome::NotInitialized: return "not initialized";
  }
  return "?";
}

double Ads::now() const { return world().time().realTime(); }

void Ads::note(std::string kind, AdOutcome outcome) {
  log::debug("ADS", kind, ": ", adOutcomeName(outcome));
  // The key is copied first because the next line moves kind into the entry.
  std::string k = kind;
  journal_.add({std::move(kind), outcome, now(), world().time().frameCount()}, k);
}

int Ads::count(std::string_view kind) const { return journal_.count(kind); }

// None and Banner have no slot and give null, so callers must check the result before using it.
Ads::Slot* Ads::slotFor(AdKind kind) {
  switch (kind) {
    case AdKind::Interstitial: return &interstitial_;
    case AdKind::Rewarded: return &rewarded_;
    case AdKind::AppOpen: return &appOpen_;
    default: return nullptr;
  }
}

const Ads::Slot* Ads::slotFor(AdKind kind) const { return const_cast<Ads*>(this)->slotFor(kind); }

bool Ads::loaded(AdKind kind) const {
  if (kind == AdKind::Banner) return initialized() && world().service<Platform>().adsFill;
  const Slot* s = slotFor(kind);
  return s && s->loaded;
}

// The enum value is the index, so shown_ needs one element for each AdKind, None included: five
// now, and more if a kind is added.
int Ads::shownCount(AdKind kind) const { return shown_[int(kind)]; }

bool Ads::startLoad(Slot& slot) {
  // A slot already full or on its way is left alone, so repeated requests cannot push loadDoneAt
  // back. With now() at 20 and adLoadSeconds 1.5, a fresh load is due at 21.5.
  if (slot.loaded || slot.loadDoneAt >= 0) return false;
  const Platform& cfg = world().service<Platform>();
  if (!cfg.adsFill) return false;  // the network never has an ad for us
  slot.loadDoneAt = now() + cfg.adLoadSeconds;
  return true;
}

void Ads::show(AdKind kind, Slot* slot) {
  showing_ = kind;
  shownAt_ = now();
  // Without this reset a second rewarded ad would still count as paid, and beginFrame() would not
  // post its action.
  rewardEarned_ = false;
  ++shown_[int(kind)];
  log::info("ADS", adKindName(kind), " ad shown");
  if (slot) {
    // Must come before startLoad(), which refuses a slot that is still loaded.
    slot->loaded = false;
    // The next one loads while this one is up; app-open ads are loaded on request only.
    if (kind != AdKind::AppOpen) startLoad(*slot);
  }
}

void Ads::initialize() {
  if (state_ != State::Off) {
    note("init", AdOutcome::AlreadyDone);
    return;
  }
  state_ = State::Starting;
  readyAt_ = now() + world().service<Platform>().adInitSeconds;
  note("init", AdOutcome::Done);
}

void Ads::showBanner() {
  if (!initialized()) {
    note("banner-show", AdOutcome::NotInitialized);
    return;
  }
  if (!world().service<Platform>().adsFill) {
    note("banner-show", AdOutcome::NotLoaded);
    return;
  }
  // Counts only the change from hidden to shown: show, show, hide, show adds 2.
  if (!banner_) ++shown_[int(AdKind::Banner)];
  banner_ = true;
  note("banner-show", AdOutcome::Shown);
}

void Ads::hideBanner() {
  banner_ = false;
  note("banner-hide", AdOutcome::Done);
}

void Ads::showInterstitial() {
  if (!initialized()) return note("interstitial", AdOutcome::NotInitialized);
  if (showing_ != AdKind::None) return note("interstitial", AdOutcome::Busy);
  if (interstitial_.loaded) {
    show(AdKind::Interstitial, &interstitial_);
    return note("interstitial", AdOutcome::Shown);
  }
  note("interstitial", startLoad(interstitial_) ? AdOutcome::Loading : AdOutcome::NotLoaded);
}

void Ads::showRewarded(Action onSuccess, Action onFailure) {
  AdOutcome outcome = AdOutcome::Shown;
  if (!initialized())
    outcome = AdOutcome::NotInitialized;
  else if (showing_ != AdKind::None)
    outcome = AdOutcome::Busy;
  else if (!rewarded_.loaded)
    outcome = startLoad(rewarded_) ? AdOutcome::Loading : AdOutcome::NotLoaded;
  note("rewarded", outcome);
  // A request that only starts a load also counts as a failure, so the caller has to ask again
  // later.
  if (outcome != AdOutcome::Shown) {
    // Nothing to show: the failure action runs at once, here on the caller's (main) thread.
    if (onFailure) onFailure();
    return;
  }
  show(AdKind::Rewarded, &rewarded_);
  // Stored only once the ad is up, so a Busy request cannot replace the action of the ad on
  // screen.
  onSuccess_ = std::move(onSuccess);
}

void Ads::loadAppOpen() {
  if (!initialized()) return note("app-open-load", AdOutcome::NotInitialized);
  if (appOpen_.loaded) return note("app-open-load", AdOutcome::AlreadyDone);
  note("app-open-load", startLoad(appOpen_) ? AdOutcome::Loading : AdOutcome::NotLoaded);
}

void Ads::showAppOpen() {
  if (!initialized()) return note("app-open-show", AdOutcome::NotInitialized);
  if (showing_ != AdKind::None) return note("app-open-show", AdOutcome::Busy);
  if (!appOpen_.loaded) return note("app-open-show", AdOutcome::NotLoaded);
  show(AdKind::AppOpen, &appOpen_);
  note("app-open-show", AdOutcome::Shown);
}

void Ads::openStorePage() {
  note("store", AdOutcome::Done);
  const std::string& url = world().service<Platform>().storePageUrl;
  if (url.empty()) {
    log::warn("ADS", "no store page configured");
    return;
  }
  world().service<AppServices>().openUrl(url);
}

bool Ads::closeShowing() {
  if (showing_ == AdKind::None) return false;
  log::info("ADS", adKindName(showing_), " ad closed");
  showing_ = AdKind::None;
  // Closed before the reward was earned: neither action runs.
  onSuccess_ = nullptr;
  return true;
}

void Ads::beginFrame() {
  if (state_ == State::Off) return;
  double t = now();
  // The 1e-9 absorbs rounding in the sum: 0.1 + 0.2 is stored slightly above 0.3, and a clock
  // reading of 0.3 still counts as due.
  if (state_ == State::Starting && t + 1e-9 >= readyAt_) {
    state_ = State::Ready;
    log::info("ADS", "advertising service ready");
    startLoad(interstitial_);
    startLoad(rewarded_);
  }
  for (Slot* s : {&interstitial_, &rewarded_, &appOpen_}) {
    if (s->loadDoneAt >= 0 && t + 1e-9 >= s->loadDoneAt) {
      s->loadDoneAt = -1;
      s->loaded = true;
    }
  }
  if (showing_ == AdKind::None) return;
  const Platform& cfg = world().service<Platform>();
  double up = t - shownAt_;
  if (showing_ == AdKind::Rewarded) {
    if (!rewardEarned_ && up + 1e-9 >= cfg.adRewardSeconds) {
      rewardEarned_ = true;
      // Delivered through the frame's posted calls, on the main thread.
      if (onSuccess_) world().post(std::move(onSuccess_));
      onSuccess_ = nullptr;
      // Closing comes after the post because closeShowing() clears onSuccess_. Without
      // adsAutoClose the rewarded ad stays up until closeShowing() is called, and rewardEarned_
      // keeps later frames from paying again.
      if (cfg.adsAutoClose) closeShowing();
    }
  } else if (cfg.adsAutoClose && up + 1e-9 >= cfg.adShowSeconds) {
    closeShowing();
  }
}

}  // namespace ef
