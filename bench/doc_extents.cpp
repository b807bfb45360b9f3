// Space extents and entity transforms over a drawing of mixed geometry.
#include <benchmark/benchmark.h>

#include <cmath>

#include "doc/drawing.hpp"
#include "doc/transform.hpp"

namespace {
constexpr int kCount = 100'000;

const doc::Drawing& mixed() {
  static const doc::Drawing d = [] {
    doc::Drawing dr = doc::Drawing::new_();
    for (int i = 0; i < kCount; ++i) {
      const double x = i % 1000, y = i / 1000;
      switch (i % 4) {
        case 0: dr.add_entity(std::nullopt, doc::Common{}, doc::Line{{x, y, 0}, {x + 1, y + 1, 0}}); break;
        case 1: dr.add_entity(std::nullopt, doc::Common{}, doc::Arc{{x, y, 0}, 0.5, 0.3, 2.0}); break;
        case 2: dr.add_entity(std::nullopt, doc::Common{}, doc::Circle{{x, y, 0}, 0.25}); break;
        default: {
          doc::LwPolyline pl;
          pl.const_width = 0.1;
          pl.vertices = {{{x, y}, 0.4, 0, 0}, {{x + 1, y}, 0, 0, 0}, {{x + 1, y + 1}, 0, 0, 0}};
          dr.add_entity(std::nullopt, doc::Common{}, pl);
        }
      }
    }
    return dr;
  }();
  return d;
}

void BM_SpaceExtents(benchmark::State& state) {
  const auto& d = mixed();
  for (auto _ : state) benchmark::DoNotOptimize(d.extents(std::nullopt));
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_SpaceExtents)->Unit(benchmark::kMillisecond);

void BM_TransformAll(benchmark::State& state) {
  const auto& d = mixed();
  const geom::Affine2 m{std::cos(0.3), std::sin(0.3), -std::sin(0.3), std::cos(0.3), 5, 7};
  for (auto _ : state) {
    for (const auto& e : d.model) {
      doc::EntityKind k = e->kind;
      doc::transform(k, m);
      benchmark::DoNotOptimize(k);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_TransformAll)->Unit(benchmark::kMillisecond);
}  // namespace
