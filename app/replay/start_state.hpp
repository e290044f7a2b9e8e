#pragma once
// The data folder's starting state, as a recording carries it: every regular file directly in
// the folder, whole. A replay writes them into a scratch folder of its own, so it never reads
// or writes the player's stored folder, and checks them against the recording's digest.
//
//   snapshotFolder(dir, files, error)   the files (none for a folder that does not exist yet);
//                                       false when it cannot read one or they pass
//                                       kMaxStartBytes; what is not a regular file is left out
//                                       (skipped names those)
//   ScratchFolder s;  s.create(files, error)   a fresh folder (mode 0700) under the system's
//                                       temporary folder holding exactly those files;
//                                       removed with everything in it when s goes

#include <filesystem>
#include <string>
#include <vector>

#include "app/replay/replay_file.hpp"

namespace app::replay {

bool snapshotFolder(const std::filesystem::path& dir, std::vector<StartFile>& files, std::string& error,
                    std::vector<std::string>* skipped = nullptr);

class ScratchFolder {
 public:
  ScratchFolder() = default;
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Under `parent` when given, else the system's temporary folder.
  bool create(const std::vector<StartFile>& files, std::string& error, const std::filesystem::path& parent = {});
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace app::replay
