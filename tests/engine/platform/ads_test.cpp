// The simulated advertising service: nothing before initialisation, loading and showing with
// fill, rewarded actions and their thread, the journal.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/world.hpp"
#include "engine/platform/ads.hpp"
#include "engine/platform/app_services.hpp"
#include "engine/platform/platform.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;
using testing_support::WorldTest;

namespace {

// Drives the simulated advertising service through a test world and checks its journal, what it
// shows and two callback tallies. A test asks for ads, runs frames to let the service's timers
// elapse, then compares state with the journal. Initialisation comes first and takes time, and
// loading takes more, so a test that needs an ad ready begins with upAndLoaded, while one about
// refusals stops short of it.
class AdsTest : public WorldTest {
 protected:
  // A reference to the world's own settings: assigning a field here changes what the service works
  // with, not a copy.
  Platform& cfg = world.service<Platform>();
  Ads& ads = world.service<Ads>();
  int successes = 0, failures = 0;
  // A default id equals no running thread's id, so a match also proves that the callback ran.
  std::thread::id successThread, failureThread;

  // Both callbacks capture the fixture, so they may run only while it is alive.
  void requestRewarded() {
    ads.showRewarded(
        [this] {
          ++successes;
          successThread = std::this_thread::get_id();
        },
        [this] {
          ++failures;
          failureThread = std::this_thread::get_id();
        });
  }
  // The two delays add up because loading starts after initialisation; the extra 0.05 s carries
  // the clock past the last deadline. App-open ads are not loaded by this.
  void upAndLoaded() {
    ads.initialize();
    seconds(cfg.adInitSeconds + cfg.adLoadSeconds + 0.05);
  }
  std::vector<AdOutcome> outcomes() const {
    std::vector<AdOutcome> out;
    for (const auto& r : ads.journal()) out.push_back(r.outcome);
    return out;
  }
};

}  // namespace

TEST_F(AdsTest, NothingShowsBeforeInitialisationAndEveryRequestIsJournaled) {
  seconds(3);
  ads.showBanner();
  ads.showInterstitial();
  requestRewarded();
  ads.loadAppOpen();
  ads.showAppOpen();
  ads.hideBanner();
  // Time for a request wrongly kept for later to surface before the checks.
  seconds(3);
  EXPECT_EQ(ads.showing(), AdKind::None);
  EXPECT_FALSE(ads.bannerShown());
  for (AdKind k : {AdKind::Banner, AdKind::Interstitial, AdKind::Rewarded, AdKind::AppOpen})
    EXPECT_EQ(ads.shownCount(k), 0) << adKindName(k);
  EXPECT_EQ(failures, 1) << "a rewarded request that cannot show fails";
  EXPECT_EQ(successes, 0);
  // The five shows and loads are refused in call order; hiding the banner, the sixth entry, is
  // Done even without initialisation.
  EXPECT_EQ(outcomes(),
            (std::vector<AdOutcome>{AdOutcome::NotInitialized, AdOutcome::NotInitialized, AdOutcome::NotInitialized,
                                    AdOutcome::NotInitialized, AdOutcome::NotInitialized, AdOutcome::Done}));
  for (const char* kind : {"banner-show", "interstitial", "rewarded", "app-open-load", "app-open-show", "banner-hide"})
    EXPECT_EQ(ads.count(kind), 1) << kind;
  EXPECT_EQ(ads.count("init"), 0);
}

TEST_F(AdsTest, InitialisationFinishesFramesLaterInRealTimeAndIsIdempotent) {
  world.time().setTimeScale(0);  // a frozen game: the service still runs on real time
  ads.initialize();
  EXPECT_FALSE(ads.initialized());
  EXPECT_TRUE(ads.initializing());
  ads.showInterstitial();
  EXPECT_EQ(ads.journal().back().outcome, AdOutcome::NotInitialized);
  frames(1);
  EXPECT_FALSE(ads.initialized()) << "not within the same frame";
  seconds(cfg.adInitSeconds);
  EXPECT_TRUE(ads.initialized());
  ads.initialize();
  // The repeated call gets its own journal entry, so the count is 2 although nothing starts over.
  EXPECT_EQ(ads.count("init"), 2);
  EXPECT_EQ(ads.journal().back().outcome, AdOutcome::AlreadyDone);
  seconds(cfg.adLoadSeconds + 0.05);
  EXPECT_TRUE(ads.loaded(AdKind::Interstitial));
  EXPECT_TRUE(ads.loaded(AdKind::Rewarded));
  EXPECT_FALSE(ads.loaded(AdKind::AppOpen)) << "app-open ads load only when asked";
}

TEST_F(AdsTest, InterstitialShowsALoadedOneClosesByItselfAndTheNextOneLoads) {
  upAndLoaded();
  ads.showInterstitial();
  EXPECT_EQ(ads.showing(), AdKind::Interstitial);
  EXPECT_FALSE(ads.loaded(AdKind::Interstitial));
  ads.showInterstitial();
  EXPECT_EQ(ads.journal().back().outcome, AdOutcome::Busy);
  // The reload check below relies on adLoadSeconds fitting within this wait.
  seconds(cfg.adShowSeconds + 0.05);
  EXPECT_EQ(ads.showing(), AdKind::None);
  EXPECT_TRUE(ads.loaded(AdKind::Interstitial)) << "reloaded while the last one was up";
  ads.showInterstitial();
  // Three requests so far but two shows: the Busy one is not counted.
  EXPECT_EQ(ads.shownCount(AdKind::Interstitial), 2);
  // With a close control instead of the timer (window builds).
  cfg.adsAutoClose = false;
  // The flag was cleared with the ad already up and still holds it open, so it is not fixed when
  // the show starts.
  seconds(cfg.adShowSeconds * 3);
  EXPECT_EQ(ads.showing(), AdKind::Interstitial);
  EXPECT_TRUE(ads.closeShowing());
  EXPECT_FALSE(ads.closeShowing());
}

