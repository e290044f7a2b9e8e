/*
 * Turns the command line into an Options record and supplies the help text. parseOptions walks the
 * arguments once from left to right, storing each value as it is checked, and stops at the first
 * bad one with a message in error. Numbers go through parseInt, which leaves range checks to its
 * caller. The names of the options seen are collected on the way, so that replayConflicts can
 * judge them together once the walk is over.
 */
#include "app/options.hpp"

#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

namespace app {

// The defaults quoted in this text are typed by hand, so they must be kept in step with the
// initial values in Options and with the option branches in parseOptions.
std::string usage() {
  return "usage: emberforge [options]\n"
         "\n"
         "Plays Emberforge in a window, or headless with --headless.\n"
         "\n"
         "  --help               print this text and exit\n"
         "  --data DIR           persistent data folder (default $XDG_DATA_HOME/emberforge,\n"
         "                       else ~/.local/share/emberforge)\n"
         "  --scene NAME         start in scene NAME (default 0_MainMenu)\n"
         "  --size WxH           window size in pixels (default 540x960)\n"
         "  --seed N             seed of the game's random numbers (default 1)\n"
         "  --ads fill|none      whether the simulated ad service has ads to show (default fill)\n"
         "  --verbose            log every engine line to standard error\n"
         "\n"
         "played runs (in the window: frames of 1/60 s in real time, with its drawing and sound;\n"
         "headless: no window, frames of 1/60 s as fast as possible):\n"
         "  --headless           run without a window\n"
         "  --script FILE        play a scenario script (FILE - reads standard input)\n"
         "  --autopilot MODE     play by itself: forge, training or all-levels\n"
         "  --runs K             forge runs the forge autopilot plays (default 1)\n"
         "  --frames N           stop after N frames\n"
         "  --screenshot FILE    draw the last frame to a PNG (needs a display); headless\n"
         "                       1080x1920 unless --size is given, else the window's size\n"
         "  --state-hash         print a hash of every object's pose at the end (determinism checks)\n"
         "\n"
         "recordings (in the window or headless):\n"
         "  --record FILE        write what the session was fed to FILE, to replay it\n"
         "  --replay FILE        play a recording back from a scratch copy of its starting data\n"
         "                       folder (its seed, first scene and ads come with it)\n"
         "  --version            print the game's version and exit\n";
}

namespace {
// Succeeds only if the number uses up the whole string: "12x", "", " 5" and "+5" all fail, and so
// does a value too large for int64_t. A leading minus is accepted, so callers must reject
// negatives themselves.
bool parseInt(std::string_view s, int64_t& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

namespace {
// A replay brings its own game: options that would change it, or play something else, do not
// go with it.
bool replayConflicts(const std::vector<std::string>& given, std::string& error) {
  // Matches on the option having been typed, not on its value: --seed 1 conflicts even though 1 is
  // the default. The first conflict in command-line order is the one reported.
  for (const std::string& g : given)
    for (const char* no : {"--script", "--autopilot", "--runs", "--record", "--scene", "--seed", "--ads", "--data"})
      if (g == no) {
        error =
            g + (g == "--data" ? " does not go with --replay: a replay plays on a scratch copy of its own data folder"
                               : " does not go with --replay: the recording says what is played");
        return true;
      }
  return false;
}
}  // namespace

// Fills o in place over its defaults, so after Error it may hold the options read before the bad
// one. A repeated option overwrites the earlier value.
ParseResult parseOptions(int argc, char** argv, Options& o, std::string& error) {
  std::vector<std::string> given;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    auto value = [&](std::string& dst) -> bool {
      if (i + 1 >= argc) {
        error = std::string(a) + " needs a value";
        return false;
      }
      // Takes the next argument whatever it looks like: "--scene --headless" names a scene
      // "--headless" and leaves headless off. Advancing i keeps the loop from reading the value as
      // an option.
      dst = argv[++i];
      return true;
    };
    std::string v;
    // Returns at once, so mistakes after --help go unreported, while one before it still wins.
    if (a == "--help" || a == "-h") return ParseResult::Help;
    given.push_back(std::string(a));
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--state-hash") {
      o.stateHash = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--record" || a == "--replay") {
      std::string& dst = a == "--record" ? o.record : o.replay;
      if (!value(dst)) return ParseResult::Error;
      // An empty string in these fields means the option is absent, so accepting one would
      // silently drop the request.
      if (dst.empty()) {
        error = std::string(a) + " needs a file, not an empty value";
        return ParseResult::Error;
      }
    } else if (a == "--data") {
      if (!value(o.dataDir)) return ParseResult::Error;
      // An empty folder would quietly mean the default one, maybe the player's real saves.
      if (o.dataDir.empty()) {
        error = "--data needs a folder, not an empty value";
        return ParseResult::Error;
      }
    } else if (a == "--scene") {
      if (!value(o.scene)) return ParseResult::Error;
    } else if (a == "--script") {
      if (!value(o.script)) return ParseResult::Error;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return ParseResult::Error;
    } else if (a == "--autopilot") {
      if (!value(o.autopilot)) return ParseResult::Error;
      if (o.autopilot != "forge" && o.autopilot != "training" && o.autopilot != "all-levels") {
        error = "--autopilot takes forge, training or all-levels";
        return ParseResult::Error;
      }
    } else if (a == "--ads") {
      if (!value(o.ads)) return ParseResult::Error;
      if (o.ads != "fill" && o.ads != "none") {
        error = "--ads takes fill or none";
        return ParseResult::Error;
      }
    } else if (a == "--size") {
      if (!value(v)) return ParseResult::Error;
      auto x = v.find('x');
      int64_t w = 0, h = 0;
      // "540x960" splits at the first x into 540 and 960; "540x960x2" fails because "960x2" is not
      // a number. The range is checked in 64 bits, before the narrowing to int below.
      if (x == std::string::npos || !parseInt(std::string_view(v).substr(0, x), w) ||
          !parseInt(std::string_view(v).substr(x + 1), h) || w < 64 || h < 64 || w > 8192 || h > 8192) {
        error = "--size takes WxH, for example 540x960";
        return ParseResult::Error;
      }
      o.width = int(w);
      o.height = int(h);
      // Lets a headless screenshot tell an explicit 540x960 from the default, which it replaces
      // with 1080x1920.
      o.sizeGiven = true;
    } else if (a == "--frames" || a == "--seed" || a == "--runs") {
      if (!value(v)) return ParseResult::Error;
      int64_t n = 0;
      // Refusing negatives keeps -1, the "no bound" value of frames, out of the user's reach;
      // --frames 0 is a real bound.
      if (!parseInt(v, n) || n < 0) {
        error = std::string(a) + " takes a whole number, not '" + v + "'";
        return ParseResult::Error;
      }
      if (a == "--runs" && (n < 1 || n > kMaxRuns)) {
        error = "--runs takes 1 to " + std::to_string(kMaxRuns) + " runs, not " + v;
        return ParseResult::Error;
      }
      if (a == "--frames" && n > kMaxFrames) {
        error = "--frames takes at most " + std::to_string(kMaxFrames) + " frames (a day of game time), not " + v;
        return ParseResult::Error;
      }
      if (a == "--frames")
        o.frames = n;
      else if (a == "--seed")
        o.seed = uint64_t(n);
      else
        o.runs = int(n);
    } else {
      error = "unknown option " + std::string(a);
      return ParseResult::Error;
    }
  }
  // Waits for the end of the loop because --replay may come after the options it conflicts with.
  if (!o.replay.empty() && replayConflicts(given, error)) return ParseResult::Error;
  return ParseResult::Ok;
}

}  // namespace app
