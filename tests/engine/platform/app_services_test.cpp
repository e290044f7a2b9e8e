// Application services (quit, opening a web address) and vibration.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/ads.hpp"
#include "engine/platform/app_services.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/vibration.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;
using testing_support::TempDir;
using testing_support::WorldTest;

// Checks isWebAddress directly, with no service or launch involved; the service tests below rely
// on the same rule through openUrl.
TEST(WebAddress, OnlyWholeHttpAndHttpsAddressesPass) {
  // The scheme may be in capitals, and a user name, a port, percent escapes, a query and a
  // fragment may all be present. Characters such as ; $ ( ) and ' pass too, so an accepted address
  // can still hold text that a shell would act on.
  for (const char* ok : {"https://example.org/privacy", "http://example.org", "HTTPS://Example.org/a?b=1&c=2#top",
                         "https://user@host:8080/p%20q", "https://x.test/a;b=$(c)'d'"})
    EXPECT_TRUE(isWebAddress(ok)) << ok;
  for (const char* bad :
       {"", "example.org", "javascript:alert(1)", "file:///etc/passwd", "ftp://x.org", "-e https://x.org", "https://",
        "https:///path", "https://:80", "https://a b.org", "https://x.org/\nrm", "https://x.org/`id`",
        "https://x.org/a|b", "https://x.org/%zz", "https://x.org/%4", "https://x.org/\"q\""})
    EXPECT_FALSE(isWebAddress(bad)) << bad;
  // The prefix is 14 characters, so this is 3014 characters of otherwise acceptable text: length
  // alone makes it fail.
  EXPECT_FALSE(isWebAddress("https://x.org/" + std::string(3000, 'a')));
}

// Each test gets a fixture object of its own, so journals, counters and settings start fresh. The
// world belongs to the base class and therefore exists before the two references below are bound
// to its services.
class AppServicesTest : public WorldTest {
 protected:
  // The same Platform object the world hands out, so a test that sets launchUrls or urlOpener here
  // does so before it calls openUrl.
  Platform& cfg = world.service<Platform>();
  AppServices& app = world.service<AppServices>();
};

TEST_F(AppServicesTest, QuitAndAddressesAreJournaledAndNothingIsLaunchedByDefault) {
  EXPECT_FALSE(app.quitRequested());
  app.quit();
  EXPECT_TRUE(app.quitRequested());
  // True means that the address was accepted, not that a program was started; the launched flag of
  // the journal entry tells the two apart.
  EXPECT_TRUE(app.openUrl("https://example.org/privacy"));
  EXPECT_FALSE(app.openUrl("file:///etc/passwd"));
  // A refused address is counted and journaled like an accepted one. The quit came first and holds
  // entry 0, so the accepted address is entry 1 and the refused one entry 2.
  ASSERT_EQ(app.count("open-url"), 2);
  EXPECT_EQ(app.count("quit"), 1);
  EXPECT_TRUE(app.journal()[1].accepted);
  EXPECT_FALSE(app.journal()[1].launched);
  EXPECT_FALSE(app.journal()[2].accepted);
  // The result is the number of launches waited for, which is zero as nothing was started.
  EXPECT_EQ(app.waitForLaunches(), 0);
}

// Uses a real script as the opener. It writes down how many arguments it got and the first of
// them, so the test sees what the started program saw.
TEST_F(AppServicesTest, TheOpenerGetsTheAddressAsItsOneArgumentAndNoShellSeesIt) {
  TempDir dir;
  auto out = dir.path() / "args";
  auto opener = dir.path() / "opener";
  {
    // The inner block closes the stream before the script is run: Linux refuses to execute a file
    // that is still open for writing.
    std::ofstream s(opener);
    s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << "'\n";
  }
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  cfg.launchUrls = true;
  cfg.urlOpener = opener.string();
  // If a shell read this, the semicolon would end the command and $IFS would turn into white
  // space, so touch would create a file named pwned. The checks at the end look for that file in
  // the working directory and in the temporary one.
  const std::string address = "https://x.test/a?b=1;touch$IFS./pwned&c=$(touch$IFS./pwned)'q'";
  ASSERT_TRUE(isWebAddress(address));
  ASSERT_TRUE(app.openUrl(address));
  EXPECT_TRUE(app.journal().back().launched);
  // The opener runs as a separate process, so its output may be read only after this wait.
  EXPECT_EQ(app.waitForLaunches(), 1);
  std::ifstream in(out);
  std::string count, arg;
  std::getline(in, count);
  std::getline(in, arg);
  EXPECT_EQ(count, "1");
  EXPECT_EQ(arg, address);
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "pwned"));
}

