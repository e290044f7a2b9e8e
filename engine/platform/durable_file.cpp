/*
 * Changes files through POSIX calls so that a crash finds whole files under their final names. A
 * write goes to an exclusively created temporary, is synced, renamed onto the target and followed
 * by a sync of the folder; removing and moving aside end with the same folder sync. Errors come
 * back as errno values or two negative codes, so errno is saved before cleanup calls can overwrite
 * it. Temporaries left by a killed write wait for a separate sweep.
 */
#include "engine/platform/durable_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ef::durable {

namespace {
constexpr std::string_view kTempMark = ".tmp";
// Numbered names tried for a file kept aside before giving up.
constexpr int kMaxAsideNames = 1000;

bool writeAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than asked: of 10 it may accept 6, and the next pass offers the
    // remaining 4. Empty input makes no call and succeeds.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

// A temporary name of our own, opened exclusively; -1 with errno set when none could be made.
int openTemp(const std::filesystem::path& path, std::filesystem::path& tmp) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmp = path;
    // The process id keeps running processes apart and the counter keeps writes within one apart,
    // giving names such as settings.txt.tmp.812.1. A name already taken leads to the next number;
    // another error ends the search.
    tmp += std::string(kTempMark) + "." + std::to_string(::getpid()) + "." + std::to_string(++counter);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Renames without replacing whatever stands at `to`.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;  // else a file system without the flag
#endif
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) return EEXIST;
  if (::rename(from.c_str(), to.c_str()) != 0) return errno;
  return 0;
}
}  // namespace

std::string describe(int err) {
  if (err == kNotRegularFile) return "not a regular file";
  if (err == kNoFreeName) return "no free name to keep it under";
  return std::strerror(err);
}

int readFile(const std::filesystem::path& path, std::string& out, size_t limit) {
  // Non-blocking, so a pipe or a device at this name cannot hold the game; only regular files
  // are read at all.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  // Asking the open descriptor, not the path, makes the type test apply to the very file that is
  // read.
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return err;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return kNotRegularFile;
  }
  out.clear();
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return err;
    }
    if (n == 0) break;
    out.append(buf, size_t(n));
    // Going past the limit is not an error here: the result is still 0, so the caller must compare
    // the size of out with limit.
    if (out.size() > limit) break;
  }
  ::close(fd);
  return 0;
}

bool syncFolder(const std::filesystem::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot sync a folder
  ::close(fd);
  return ok;
}

WriteResult replaceFile(const std::filesystem::path& path, std::string_view bytes) {
  WriteResult r;
  std::filesystem::path tmp;
  int fd = openTemp(path, tmp);
  if (fd < 0) {
    r.err = errno;
    return r;
  }
  bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
  int err = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  // The bytes are synced before this rename; otherwise a crash could leave the final name on an
  // incomplete file.
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    r.err = err;
    return r;
  }
  // Set before the folder sync, so a failure there reports an error together with replaced true.
  r.replaced = true;
  // The rename itself is only durable once the folder is synced.
  if (!syncFolder(path.parent_path())) r.err = errno ? errno : EIO;
  return r;
}

int removeFile(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0) return errno;
  if (!syncFolder(path.parent_path())) return errno ? errno : EIO;
  return 0;
}

int moveAside(const std::filesystem::path& path, const std::string& suffix, std::filesystem::path* keptAs) {
  for (int n = 1; n <= kMaxAsideNames; ++n) {
    std::filesystem::path aside = path;
    aside += suffix;
    if (n > 1) aside += "." + std::to_string(n);
    int err = renameNoReplace(path, aside);
    if (err == EEXIST) continue;
    if (err != 0) return err;
    // The sync result is dropped: the file already has its new name, which the caller needs to
    // learn.
    syncFolder(path.parent_path());
    if (keptAs) *keptAs = aside;
    return 0;
  }
  return kNoFreeName;
}

int removeStaleTemps(const std::filesystem::path& dir, const std::function<bool(std::string_view name)>& ours) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  std::vector<std::string> stale;
  while (dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    // "<name>.tmp" (older builds) or "<name>.tmp.<pid>.<n>".
    size_t mark = std::string_view::npos;
    // For settings.txt.tmp.812.1 the mark is at 12 and ours is asked about settings.txt. In
    // a.tmpx.tmp the first match is followed by x, so the search goes on and yields a.tmpx.
    for (size_t at = name.find(kTempMark); at != std::string_view::npos; at = name.find(kTempMark, at + 1)) {
      std::string_view rest = name.substr(at + kTempMark.size());
      if (rest.empty() || rest[0] == '.') {
        mark = at;
        break;
      }
    }
    if (mark == std::string_view::npos || mark == 0) continue;
    // The name is copied because the next readdir may reuse the entry; unlinking waits until the
    // listing is finished.
    if (ours(name.substr(0, mark))) stale.emplace_back(name);
  }
  ::closedir(d);
  int removed = 0;
  for (const std::string& name : stale)
    if (::unlink((dir / name).c_str()) == 0) ++removed;
  if (removed) syncFolder(dir);
  return removed;
}

}  // namespace ef::durable
