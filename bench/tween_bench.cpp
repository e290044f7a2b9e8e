// The tween pass with many tweens running (budget: 10,000 tweens in at most 1 ms per frame).
// A third each of moves, rotations and scales, on objects of their own, endless ping-pong so
// none ends while it is measured. One variant times the tween pass alone, the other a whole
// frame of the world holding those objects.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/tween/tween.hpp"

namespace {

void startMix(ef::World& world, int n) {
  ef::Tweens& tweens = world.service<ef::Tweens>();
  for (int i = 0; i < n; ++i) {
    ef::GameObject* obj = world.createObject("Obj" + std::to_string(i));
    ef::Transform& t = obj->transform();
    float f = float(i % 97) * 0.01f;
    switch (i % 3) {
      case 0: tweens.move(t, {1 + f, 2, 3}, 1.0f + f).loops(-1, ef::LoopType::PingPong); break;
      case 1:
        tweens.rotate(t, {30, 180 + f, 10}, 45.0f)
            .speedBased()
            .ease(ef::Ease::Linear)
            .loops(-1, ef::LoopType::PingPong);
        break;
      default:
        tweens.scale(t, {1.1f, 1.1f + f, 1}, 0.5f).ease(ef::Ease::OutElastic).loops(-1, ef::LoopType::PingPong);
        break;
    }
  }
}

void BM_TweenPass(benchmark::State& state) {
  ef::World world;
  const int n = int(state.range(0));
  startMix(world, n);
  world.frame(1.0f / 60.0f);  // every tween started
  ef::Tweens& tweens = world.service<ef::Tweens>();
  for (auto _ : state) tweens.advance(1.0f / 60.0f, 1.0f / 60.0f);
  state.SetLabel(std::to_string(tweens.count()) + " tweens");
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TweenPass)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FrameWithTweens(benchmark::State& state) {
  ef::World world;
  const int n = int(state.range(0));
  startMix(world, n);
  world.frame(1.0f / 60.0f);
  for (auto _ : state) world.frame(1.0f / 60.0f);
  state.SetLabel(std::to_string(n) + " tweened objects");
}
BENCHMARK(BM_FrameWithTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Making and finishing tweens: 1,000 short tweens started each frame (a burst of effects).
void BM_TweenChurn(benchmark::State& state) {
  ef::World world;
  std::vector<ef::Transform*> targets;
  for (int i = 0; i < 1000; ++i) targets.push_back(&world.createObject("Target" + std::to_string(i))->transform());
  ef::Tweens& tweens = world.service<ef::Tweens>();
  for (auto _ : state) {
    for (ef::Transform* t : targets) tweens.move(*t, {1, 0, 0}, 0.01f);
    tweens.advance(1.0f / 60.0f, 1.0f / 60.0f);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TweenChurn)->Unit(benchmark::kMicrosecond);

}  // namespace
