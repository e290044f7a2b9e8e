#pragma once
// Platform: the configuration of the platform services of one world, set by the front end
// before the game first uses them (the services read it lazily, on first use).
//
//   auto& p = world.service<ef::Platform>();
//   p.dataFolder = opts.dataDir;        // "" = $XDG_DATA_HOME/emberforge or ~/.local/share/emberforge
//   p.adsFill = opts.ads == "fill";     // whether the simulated ad service ever has an ad
//   p.privacyPolicyUrl / p.storePageUrl  web addresses the game opens (http or https only)
//   p.launchUrls = true;                // window builds: really start the system browser
//   p.adsAutoClose = false;             // window builds: ads wait for their close control
//
// The services themselves: DataFolder (data_folder.hpp), Settings (settings.hpp), Ads (ads.hpp),
// Vibration and AppServices (app_services.hpp).

#include <string>

#include "engine/core/subsystem.hpp"

namespace ef {

class Platform : public Subsystem {
 public:
  // ---- persistent data ----
  // Folder for stored settings and save files; empty picks the per-user default.
  std::string dataFolder;

  // ---- advertising simulation ----
  bool adsFill = true;           // false: no ad ever loads (every show request comes back empty)
  bool adsAutoClose = true;      // headless: a shown ad closes by itself after adShowSeconds
  double adInitSeconds = 0.1;    // real time from the initialize request until the service is up
  double adLoadSeconds = 0.5;    // real time an ad takes to load
  double adShowSeconds = 2.0;    // how long an interstitial or app-open ad stays up on its own
  double adRewardSeconds = 1.0;  // real time a rewarded ad must be watched to earn the reward

  // ---- addresses (configuration, never literals in game code) ----
  std::string privacyPolicyUrl;
  std::string storePageUrl;  // the game's page in the store, opened for rating

  // ---- application services ----
  bool launchUrls = false;             // false: web addresses are journaled, nothing is started
  std::string urlOpener = "xdg-open";  // program started with the address as its one argument
};

}  // namespace ef
