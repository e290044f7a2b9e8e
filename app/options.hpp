#pragma once
// Command-line options of the `emberforge` program.
//
//   parseOptions(argc, argv, opts, err) -> ParseResult::Ok | Help | Error
//   usage()                               the text --help prints

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace app {

// The longest run a headless session is asked for: a day of game time at 60 frames a second.
inline constexpr int64_t kMaxSeconds = 24 * 60 * 60;
inline constexpr int64_t kMaxFrames = kMaxSeconds * 60;
inline constexpr int64_t kMaxRuns = 1000000;
// Scenario scripts longer than this are not scripts anyone wrote.
inline constexpr size_t kMaxScriptBytes = size_t(1) << 20;

struct Options {
  bool headless = false;
  std::string dataDir;  // empty: the default persistent data folder
  std::string scene;    // first scene; empty: the main menu
  int width = 540, height = 960;
  bool sizeGiven = false;  // --size was on the command line
  std::string script;      // scenario script file, "-" for standard input
  std::string autopilot;   // forge | training | all-levels
  int runs = 1;            // autopilot forge runs
  int64_t frames = -1;     // bound on frames; -1: no bound
  std::string screenshot;  // PNG of the last frame
  uint64_t seed = 1;
  std::string ads = "fill";  // fill | none
  bool verbose = false;
  bool stateHash = false;  // print the world's state hash at the end of a headless run
  std::string record;      // write a recording of the session here
  std::string replay;      // play this recording back
  bool version = false;    // --version
};

enum class ParseResult { Ok, Help, Error };

ParseResult parseOptions(int argc, char** argv, Options& out, std::string& error);
std::string usage();

}  // namespace app
