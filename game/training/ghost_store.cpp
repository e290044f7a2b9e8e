/*
 * Joins the ghost format to the files in the data folder, giving callers an empty result or false
 * when something goes wrong. The folder is reached through the current world on each call, so a
 * world must exist before any of these functions is used.
 */
#include "game/training/ghost_store.hpp"

#include <cerrno>

#include "engine/core/engine.hpp"
#include "engine/platform/data_folder.hpp"
#include "engine/platform/durable_file.hpp"

namespace {

constexpr const char* kLog = "GHOST";

// The ghosts are save files: reached at class level, through the running world.
ef::DataFolder& dataFolder() { return ef::currentWorld()->service<ef::DataFolder>(); }

std::string ghostPath(int level) { return dataFolder().file(ghost_file::fileName(level)).string(); }

}  // namespace

std::optional<GhostRun> loadGhost(int level) {
  std::string path = ghostPath(level);
  if (path.empty()) return std::nullopt;
  std::string bytes;
  int err = ef::durable::readFile(path, bytes, ghost_file::kMaxBytes);
  // A course without a ghost is an ordinary case, so nothing is logged.
  if (err == ENOENT) return std::nullopt;
  if (err != 0) {
    ef::log::warn(kLog, "ghost file ", path, " cannot be read (", ef::durable::describe(err), "); no ghost");
    return std::nullopt;
  }
  if (bytes.size() > ghost_file::kMaxBytes) {
    ef::log::warn(kLog, "ghost file ", path, " is too large for a ghost; no ghost");
    return std::nullopt;
  }
  GhostRun run;
  ghost_file::Status st = ghost_file::decode(bytes, level, run);
  if (st != ghost_file::Status::Ok) {
    ef::log::warn(kLog, "ghost file ", path, " is ignored (", ghost_file::describe(st), ")");
    return std::nullopt;
  }
  return run;
}

bool saveGhost(const GhostRun& run) {
  auto& folder = dataFolder();
  // An empty run is refused because decode() would reject a pose count of 0.
  if (run.poses.empty() || !folder.ensure()) return false;
  std::string path = ghostPath(run.level);
  if (path.empty()) return false;
  ef::durable::WriteResult r = ef::durable::replaceFile(path, ghost_file::encode(run));
  if (!r.ok())
    ef::log::error(kLog, "the ghost of course ", run.level,
                   r.replaced ? " was written to " : " could not be written to ", path, " (",
                   ef::durable::describe(r.err), r.replaced ? " when the folder was synced)" : ")");
  // Follows replaced rather than ok(): if the new file is in place but syncing the folder failed,
  // the error is logged and the save still counts.
  return r.replaced;
}

int removeStaleGhostTemps() {
  auto& folder = dataFolder();
  if (folder.path().empty()) return 0;
  // The filter accepts only the ten ghost names, so leftovers of other files in the folder stay.
  // Its bound has to move together with kCourses in ghost_file.cpp.
  return ef::durable::removeStaleTemps(folder.path(), [](std::string_view name) {
    for (int level = 1; level <= 10; ++level)
      if (name == ghost_file::fileName(level)) return true;
    return false;
  });
}
