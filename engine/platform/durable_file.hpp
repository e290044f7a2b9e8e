#pragma once
// Files that survive a crash at any moment: a write makes a new file beside the old one, syncs
// it, renames it over the old one and syncs the folder, so the old or the new bytes are there,
// never half of them. Shared by the stored settings and the game's save files.
//
//   durable::readFile(path, out, limit)    0 or an error (ENOENT when absent, kNotRegularFile for
//                                          a folder, a pipe or a device); never blocks; reads at
//                                          most limit + 1 bytes, so an oversized file shows as one
//   durable::replaceFile(path, bytes)      the write described above; .err is 0 or an errno
//                                          value, .replaced tells whether the rename happened
//   durable::removeFile(path)              unlinks path (folder synced); 0, or errno (ENOENT too)
//   durable::moveAside(path, suffix, kept) renames path to path + suffix, or to path + suffix +
//                                          ".2", ".3" ... when that is taken: never over another
//                                          file; 0 or an error; *kept (optional) gets the name
//   durable::removeStaleTemps(dir, ours)   deletes the temporary files a killed write left for
//                                          the files whose names ours(name) accepts; the count
//   durable::describe(err)                 the text of an error these functions return
//   durable::syncFolder(dir)
//
// The temporary file of a write is "<name>.tmp.<pid>.<n>", created exclusively: a link or any
// other file already standing at that name is never followed, opened or replaced.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace ef::durable {

// Not an errno value: the path names something other than a regular file.
inline constexpr int kNotRegularFile = -1;
// Not an errno value: every numbered name for a file kept aside is taken.
inline constexpr int kNoFreeName = -2;

struct WriteResult {
  int err = 0;            // 0 when the new bytes are in place and the folder is synced
  bool replaced = false;  // the new file took the old one's name (even if the folder sync failed)
  [[nodiscard]] bool ok() const { return err == 0; }
};

[[nodiscard]] int readFile(const std::filesystem::path& path, std::string& out, size_t limit);
[[nodiscard]] WriteResult replaceFile(const std::filesystem::path& path, std::string_view bytes);
[[nodiscard]] int removeFile(const std::filesystem::path& path);
[[nodiscard]] int moveAside(const std::filesystem::path& path, const std::string& suffix,
                            std::filesystem::path* keptAs = nullptr);
int removeStaleTemps(const std::filesystem::path& dir, const std::function<bool(std::string_view name)>& ours);
[[nodiscard]] std::string describe(int err);
bool syncFolder(const std::filesystem::path& dir);

}  // namespace ef::durable
