#pragma once
// Settings: the stored settings, named signed 32-bit integers that outlive the process. A key
// never written reads 0. Kept in one file, "settings.txt", in the persistent data folder; every
// write reaches the disk before setInt returns (new file written and synced, renamed over the
// old one, folder synced), so a crash at any moment leaves the old or the new values.
//
//   auto& s = world.service<ef::Settings>();
//   s.getInt("Coins")        0 when absent
//   s.setInt("Coins", 120)   stores and saves; false (nothing changed, s.refusal() says why)
//                            for a key longer than kMaxKeyBytes or a file that would outgrow
//                            kMaxBytes: the writer never makes a file its own reader refuses
//   s.setInts({{"Coins", 20}, {"Owned3", 1}})   several keys in one save: a crash leaves all of
//                            them or none; refused whole as setInt refuses
//   s.hasKey("Coins")
//   s.filePath()             where the values live (empty: memory only)
//   s.saved()                false while the last save failed (values are kept in memory)
//   s.usable()               false when the stored file exists but could not be read: the values
//                            in memory are not the stored ones and nothing is written
//   s.readStored(key, out)   reads the file again, now, for one stored value (the store's own
//                            values are left as they are); false when it still cannot be read
//   s.revision()             grows with every change of a value (readers that watch the store)
//   s.opened()               the values were read in (values() and getInt read them first)
//
// A file that cannot be read back is moved aside to "settings.txt.corrupt" (or ".corrupt.2",
// ".corrupt.3" ... when earlier damaged files are kept there; logged once) and the store starts
// empty. Anything at that name but a regular file (a folder, a pipe) counts as unreadable and is
// left alone. A folder that cannot be written is logged once; the game goes on with the values in
// memory and every later write tries again. A file that was replaced in a folder that could not
// be synced counts as saved (logged once: a crash could bring the old file back). Temporary
// files a killed write left behind are removed when the store opens.
//
// File format (text, UTF-8 agnostic):
//   emberforge-settings 1
//   <key>=<value>            one line per key, sorted by key; value in decimal
//   end <count> <crc32>      count of key lines; CRC-32 (8 lower-case hex digits) of every byte
//                            before this line
// Key bytes outside '!'..'~', and '%' and '=', are written as %XX (upper-case hex).

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/subsystem.hpp"

namespace ef {

using SettingsMap = std::map<std::string, int32_t, std::less<>>;

namespace settings_file {
inline constexpr const char* kName = "settings.txt";
// Anything bigger is not a file this game wrote.
inline constexpr size_t kMaxBytes = size_t(4) << 20;
// The longest key the store takes; the game's own are a few dozen bytes.
inline constexpr size_t kMaxKeyBytes = 256;
[[nodiscard]] std::string serialize(const SettingsMap& values);
// False (and `out` untouched) when the text is not one whole, intact settings file.
[[nodiscard]] bool parse(std::string_view text, SettingsMap& out);
[[nodiscard]] uint32_t crc32(std::string_view bytes);
}  // namespace settings_file

class Settings : public Subsystem {
 public:
  // The folder comes from the world's DataFolder (made through world.service<Settings>()).
  Settings() = default;
  // A folder given directly; the store then needs no world.
  explicit Settings(std::filesystem::path folder);

  [[nodiscard]] int32_t getInt(std::string_view key);
  bool setInt(std::string_view key, int32_t value);
  // Every key of `values` in one save (one file written and renamed): all of them or none
  // reach the disk, whatever stops the process. Keys already holding their value are kept.
  bool setInts(const SettingsMap& values);
  [[nodiscard]] bool hasKey(std::string_view key);
  [[nodiscard]] const SettingsMap& values();

  [[nodiscard]] const std::filesystem::path& filePath();
  [[nodiscard]] bool saved() const { return saved_; }
  [[nodiscard]] bool usable();
  [[nodiscard]] bool readStored(std::string_view key, int32_t& out);
  [[nodiscard]] const std::string& refusal() const { return refusal_; }
  // Whether the values were read in yet (a watcher reads them only once the game has).
  [[nodiscard]] bool opened() const { return opened_; }
  // Saves carried to disk so far (writes that changed nothing are not saved again).
  [[nodiscard]] int saveCount() const { return saveCount_; }
  // Changes of a value so far, in memory (a save that fails still counts the change).
  [[nodiscard]] uint64_t revision() const { return revision_; }

 private:
  void open();
  void load();
  bool save(const std::string& bytes);
  bool writeFile(const std::string& bytes, int& err, bool& replaced);

  std::filesystem::path folder_;
  std::filesystem::path file_;
  bool folderGiven_ = false;
  bool opened_ = false;
  bool diskUsable_ = true;  // false when the file exists but cannot be read: never overwrite it
  bool saved_ = true;
  bool saveFailureLogged_ = false;
  bool unsyncedLogged_ = false;
  std::string refusal_;
  int saveCount_ = 0;
  uint64_t revision_ = 0;
  SettingsMap values_;
};

}  // namespace ef
