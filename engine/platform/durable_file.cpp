#include "engine/platform/durable_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace ef::durable {

namespace {
bool writeAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += size_t(n);
  }
  return true;
}
}  // namespace

int readFile(const std::filesystem::path& path, std::string& out, size_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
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
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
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
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    r.err = err;
    return r;
  }
  r.replaced = true;
  // The rename itself is only durable once the folder is synced.
  if (!syncFolder(path.parent_path())) r.err = errno ? errno : EIO;
  return r;
}

int moveAside(const std::filesystem::path& path, const std::string& suffix) {
  std::filesystem::path aside = path;
  aside += suffix;
  if (::rename(path.c_str(), aside.c_str()) != 0) return errno;
  syncFolder(path.parent_path());
  return 0;
}

}  // namespace ef::durable
