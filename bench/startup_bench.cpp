// Start-up costs of a headless game, each measured cold in a fresh process.
//
// BM_ColdSceneLoad/<scene>   one child process per iteration: set the game up on a fresh data
//                            folder and load <scene> first, timed from the load call until
//                            it returns (the scene built and woken), then the first frame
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
#include <string>

#include "app/game_setup.hpp"
#include "engine/audio/clips.hpp"
#include "engine/core/world.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Timings {
  double loadMs = -1;
  double frameMs = -1;
};

Timings childLoad(const char* scene) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    char folder[] = "/tmp/emberforge-startup-bench-XXXXXX";
    ef::World world;
    app::Options opts;
    opts.headless = true;
    opts.dataDir = mkdtemp(folder) ? folder : "";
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
    _exit(n == ssize_t(sizeof t) ? 0 : 1);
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
  double load = 0, frame = 0;
  int n = 0;
  for (auto _ : state) {
    Timings t = childLoad(scene);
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

BENCHMARK_CAPTURE(BM_ColdSceneLoad, 0_MainMenu, "0_MainMenu")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ColdSceneLoad, 1_ModeSelection, "1_ModeSelection")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ColdSceneLoad, 2_LevelSelection, "2_LevelSelection")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ColdSceneLoad, SwordMaking, "SwordMaking")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ColdSceneLoad, Training, "Training")->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Synthesize(benchmark::State& state, const char* name) {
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
