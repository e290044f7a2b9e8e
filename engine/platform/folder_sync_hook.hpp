#pragma once
// A hook on durable writes, for a front end that keeps the data folder somewhere besides the
// process's own file system: the web build mirrors it into the browser's persistent storage.
// Every durable change to a folder (a file replaced, removed or moved aside; see
// durable_file.hpp) ends with durable::syncFolder(dir), which runs the hook with that folder
// once the change is complete. Single-threaded, like the game.
//
//   durable::setFolderSyncedHook(fn)     fn(dir) after each folder sync; an empty fn removes it
//   durable::FolderSyncedNotice n(dir);  runs the hook when n goes out of scope (errno is kept)

#include <filesystem>
#include <functional>

namespace ef::durable {

void setFolderSyncedHook(std::function<void(const std::filesystem::path& dir)> fn);

class FolderSyncedNotice {
 public:
  explicit FolderSyncedNotice(const std::filesystem::path& dir) : dir_(dir) {}
  ~FolderSyncedNotice();
  FolderSyncedNotice(const FolderSyncedNotice&) = delete;
  FolderSyncedNotice& operator=(const FolderSyncedNotice&) = delete;

 private:
  const std::filesystem::path& dir_;
};

}  // namespace ef::durable