TEST_F(AppServicesTest, AMissingOpenerIsReportedNotLaunched) {
  cfg.launchUrls = true;
  cfg.urlOpener = "/nonexistent/emberforge-opener";
  LogCapture log;
  // The address itself is fine, so the call still returns true; the failed start shows only in the
  // launched flag and the log.
  EXPECT_TRUE(app.openUrl("https://example.org"));
  // The C library reports a program that cannot be started at once, from the spawn itself.
  EXPECT_FALSE(app.journal().back().launched);
  EXPECT_TRUE(log.contains("cannot start"));
  EXPECT_EQ(app.waitForLaunches(), 0);
}

TEST_F(AppServicesTest, ALauncherReplacesTheOpenerAndSeesOnlyCheckedAddresses) {
  std::vector<std::string> seen;
  // The launcher's return value becomes the launched flag. It is called here although launchUrls
  // was not switched on.
  app.setLauncher([&](const std::string& a) {
    seen.push_back(a);
    return true;
  });
  app.openUrl("https://example.org/rate");
  app.openUrl("javascript:alert(1)");
  EXPECT_EQ(seen, std::vector<std::string>{"https://example.org/rate"});
  // The first entry is the accepted address; the refused one comes after it and did not reach the
  // launcher.
  EXPECT_TRUE(app.journal().front().launched);
}

TEST_F(AppServicesTest, AQuitHandlerTakesQuitInsteadOfEndingTheProgram) {
  int handled = 0;
  app.setQuitHandler([&] { ++handled; });
  app.quit();
  EXPECT_EQ(handled, 1);
  // With a handler set, the request flag stays down, yet the quit is still counted in the journal.
  EXPECT_FALSE(app.quitRequested());
  EXPECT_EQ(app.count("quit"), 1);
}

TEST_F(AppServicesTest, VibrationJournalsEachRequestWithItsLength) {
  auto& v = world.service<Vibration>();
  std::vector<int> device;
  v.device = [&](int ms) { device.push_back(ms); };
  v.vibrate();
  v.vibrate(40);
  v.vibrate(-5);
  EXPECT_EQ(v.count(), 3);
  // A call without a length uses the default, and a negative length becomes 0 but still counts as
  // a request. The device callback gets the adjusted numbers, the same ones that are journaled.
  EXPECT_EQ(v.journal(), (std::vector<int>{Vibration::kDefaultMilliseconds, 40, 0}));
  EXPECT_EQ(device, v.journal());

  // Switched off by the player: nothing shakes and nothing is journaled, until it is on again.
  bool on = false;
  // The callback reads the local variable by reference and is asked again for every request, so
  // changing the variable takes effect on the next vibrate.
  v.allowed = [&] { return on; };
  v.vibrate(50);
  EXPECT_EQ(v.count(), 3);
  // Declined requests have a counter of their own; the request count and the device list stay as
  // they were.
  EXPECT_EQ(v.declined(), 1);
  EXPECT_EQ(device.size(), 3u);
  on = true;
  v.vibrate(50);
  EXPECT_EQ(v.count(), 4);
  EXPECT_EQ(device.back(), 50);
}

// A game that runs for days: every request still counts, but only the recent ones are kept.
TEST_F(AppServicesTest, JournalsCountEveryRequestButKeepOnlyTheRecentOnes) {
  auto& v = world.service<Vibration>();
  auto& ads = world.service<Ads>();
  constexpr int kMany = 20000;
  for (int i = 0; i < kMany; ++i) {
    v.vibrate(i % 50);
    ads.hideBanner();
    (void)app.openUrl("not an address");
  }
  // The counts must come from running totals, since the journals have dropped most of their
  // entries by now.
  EXPECT_EQ(v.count(), kMany);
  EXPECT_EQ(ads.count("banner-hide"), kMany);
  EXPECT_EQ(app.count("open-url"), kMany);
  // The size may move between one and two times kKept, which leaves room to drop old entries in
  // blocks instead of one at a time.
  for (size_t kept : {v.journal().size(), ads.journal().size(), app.journal().size()}) {
    EXPECT_GE(kept, Journal<int>::kKept);
    EXPECT_LE(kept, 2 * Journal<int>::kKept);
  }
  // The last request was i = 19999, and 19999 % 50 is 49.
  EXPECT_EQ(v.journal().back(), (kMany - 1) % 50) << "the newest last";
}
