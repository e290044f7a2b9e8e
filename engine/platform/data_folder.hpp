#pragma once
// DataFolder: the game's persistent data folder (stored settings, save files). Chosen from
// Platform::dataFolder (the --data option), else $XDG_DATA_HOME/emberforge, else
// ~/.local/share/emberforge; created (mode 0700) the first time it is used.
//
//   auto& df = world.service<ef::DataFolder>();
//   df.path()           the folder, absolute (empty when no folder can be determined)
//   df.ensure()         creates it when missing; false (logged once) when that fails
//   df.file("sword.dat3")  a file directly inside it; empty for anything but a plain file name
//   resolveDataFolder(option, xdgDataHome, home)   the choice itself, for tests and tools

#include <filesystem>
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

class DataFolder : public Subsystem {
 public:
  DataFolder() = default;
  // A folder given directly (tests, tools); otherwise the Platform configuration is used.
  explicit DataFolder(std::filesystem::path folder);

  [[nodiscard]] const std::filesystem::path& path();
  bool ensure();
  [[nodiscard]] std::filesystem::path file(std::string_view name);

 private:
  void resolve();
  std::filesystem::path path_;
  bool resolved_ = false;
  bool created_ = false;
  bool failureLogged_ = false;
};

}  // namespace ef
