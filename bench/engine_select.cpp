// Picking one object and selecting by window, crossing and fence over a drawing of mixed geometry.
#include <benchmark/benchmark.h>

#include "doc/drawing.hpp"
#include "engine/select.hpp"

namespace {
constexpr int kCount = 100'000;

const doc::Drawing& mixed() {
  static const doc::Drawing d = [] {
    doc::Drawing dr = doc::Drawing::new_();
    for (int i = 0; i < kCount; ++i) {
      const double x = i % 1000, y = i / 1000;
      switch (i % 3) {
        case 0: dr.add_entity(std::nullopt, doc::Common{}, doc::Line{{x, y, 0}, {x + 1, y + 1, 0}}); break;
        case 1: dr.add_entity(std::nullopt, doc::Common{}, doc::Arc{{x, y, 0}, 0.5, 0.3, 2.0}); break;
        default: dr.add_entity(std::nullopt, doc::Common{}, doc::Circle{{x, y, 0}, 0.25}); break;
      }
    }
    return dr;
  }();
  return d;
}

void BM_PickEntity(benchmark::State& state) {
  const auto& d = mixed();
  for (auto _ : state) benchmark::DoNotOptimize(engine::pick_entity_at(d, std::nullopt, {}, {500.5, 50.5}, 0.05));
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PickEntity)->Unit(benchmark::kMillisecond);

void BM_Window(benchmark::State& state) {
  const auto& d = mixed();
  const bool crossing = state.range(0) != 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(engine::select::by_window(d, std::nullopt, {}, {100, 10}, {400, 60}, crossing));
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Window)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Fence(benchmark::State& state) {
  const auto& d = mixed();
  for (auto _ : state)
    benchmark::DoNotOptimize(engine::select::by_fence(d, std::nullopt, {}, {{0.3, 0.1}, {999.7, 99.9}}));
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Fence)->Unit(benchmark::kMillisecond);

}  // namespace
