#pragma once
// DataFolder: the game's persistent data folder (stored settings, save files). Chosen from
// Platform::dataFolder (the --data option), else $XDG_DATA_HOME/emberforge, else
// ~/.local/share/emberforge; created (mode 0700) the first time it is used.
//
// One copy of the game owns a folder at a time: the first use takes an advisory lock
// (flock on "emberforge.lock" inside it) that lasts as long as this object (the process, when it
// is killed). A copy that finds the lock taken plays on a scratch copy of the folder's files
// (made under $TMPDIR, removed when it ends): nothing it does reaches the folder, and
// elsewhere() tells the front end to say so. Two copies never write the same files, and one
// never tidies away the other's temporary files.
//
//   auto& df = world.service<ef::DataFolder>();
//   df.path()           the folder the game uses, absolute: the data folder, or the scratch copy
//                       (empty when no folder can be determined)
//   df.ensure()         creates it when missing; false (logged once) when that fails
//   df.problem()        why ensure() failed ("" when it did not)
//   df.elsewhere()      true when another copy of the game owns the data folder
//   df.folder()         the data folder itself, whoever owns it
//   df.file("sword.dat3")  a file directly inside path(); empty for anything but a plain name
//   resolveDataFolder(option, xdgDataHome, home)   the choice itself, for tests and tools

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/subsystem.hpp"

namespace ef {

// The folder the options and environment pick, made absolute. `xdgDataHome` is ignored unless
// it is an absolute path (as the XDG rules ask); `home` null or empty falls back to the user's
// entry in the password database. Empty when nothing gives a folder.
[[nodiscard]] std::filesystem::path resolveDataFolder(std::string_view option, const char* xdgDataHome,
                                                      const char* home);

// True for a plain file name: not empty, not "." or "..", no '/' and no NUL.
[[nodiscard]] bool isPlainFileName(std::string_view name);

// Creates `dir` and any missing parents with mode 0700; true when it ends up a folder.
bool makeFolders(const std::filesystem::path& dir);

// The lock file of a data folder.
inline constexpr const char* kLockFileName = "emberforge.lock";

class DataFolder : public Subsystem {
 public:
  DataFolder() = default;
  // A folder given directly (tests, tools); otherwise the Platform configuration is used.
  explicit DataFolder(std::filesystem::path folder);
  ~DataFolder() override;
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& path();
  bool ensure();
  [[nodiscard]] const std::string& problem() const { return problem_; }
  [[nodiscard]] bool elsewhere();
  [[nodiscard]] const std::filesystem::path& folder();
  [[nodiscard]] std::filesystem::path file(std::string_view name);

 private:
  void resolve();
  void claim();
  bool makeScratchCopy();
  std::filesystem::path path_;     // the data folder
  std::filesystem::path scratch_;  // the copy played on while another copy owns path_
  std::string problem_;
  int lockFd_ = -1;
  bool resolved_ = false;
  bool created_ = false;
  bool claimed_ = false;
  bool elsewhere_ = false;
  bool failureLogged_ = false;
};

}  // namespace ef