TEST_F(AdsTest, InterstitialWithNothingLoadedStartsALoadAndShowsNothing) {
  cfg.adLoadSeconds = 1.0;
  ads.initialize();
  seconds(cfg.adInitSeconds + 0.02);
  ads.showInterstitial();  // the first load is still under way
  ads.showInterstitial();
  EXPECT_EQ(ads.showing(), AdKind::None);
  EXPECT_EQ(ads.journal().back().outcome, AdOutcome::NotLoaded);
  // About 1.02 s since initialisation ended, just over the 1.0 s load, so the two refused requests
  // have not delayed it.
  seconds(1.0);
  ads.showInterstitial();
  EXPECT_EQ(ads.showing(), AdKind::Interstitial);
  ads.closeShowing();
  ads.showInterstitial();
  EXPECT_EQ(ads.journal().back().outcome, AdOutcome::NotLoaded) << "the reload is under way";
}

TEST_F(AdsTest, RewardedWithNothingLoadedFailsAtOnceOnTheCallersThread) {
  ads.initialize();
  seconds(cfg.adInitSeconds + 0.02);  // up, but the rewarded ad has not loaded yet
  ASSERT_TRUE(ads.initialized());
  requestRewarded();
  EXPECT_EQ(failures, 1) << "synchronously, before the request returns";
  EXPECT_EQ(failureThread, std::this_thread::get_id());
  EXPECT_EQ(successes, 0);
  EXPECT_EQ(ads.showing(), AdKind::None);
  // The ad has time to load now, yet the refused request is not revived.
  seconds(3);
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(successes, 0);
}

TEST_F(AdsTest, RewardedSuccessArrivesInALaterFrameOnTheMainThread) {
  upAndLoaded();
  requestRewarded();
  EXPECT_EQ(ads.showing(), AdKind::Rewarded);
  EXPECT_EQ(successes, 0) << "the reward is earned by watching";
  seconds(cfg.adRewardSeconds / 2);
  EXPECT_EQ(successes, 0);
  seconds(cfg.adRewardSeconds / 2 + 0.05);
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(successThread, std::this_thread::get_id());
  EXPECT_EQ(ads.showing(), AdKind::None);
  // More time, to show that the reward is paid once.
  seconds(3);
  EXPECT_EQ(successes, 1);
}

TEST_F(AdsTest, ClosingARewardedAdBeforeTheRewardCallsNeitherAction) {
  cfg.adsAutoClose = false;
  upAndLoaded();
  requestRewarded();
  seconds(cfg.adRewardSeconds / 2);
  EXPECT_TRUE(ads.closeShowing());
  // Runs well past the reward time, so a timer that survived the close would be caught.
  seconds(cfg.adRewardSeconds * 2);
  EXPECT_EQ(successes, 0);
  EXPECT_EQ(failures, 0);
}

TEST_F(AdsTest, WithoutFillNothingEverLoads) {
  // Set before initialising, because that is what sets off the first loads.
  cfg.adsFill = false;
  ads.initialize();
  seconds(3);
  ASSERT_TRUE(ads.initialized());
  ads.showBanner();
  ads.showInterstitial();
  ads.loadAppOpen();
  seconds(3);
  ads.showAppOpen();
  requestRewarded();
  EXPECT_FALSE(ads.bannerShown());
  EXPECT_EQ(ads.showing(), AdKind::None);
  EXPECT_EQ(failures, 1);
  for (AdKind k : {AdKind::Banner, AdKind::Interstitial, AdKind::Rewarded, AdKind::AppOpen})
    EXPECT_EQ(ads.shownCount(k), 0) << adKindName(k);
}

TEST_F(AdsTest, BannerAndAppOpenAfterInitialisation) {
  upAndLoaded();
  ads.showBanner();
  EXPECT_TRUE(ads.bannerShown());
  ads.hideBanner();
  EXPECT_FALSE(ads.bannerShown());
  ads.showAppOpen();
  EXPECT_EQ(ads.journal().back().outcome, AdOutcome::NotLoaded);
  ads.loadAppOpen();
  seconds(cfg.adLoadSeconds + 0.05);
  // Takes the screen while an app-open ad is ready, so the refusal is Busy and not NotLoaded.
  ads.showInterstitial();
  ads.showAppOpen();
  EXPECT_EQ(ads.journal().back().outcome, AdOutcome::Busy) << "not over another ad";
  ads.closeShowing();
  // The Busy refusal did not use up the loaded ad, so it shows without another load.
  ads.showAppOpen();
  EXPECT_EQ(ads.showing(), AdKind::AppOpen);
  // Counts requests, not shows: one NotLoaded, one Busy, one shown.
  EXPECT_EQ(ads.count("app-open-show"), 3);
}

TEST_F(AdsTest, StorePageIsJournaledAndOpenedThroughTheAppServicesWithoutLaunching) {
  cfg.storePageUrl = "https://store.example/app/emberforge";
  // Works without initialising the ads first.
  ads.openStorePage();
  auto& app = world.service<AppServices>();
  EXPECT_EQ(ads.count("store"), 1);
  // Asserted, since back() below needs a journal that is not empty.
  ASSERT_EQ(app.count("open-url"), 1);
  EXPECT_EQ(app.journal().back().address, cfg.storePageUrl);
  EXPECT_FALSE(app.journal().back().launched);
}
