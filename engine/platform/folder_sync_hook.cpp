#include "engine/platform/folder_sync_hook.hpp"

#include <cerrno>

namespace ef::durable {

namespace {
std::function<void(const std::filesystem::path&)>& hook() {
  static std::function<void(const std::filesystem::path&)> fn;
  return fn;
}
}  // namespace

void setFolderSyncedHook(std::function<void(const std::filesystem::path& dir)> fn) { hook() = std::move(fn); }

FolderSyncedNotice::~FolderSyncedNotice() {
  auto& fn = hook();
  if (!fn) return;
  // The caller reads errno after the sync; the hook must not change what it sees.
  int saved = errno;
  fn(dir_);
  errno = saved;
}

}  // namespace ef::durable
