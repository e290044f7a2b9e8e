#pragma once
// Files that survive a crash at any moment: a write makes a new file beside the old one, syncs
// it, renames it over the old one and syncs the folder, so the old or the new bytes are there,
// never half of them. Shared by the stored settings and the game's save files.
//
//   durable::readFile(path, out, limit)    0 or an errno value (ENOENT when absent); reads at
//                                          most limit + 1 bytes, so an oversized file shows as one
//   durable::replaceFile(path, bytes)      the write described above; .err is 0 or an errno
//                                          value, .replaced tells whether the rename happened
//   durable::moveAside(path, suffix)       renames path to path + suffix (folder synced); 0 or errno
//   durable::syncFolder(dir)

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace ef::durable {

struct WriteResult {
  int err = 0;            // 0 when the new bytes are in place and the folder is synced
  bool replaced = false;  // the new file took the old one's name (even if the folder sync failed)
  [[nodiscard]] bool ok() const { return err == 0; }
};

[[nodiscard]] int readFile(const std::filesystem::path& path, std::string& out, size_t limit);
[[nodiscard]] WriteResult replaceFile(const std::filesystem::path& path, std::string_view bytes);
[[nodiscard]] int moveAside(const std::filesystem::path& path, const std::string& suffix);
bool syncFolder(const std::filesystem::path& dir);

}  // namespace ef::durable
