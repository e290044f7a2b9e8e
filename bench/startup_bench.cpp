// Start-up costs of a headless game, each measured cold in a fresh process.
//
// BM_ColdSceneLoad/<scene>/<cache>   one child process per iteration: set the game up on a fresh
//                            data folder and load <scene> first, timed from the load call until
//                            it returns (the scene built and woken), then the first frame;
//                            cache 0: an empty sound cache (the first run on a machine), 1: the
//                            cache an earlier run left
// BM_Synthesize/<clip>       synthesizing one sound from nothing (what a first play would
//                            cost if nothing were made ahead)
//
// Counters: load_ms (the load alone) and frame_ms (its first frame).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/game_setup.hpp"
#include "engine/audio/clips.hpp"
#include "engine/core/world.hpp"
#include "game/fx/sounds.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Timings {
  double loadMs = -1;
  double frameMs = -1;
};

std::string freshFolder() {
  char folder[] = "/tmp/emberforge-startup-cache-XXXXXX";
  return mkdtemp(folder) ? folder : "/nonexistent";
}

void removeFolder(const std::string& f) {
  std::error_code ec;
  std::filesystem::remove_all(f, ec);
}

Timings childLoad(const char* scene, const std::string& cacheHome) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
    char folder[] = "/tmp/emberforge-startup-bench-XXXXXX";
    std::string data = mkdtemp(folder) ? folder : "";
    ef::World world;
    app::Options opts;
    opts.headless = true;
    opts.dataDir = data;
    opts.scene = scene;
    std::string error;
    Timings t;
    if (app::setupGame(world, opts, false, error)) {
      auto t0 = Clock::now();
      bool loaded = app::startFirstScene(world, opts, error);
      auto t1 = Clock::now();
      world.frame(1.0f / 60.0f);
      auto t2 = Clock::now();
      if (loaded) {
        t.loadMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
        t.frameMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
      }
    }
    ssize_t n = write(fds[1], &t, sizeof t);
    close(fds[1]);
    removeFolder(data);
    // exit(), not _exit(): the sounds made here reach the cache as they would at a program's end.
    std::exit(n == ssize_t(sizeof t) ? 0 : 1);
  }
  close(fds[1]);
  Timings t;
  if (read(fds[0], &t, sizeof t) != ssize_t(sizeof t)) t = {};
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return t;
}

void BM_ColdSceneLoad(benchmark::State& state, const char* scene) {
  bool warm = state.range(0) != 0;
  // A cache an earlier run filled (its end leaves every sound in it), gone with the bench.
  struct Kept {
    std::string folder = freshFolder();
    pid_t owner = getpid();  // children run this destructor too when they exit
    Kept() { childLoad("0_MainMenu", folder); }
    ~Kept() {
      if (getpid() == owner) removeFolder(folder);
    }
  };
  static const Kept kept;
  double load = 0, frame = 0;
  int n = 0;
  for (auto _ : state) {
    std::string cache = warm ? kept.folder : freshFolder();
    Timings t = childLoad(scene, cache);
    if (!warm) removeFolder(cache);
    if (t.loadMs < 0) {
      state.SkipWithError("the scene did not load");
      return;
    }
    state.SetIterationTime(t.loadMs / 1000.0);
    load += t.loadMs;
    frame += t.frameMs;
    ++n;
  }
  state.counters["load_ms"] = load / n;
  state.counters["frame_ms"] = frame / n;
}

// A fixed count of child processes: each one is a whole start of the program.
#define COLD_LOAD(name)                            \
  BENCHMARK_CAPTURE(BM_ColdSceneLoad, name, #name) \
      ->Arg(0)                                     \
      ->Arg(1)                                     \
      ->Iterations(6)                              \
      ->UseManualTime()                            \
      ->Unit(benchmark::kMillisecond)
COLD_LOAD(0_MainMenu);
COLD_LOAD(1_ModeSelection);
COLD_LOAD(2_LevelSelection);
COLD_LOAD(SwordMaking);
COLD_LOAD(Training);

void BM_Synthesize(benchmark::State& state, const char* name) {
  game::sounds::registerAll();
  for (auto _ : state) benchmark::DoNotOptimize(ef::clips::synthesize(name));
}
BENCHMARK_CAPTURE(BM_Synthesize, music_loop, "music-loop")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Synthesize, click, "click")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Synthesize, sizzle, "sizzle")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Synthesize, pour, "pour")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Synthesize, fanfare, "fanfare")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Synthesize, metal_ring, "metal-ring")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Synthesize, stone_break, "stone-break")->Unit(benchmark::kMillisecond);

}  // namespace
