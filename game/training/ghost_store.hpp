#pragma once
// The ghost files in the data folder ("ghost1.dat" .. "ghost10.dat", ghost_file.hpp), written
// durably like the slot files: a new file synced and renamed over the old one.
//
//   loadGhost(level)           the course's ghost, or nullopt: none, or one that is damaged or
//                              not this course's (logged, never fatal)
//   saveGhost(run)             writes run as its course's ghost; false (logged) on failure
//   removeStaleGhostTemps()    deletes what killed ghost writes left (only ghost files' own
//                              temporary files); the count

#include <optional>

#include "game/training/ghost_file.hpp"

[[nodiscard]] std::optional<GhostRun> loadGhost(int level);
bool saveGhost(const GhostRun& run);
int removeStaleGhostTemps();
