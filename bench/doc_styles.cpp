// Per-primitive colour resolution, header reads and multiline geometry, as scene building calls them.
#include <benchmark/benchmark.h>

#include "doc/color.hpp"
#include "doc/entity/mline.hpp"
#include "doc/header_vars.hpp"

static void BM_ColorToRgb(benchmark::State& state) {
  const doc::Color colors[] = {doc::Color::by_layer(), doc::Color::from_index(42), doc::Color::by_block(),
                               doc::Color::from_rgb({1, 2, 3})};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(doc::color_to_rgb(colors[i++ & 3], doc::Color::from_index(3), doc::Color::by_layer()));
  }
}
BENCHMARK(BM_ColorToRgb);

static void BM_HeaderRead(benchmark::State& state) {
  const doc::HeaderVars h = doc::HeaderVars::new_drawing();
  for (auto _ : state) benchmark::DoNotOptimize(h.real_or("$dimscale", 1.0));
}
BENCHMARK(BM_HeaderRead);

static void BM_MLineGeometry(benchmark::State& state) {
  std::vector<geom::Vec2> pts;
  for (int i = 0; i < state.range(0); ++i) pts.push_back({double(i), double((i * 7) % 5)});
  doc::MLineStyle style = doc::MLineStyle::standard();
  style.start_caps.line = style.end_caps.line = true;
  style.joints = true;
  const doc::MLine m = doc::mline::new_(style, pts, false, doc::MLineJustification::Zero, 1.0);
  for (auto _ : state) benchmark::DoNotOptimize(doc::mline::geometry(m));
}
BENCHMARK(BM_MLineGeometry)->Arg(16)->Arg(1024);
