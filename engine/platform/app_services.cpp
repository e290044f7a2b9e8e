/*
 * Takes quit requests and hands web addresses to a launcher callback or to an opener process.
 * openUrl() refuses what isWebAddress() rejects, then prefers launcher_, then spawnOpener() if
 * launchUrls is set, and otherwise only logs the address. Process ids of started openers wait in
 * children_, where beginFrame() collects the finished ones without blocking and waitForLaunches()
 * blocks for the rest. quit() calls the installed handler or, without one, sets a flag to be
 * polled.
 */
#include "engine/platform/app_services.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/platform.hpp"

extern char** environ;

namespace ef {

namespace {
constexpr size_t kMaxAddressLength = 2048;

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// The characters a web address may hold (unreserved, reserved and the percent sign).
bool addressChar(unsigned char c) {
  if (std::isalnum(c)) return true;
  // strchr also finds the terminating NUL of the list, so without the second test a NUL byte
  // inside the view would pass.
  return std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr && c != '\0';
}

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
}  // namespace

bool isWebAddress(std::string_view a) {
  if (a.empty() || a.size() > kMaxAddressLength) return false;
  size_t rest = 0;
  if (startsWithNoCase(a, "https://"))
    rest = 8;
  else if (startsWithNoCase(a, "http://"))
    rest = 7;
  else
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto c = static_cast<unsigned char>(a[i]);
    if (!addressChar(c)) return false;
    if (c == '%' && (i + 2 >= a.size() || !isHex(a[i + 1]) || !isHex(a[i + 2]))) return false;
  }
  // A host must follow the scheme.
  size_t hostEnd = a.find_first_of("/?#", rest);
  std::string_view authority = a.substr(rest, hostEnd == std::string_view::npos ? a.npos : hostEnd - rest);
  size_t at = authority.rfind('@');
  std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
  return !host.empty() && host[0] != ':';
}

AppServices::~AppServices() { reap(false); }

void AppServices::quit() {
  journal_.add({"quit", {}, true, false}, "quit");
  if (quitHandler_) {
    log::info("APP", "quit requested: the front end handles it");
    quitHandler_();
    return;
  }
  quit_ = true;
  log::info("APP", "quit requested");
}

int AppServices::count(std::string_view kind) const { return journal_.count(kind); }

bool AppServices::openUrl(std::string_view address) {
  AppRequest req{"open-url", std::string(address), isWebAddress(address), false};
  if (!req.accepted) {
    log::warn("APP", "refused to open \"", address, "\": not an http or https address");
    journal_.add(std::move(req), "open-url");
    return false;
  }
  const Platform& cfg = world().service<Platform>();
  if (launcher_) {
    req.launched = launcher_(req.address);
  } else if (cfg.launchUrls) {
    req.launched = spawnOpener(cfg.urlOpener, req.address);
  } else {
    log::info("APP", "open ", req.address, " (not launched in this build)");
  }
  // Added after the launch so the entry holds its result. The return value means accepted, not
  // started: a failed opener still gives true, with launched false.
  journal_.add(std::move(req), "open-url");
  return true;
}

bool AppServices::spawnOpener(const std::string& program, const std::string& address) {
  if (program.empty()) return false;
#if defined(__EMSCRIPTEN__)
  // No programs to start in a browser: the web front end installs a launcher (a new tab).
  (void)address;
  log::warn("APP", "cannot start ", program, " in a browser");
  return false;
#else
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  // The browser gets no terminal input and a clean signal state.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // Exactly two words: the program and the address. No shell ever sees the address.
  std::string prog = program, arg = address;
  char* argv[] = {prog.data(), arg.data(), nullptr};
  pid_t pid = 0;
  // Returns the error number itself instead of setting errno, and looks in PATH for a program name
  // without a slash.
  int err = posix_spawnp(&pid, prog.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (err != 0) {
    log::error("APP", "cannot start ", program, ": ", std::strerror(err));
    return false;
  }
  children_.push_back(pid);
  log::info("APP", "opening ", address);
  return true;
#endif
}

void AppServices::reap(bool block) {
  // No increment here, since erasing moves the next child into index i. With three children and
  // the first finished, the second is checked next, at index 0.
  for (size_t i = 0; i < children_.size();) {
    int status = 0;
    pid_t r = ::waitpid(children_[i], &status, block ? 0 : WNOHANG);
    if (r == 0) {
      ++i;
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    // Exited (or no longer ours to wait for).
    ++reaped_;
    children_.erase(children_.begin() + long(i));
  }
}

void AppServices::beginFrame() {
  if (!children_.empty()) reap(false);
}

int AppServices::waitForLaunches() {
  // Counts only what this call collects; openers that beginFrame() already reaped are not in the
  // result.
  int before = reaped_;
  reap(true);
  return reaped_ - before;
}

}  // namespace ef
