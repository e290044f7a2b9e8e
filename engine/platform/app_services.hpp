#pragma once
// AppServices: quitting and opening a web address in the system browser. Every request is
// journaled. Nothing is started unless the front end allows it (Platform::launchUrls); then the
// opener program (Platform::urlOpener, "xdg-open") is started as its own process with the
// address as its one argument, never through a shell. Only http and https addresses made of
// the characters a web address may hold are accepted.
//
//   auto& app = world.service<ef::AppServices>();
//   app.quit();  app.quitRequested()         the front end ends the frame loop
//   app.openUrl("https://...")              false when refused (journaled either way)
//   app.count("quit") / count("open-url"), app.journal()   (the recent requests: journal.hpp)
//   app.setLauncher(fn)                      replaces the opener (e.g. the web front end)
//   app.setQuitHandler(fn)                   a front end with nothing to quit to (a browser page)
//                                            handles quit itself: fn runs, quitRequested() stays
//                                            false
//   app.waitForLaunches()                    waits for started openers (tests, shutdown)
//   isWebAddress(text)                       the check openUrl applies

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/subsystem.hpp"
#include "engine/platform/journal.hpp"

namespace ef {

[[nodiscard]] bool isWebAddress(std::string_view address);

struct AppRequest {
  std::string kind;       // "quit" or "open-url"
  std::string address;    // open-url: the address asked for
  bool accepted = true;   // open-url: it was a web address
  bool launched = false;  // open-url: a browser was really started
};

class AppServices : public Subsystem {
 public:
  ~AppServices() override;

  void quit();
  [[nodiscard]] bool quitRequested() const { return quit_; }

  bool openUrl(std::string_view address);

  [[nodiscard]] const std::vector<AppRequest>& journal() const { return journal_.recent(); }
  [[nodiscard]] int count(std::string_view kind) const;

  // A launcher replaces the opener program: it gets the checked address, returns success.
  void setLauncher(std::function<bool(const std::string&)> fn) { launcher_ = std::move(fn); }
  void setQuitHandler(std::function<void()> fn) { quitHandler_ = std::move(fn); }
  // Blocks until every opener started so far has exited; returns how many there were.
  int waitForLaunches();

  void beginFrame() override;

 private:
  bool spawnOpener(const std::string& program, const std::string& address);
  void reap(bool block);

  bool quit_ = false;
  Journal<AppRequest> journal_;
  std::function<bool(const std::string&)> launcher_;
  std::function<void()> quitHandler_;
  std::vector<pid_t> children_;
  int reaped_ = 0;
};

}  // namespace ef
