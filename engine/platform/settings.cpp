#include "engine/platform/settings.hpp"

#include "engine/platform/durable_file.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/data_folder.hpp"

namespace ef {

// ---------------------------------------------------------------- the store

Settings::Settings(std::filesystem::path folder) : folder_(std::move(folder)), folderGiven_(true) {}

void Settings::open() {
  if (opened_) return;
  // Set before the work, so a failed open is not repeated.
  opened_ = true;
  if (folderGiven_) {
    std::error_code ec;
    if (!folder_.empty()) {
      auto abs = std::filesystem::absolute(folder_, ec);
      if (!ec) folder_ = abs.lexically_normal();
      makeFolders(folder_);
    }
  } else {
    // Made by world.service<Settings>(), so the world is there.
    folder_ = world().service<DataFolder>().path();
  }
  if (folder_.empty()) {
    diskUsable_ = false;
    log::error("SETTINGS", "no data folder: settings are kept in memory only");
    return;
  }
  file_ = folder_ / settings_file::kName;
  // A write killed half way leaves its temporary file behind; the real file is whole.
  (void)durable::removeStaleTemps(folder_, [](std::string_view name) { return name == settings_file::kName; });
  load();
}

void Settings::load() {
  std::string text;
  int err = durable::readFile(file_, text, settings_file::kMaxBytes);
  // diskUsable_ stays true here, so the first setInt can create the file.
  if (err == ENOENT || err == ENOTDIR) return;  // no file yet
  if (err != 0) {
    // Leave a file we cannot read alone rather than overwrite what may be good progress.
    diskUsable_ = false;
    log::error("SETTINGS", "cannot read ", file_.string(), ": ", durable::describe(err),
               "; settings are kept in memory only");
    return;
  }
  // parse leaves values_ untouched on failure, so a damaged file starts the store empty; a file
  // over kMaxBytes is refused here too.
  if (settings_file::parse(text, values_)) return;
  // Every damaged file is kept, under the next free numbered name.
  std::filesystem::path aside;
  if (int e = durable::moveAside(file_, ".corrupt", &aside); e == 0) {
    log::error("SETTINGS", "settings file ", file_.string(), " is damaged; kept as ", aside.string(),
               ", starting with empty settings");
  } else {
    diskUsable_ = false;
    log::error("SETTINGS", "settings file ", file_.string(), " is damaged and cannot be moved aside (",
               durable::describe(e), "); starting with empty settings in memory only");
  }
}

const std::filesystem::path& Settings::filePath() {
  open();
  return file_;
}

const SettingsMap& Settings::values() {
  open();
  return values_;
}

int32_t Settings::getInt(std::string_view key) {
  open();
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

bool Settings::hasKey(std::string_view key) {
  open();
  return values_.find(key) != values_.end();
}

bool Settings::usable() {
  open();
  return diskUsable_;
}

bool Settings::readStored(std::string_view key, int32_t& out) {
  open();
  if (file_.empty()) return false;
  std::string text;
  int err = durable::readFile(file_, text, settings_file::kMaxBytes);
  SettingsMap stored;
  if (err == ENOENT || err == ENOTDIR) {
    out = 0;
    return true;
  }
  if (err != 0 || !settings_file::parse(text, stored)) return false;
  auto it = stored.find(key);
  out = it == stored.end() ? 0 : it->second;
  return true;
}

bool Settings::setInt(std::string_view key, int32_t value) { return setInts({{std::string(key), value}}); }

bool Settings::setInts(const SettingsMap& values) {
  open();
  refusal_.clear();
  for (const auto& [key, value] : values) {
    if (key.size() <= settings_file::kMaxKeyBytes) continue;
    refusal_ = "key \"" + key.substr(0, 32) + "...\" is " + std::to_string(key.size()) +
               " bytes long; keys are at most " + std::to_string(settings_file::kMaxKeyBytes);
    log::error("SETTINGS", "not stored: ", refusal_);
    return false;
  }
  bool changed = false;
  for (const auto& [key, value] : values) {
    auto it = values_.find(key);
    changed = changed || it == values_.end() || it->second != value;
  }
  if (!changed && saved_) return true;  // already on disk
  SettingsMap next = values_;
  for (const auto& [key, value] : values) next[key] = value;
  std::string bytes = settings_file::serialize(next);
  if (bytes.size() > settings_file::kMaxBytes) {
    // The reader would set the whole file aside: keep the stored one as it is.
    refusal_ = "the settings would take " + std::to_string(bytes.size()) + " bytes; the file holds at most " +
               std::to_string(settings_file::kMaxBytes);
    std::string first = values.empty() ? std::string() : values.begin()->first;
    log::error("SETTINGS", "\"", first.substr(0, 32), first.size() > 32 ? "...\"" : "\"", " not stored: ", refusal_);
    return false;
  }
  values_ = std::move(next);
  if (changed) ++revision_;
  // The whole map goes out in one file, so the new values land together.
  save(bytes);
  return true;
}

bool Settings::writeFile(const std::string& bytes, int& err, bool& replaced) {
  replaced = false;
  if (!makeFolders(folder_)) {
    err = errno;
    return false;
  }
  durable::WriteResult r = durable::replaceFile(file_, bytes);
  err = r.err;
  replaced = r.replaced;
  return r.ok();
}

bool Settings::save(const std::string& bytes) {
  int err = 0;
  bool replaced = false;
  bool ok = diskUsable_ && writeFile(bytes, err, replaced);
  if (!ok && replaced) {
    // The new file is in place; only the folder's entry may not be on the disk yet. Trying again
    // would not help, and the values are in the file the next start reads.
    if (!unsyncedLogged_) {
      unsyncedLogged_ = true;
      log::warn("SETTINGS", "settings written to ", file_.string(), ", but the folder could not be synced (",
                durable::describe(err), "): a crash now could bring the previous values back");
    }
    ok = true;
  }
  if (ok) {
    ++saveCount_;
    if (!saved_) log::info("SETTINGS", "settings saved to ", file_.string(), " again");
    saved_ = true;
    saveFailureLogged_ = false;
    return true;
  }
  saved_ = false;
  if (!saveFailureLogged_ && diskUsable_) {
    saveFailureLogged_ = true;
    log::error("SETTINGS", "cannot save settings to ", file_.string(), ": ", durable::describe(err),
               "; keeping the values in memory");
  }
  return false;
}

}  // namespace ef
