#include "app/replay/start_state.hpp"

#include <stdlib.h>

#include <cstdio>

#include "engine/platform/data_folder.hpp"

namespace app::replay {

bool snapshotFolder(const std::filesystem::path& dir, std::vector<StartFile>& files, std::string& error,
                    std::vector<std::string>* skipped) {
  namespace fs = std::filesystem;
  files.clear();
  std::error_code ec;
  if (!fs::exists(dir, ec)) return true;  // a first start: the folder comes with the game
  if (!fs::is_directory(dir, ec)) {
    error = dir.string() + " is not a folder";
    return false;
  }
  size_t total = 0;
  for (fs::directory_iterator it(dir, ec), endIt; !ec && it != endIt; it.increment(ec)) {
    const fs::directory_entry& e = *it;
    std::string name = e.path().filename().string();
    // The folder's lock says which copy of the game owns it now: no part of a state to replay.
    if (name == ef::kLockFileName) continue;
    // Only what the game itself keeps there: plain files (not a pipe or a link to elsewhere).
    if (!e.is_regular_file(ec) || e.is_symlink(ec)) {
      if (skipped) skipped->push_back(name);
      continue;
    }
    std::string bytes;
    std::FILE* in = std::fopen(e.path().c_str(), "rb");
    bool bad = !in;
    if (in) {
      char buf[16384];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) bytes.append(buf, n);
      bad = std::ferror(in) != 0;
      std::fclose(in);
    }
    if (bad) {
      error = "cannot read " + e.path().string();
      return false;
    }
    total += bytes.size();
    if (total > kMaxStartBytes) {
      error = "the data folder " + dir.string() + " holds more than a recording carries (" +
              std::to_string(kMaxStartBytes) + " bytes)";
      return false;
    }
    files.push_back({name, std::move(bytes)});
  }
  if (ec) {
    error = "cannot list " + dir.string() + ": " + ec.message();
    return false;
  }
  return true;
}

ScratchFolder::~ScratchFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

bool ScratchFolder::create(const std::vector<StartFile>& files, std::string& error,
                           const std::filesystem::path& parent) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path base = parent.empty() ? fs::temp_directory_path(ec) : parent;
  if (ec) base = "/tmp";
  std::string templ = (base / "emberforge-replay-XXXXXX").string();
  if (!mkdtemp(templ.data())) {
    error = "cannot make a scratch folder in " + base.string();
    return false;
  }
  path_ = templ;  // mkdtemp makes it 0700
  for (const StartFile& f : files) {
    // Names were checked as plain file names when the recording was read.
    std::FILE* out = std::fopen((path_ / f.name).c_str(), "wb");
    bool bad = !out;
    if (out) {
      bad = std::fwrite(f.bytes.data(), 1, f.bytes.size(), out) != f.bytes.size();
      bad = std::fclose(out) != 0 || bad;
    }
    if (bad) {
      error = "cannot write " + (path_ / f.name).string();
      return false;
    }
  }
  return true;
}

}  // namespace app::replay
