/*
 * Chooses the game's storage folder, creates it on demand and uses a file lock to keep two running
 * copies apart. The steps build on each other: resolve() picks path_, ensure() creates it, claim()
 * tries the lock, and makeScratchCopy() runs only when someone else holds it. path(), elsewhere()
 * and file() with a valid name go through ensure() and so may touch the disk, while folder() only
 * resolves. Resolving and claiming happen once per object, but a failed creation is tried again on
 * the next call.
 */
#include "engine/platform/data_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/durable_file.hpp"
#include "engine/platform/platform.hpp"

namespace ef {

namespace {
constexpr const char* kAppFolder = "emberforge";
// No file the game keeps comes near this; a bigger one is not copied into a scratch folder.
constexpr size_t kMaxCopiedBytes = size_t(4) << 20;

std::filesystem::path homeFromPasswd() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? size_t(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  // A missing user entry is reported as 0 with found null, so both are tested. pw_dir points into
  // buf, which is why the path is built before buf goes away.
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_dir) return {};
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
    // A relative value falls through to the home folder: "/x" gives "/x/emberforge", but "x" with
    // home "/h" gives "/h/.local/share/emberforge".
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
    // "/a/b/" splits into the root, a, b and an empty last part; only "/a" and "/a/b" are made.
    if (part == built.root_path() || part.empty()) continue;
    // EEXIST also covers a plain file of that name, so the stat below decides whether the result
    // is a folder.
    if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// resolved_ starts true so that resolve() returns early and does not ask world() for the
// configuration.
DataFolder::DataFolder(std::filesystem::path folder) : path_(std::move(folder)), resolved_(true) {
  std::error_code ec;
  if (!path_.empty()) {
    auto abs = std::filesystem::absolute(path_, ec);
    if (!ec) path_ = abs.lexically_normal();
  }
}

DataFolder::~DataFolder() {
  if (lockFd_ >= 0) ::close(lockFd_);  // the lock goes with it
  if (!scratch_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
  }
}

void DataFolder::resolve() {
  if (resolved_) return;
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
  // When another copy owns the folder and no scratch folder could be made, scratch_ is empty, and
  // file() then returns an empty path as well.
  return elsewhere_ ? scratch_ : path_;
}

const std::filesystem::path& DataFolder::folder() {
  resolve();
  return path_;
}

bool DataFolder::elsewhere() {
  ensure();
  return elsewhere_;
}

bool DataFolder::ensure() {
  resolve();
  if (created_) return true;
  if (path_.empty()) {
    problem_ = "no data folder: give one with --data DIR";
    return false;
  }
  created_ = makeFolders(path_);
  // Saved at once, before the stat below can overwrite it.
  int err = errno;
  if (!created_) {
    struct stat st {};
    bool notFolder = ::stat(path_.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
    problem_ = "cannot use the data folder " + path_.string() + ": " +
               (notFolder ? std::string("it is not a folder") : std::string(std::strerror(err)));
    if (!failureLogged_) {
      failureLogged_ = true;
      log::error("PLATFORM",
                 notFolder ? problem_ : "cannot create the data folder " + path_.string() + ": " + std::strerror(err));
    }
    return false;
  }
  claim();
  return true;
}

void DataFolder::claim() {
#if !defined(__EMSCRIPTEN__)  // the page holds its own lock (Web Locks); its folder lives in memory
  if (claimed_) return;
  claimed_ = true;
  std::filesystem::path lockFile = path_ / kLockFileName;
  // O_CLOEXEC matters for the lock: flock belongs to the open file, and a started program that
  // inherited the descriptor could hold it after the game ended. O_NOFOLLOW refuses a symbolic
  // link at that name.
  int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    // A read-only folder saves nothing anyway; the game says so when it tries.
    log::warn("PLATFORM", "cannot open the lock file ", lockFile.string(), " (", std::strerror(errno),
              "); another copy of the game on this folder would not be noticed");
    return;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    lockFd_ = fd;
    return;
  }
  int err = errno;
  ::close(fd);
  // EWOULDBLOCK means another holder; any other error leaves this copy on path_ without a lock.
  if (err != EWOULDBLOCK) {
    log::warn("PLATFORM", "cannot lock ", lockFile.string(), " (", std::strerror(err),
              "); another copy of the game on this folder would not be noticed");
    return;
  }
  // Set before the copy is tried, so a failure there still keeps path() from handing out path_.
  elsewhere_ = true;
  if (makeScratchCopy())
    log::warn("PLATFORM", "the data folder ", path_.string(),
              " is in use by another copy of the game; this one plays on ", scratch_.string(), " and keeps nothing");
#endif
}

// The regular files directly inside the data folder (no lock, no temporary files), copied
// into a fresh private folder. Every file is read whole or not at all, as the game reads them.
bool DataFolder::makeScratchCopy() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "emberforge-elsewhere-XXXXXX").string();
  // mkdtemp writes the chosen name over the X characters, so it needs a writable, NUL-terminated
  // buffer.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) {
    // Nowhere to play apart: with no folder at all the folder stays untouched all the same.
    log::error("PLATFORM", "the data folder ", path_.string(),
               " is in use by another copy of the game, and no scratch folder can be made (", std::strerror(errno),
               "): this one keeps nothing, not even in memory between scenes");
    return false;
  }
  scratch_ = buf.data();
  DIR* d = ::opendir(path_.c_str());
  if (!d) return true;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (!isPlainFileName(name) || name == kLockFileName || name.find(".tmp") != std::string::npos) continue;
    names.push_back(name);
  }
  ::closedir(d);
  for (const std::string& name : names) {
    std::string bytes;
    // readFile() may return one byte more than the limit, which marks a file over 4 MiB; such a
    // file is skipped, not cut short.
    if (durable::readFile(path_ / name, bytes, kMaxCopiedBytes) != 0 || bytes.size() > kMaxCopiedBytes) continue;
    (void)durable::replaceFile(scratch_ / name, bytes);
  }
  return true;
}

std::filesystem::path DataFolder::file(std::string_view name) {
  // Checked before path(), so a refused name neither creates nor locks the folder.
  if (!isPlainFileName(name)) {
    log::warn("PLATFORM", "refused data file name \"", name, "\"");
    return {};
  }
  const auto& dir = path();
  if (dir.empty()) return {};
  return dir / std::string(name);
}

}  // namespace ef
