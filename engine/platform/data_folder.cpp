/*
 * Chooses, creates and hands out the folder for the game's persistent files. The choice is made
 * once, on first use, and then kept; path() and file() also try to create the folder through
 * ensure(). Failures show up as empty paths or false and are logged, not thrown by this code.
 */
#include "engine/platform/data_folder.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/platform.hpp"

namespace ef {

namespace {
constexpr const char* kAppFolder = "emberforge";

std::filesystem::path homeFromPasswd() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when there is no fixed limit, so a size of 16384 is used then.
  std::vector<char> buf(size > 0 ? size_t(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  // A missing entry is not an error for getpwuid_r: it returns 0 and leaves found null, so both
  // are checked.
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_dir) return {};
  // pw_dir points into buf, so the returned path has to copy it before buf is freed.
  return found->pw_dir;
}
}  // namespace

std::filesystem::path resolveDataFolder(std::string_view option, const char* xdgDataHome, const char* home) {
  std::error_code ec;
  if (!option.empty()) {
    auto p = std::filesystem::absolute(std::filesystem::path(option), ec);
    return ec ? std::filesystem::path(option) : p.lexically_normal();
  }
  if (xdgDataHome && *xdgDataHome) {
    std::filesystem::path x(xdgDataHome);
    // A relative XDG value falls through to the home folder. With home "/home/u" the result is
    // "/home/u/.local/share/emberforge".
    if (x.is_absolute()) return (x / kAppFolder).lexically_normal();
  }
  std::filesystem::path h = home && *home ? std::filesystem::path(home) : homeFromPasswd();
  if (h.empty() || !h.is_absolute()) return {};
  return (h / ".local" / "share" / kAppFolder).lexically_normal();
}

bool isPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\0') return false;
  return true;
}

bool makeFolders(const std::filesystem::path& dir) {
  if (dir.empty()) return false;
  std::filesystem::path built;
  for (const auto& part : dir) {
    built /= part;
    // For "/a/b" the steps are "/", "/a" and "/a/b". The root is skipped, and so is the empty part
    // that a trailing slash produces.
    if (part == built.root_path() || part.empty()) continue;
    if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // EEXIST is also reported when a plain file has the name, so only this check proves that a
  // folder is there.
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Starting out resolved keeps resolve() from asking world() for the configuration, so this object
// works without one.
DataFolder::DataFolder(std::filesystem::path folder) : path_(std::move(folder)), resolved_(true) {
  std::error_code ec;
  if (!path_.empty()) {
    auto abs = std::filesystem::absolute(path_, ec);
    if (!ec) path_ = abs.lexically_normal();
  }
}

void DataFolder::resolve() {
  if (resolved_) return;
  // Set before the outcome is known: an empty result is final too, and later changes to the
  // environment have no effect.
  resolved_ = true;
  // Made by world.service<DataFolder>(), so the world is there.
  const std::string& option = world().service<Platform>().dataFolder;
  path_ = resolveDataFolder(option, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (path_.empty())
    log::error("PLATFORM", "no persistent data folder: give one with --data DIR");
  else
    log::debug("PLATFORM", "data folder ", path_.string());
}

const std::filesystem::path& DataFolder::path() {
  resolve();
  ensure();
  // Returned even when ensure() failed, so a non-empty path does not prove that the folder exists.
  return path_;
}

bool DataFolder::ensure() {
  resolve();
  // Success is remembered and the disk is not checked again. A failure is retried on each call but
  // logged once.
  if (created_) return true;
  if (path_.empty()) return false;
  created_ = makeFolders(path_);
  // Saved at once, because later calls may change errno.
  int err = errno;
  if (!created_ && !failureLogged_) {
    failureLogged_ = true;
    log::error("PLATFORM", "cannot create the data folder ", path_.string(), ": ", std::strerror(err));
  }
  return created_;
}

std::filesystem::path DataFolder::file(std::string_view name) {
  if (!isPlainFileName(name)) {
    log::warn("PLATFORM", "refused data file name \"", name, "\"");
    return {};
  }
  const auto& dir = path();
  if (dir.empty()) return {};
  return dir / std::string(name);
}

}  // namespace ef
