// The cost of the frame loop itself: 1,000 active objects, each with one component that has a
// frame update (budget: 30 us per frame).
#include <benchmark/benchmark.h>

#include "engine/core/engine.hpp"

namespace {

struct Spinner : ef::Component {
  float angle = 0;
  void update() override { angle += 90.0f * world().time().deltaTime(); }
};

void BM_FrameThousandObjects(benchmark::State& state) {
  ef::World world;
  const int n = int(state.range(0));
  for (int i = 0; i < n; ++i) world.createObject("Obj" + std::to_string(i))->addComponent<Spinner>();
  world.frame(1.0f / 60.0f);
  for (auto _ : state) world.frame(1.0f / 60.0f);
  state.SetLabel(std::to_string(n) + " objects");
}
BENCHMARK(BM_FrameThousandObjects)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_FindByName(benchmark::State& state) {
  ef::World world;
  for (int i = 0; i < 1000; ++i) world.createObject("Obj" + std::to_string(i));
  for (auto _ : state) benchmark::DoNotOptimize(world.find("Obj999"));
}
BENCHMARK(BM_FindByName)->Unit(benchmark::kMicrosecond);

}  // namespace
