// Arc length and parameter-at-length of one long spline (50,000 control points): the cost must
// grow with the number of spans, not with its square.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "geom/types.hpp"

namespace {

constexpr std::size_t kPoints = 50'000;

const geom::Spline& long_spline() {
  static const geom::Spline s = [] {
    std::vector<geom::Vec2> pts;
    pts.reserve(kPoints);
    for (std::size_t k = 0; k < kPoints; ++k) {
      const double x = static_cast<double>(k);
      pts.push_back({x, std::sin(x * 0.37) * 3.0});
    }
    return geom::Spline::clamped_uniform(pts, 3);
  }();
  return s;
}

void BM_SplineLength(benchmark::State& state) {
  const auto& s = long_spline();
  for (auto _ : state) benchmark::DoNotOptimize(geom::Spline::length(s));
}
BENCHMARK(BM_SplineLength)->Unit(benchmark::kMillisecond);

// Walks three quarters of the curve forwards from its start and back from its end.
void BM_SplineParamAtLength(benchmark::State& state) {
  const auto& s = long_spline();
  const double whole = geom::Spline::length(s).value_or(0.0);
  const auto d = geom::Spline::domain(s);
  for (auto _ : state) {
    benchmark::DoNotOptimize(geom::Spline::param_at_length(s, d.lo, whole * 0.75));
    benchmark::DoNotOptimize(geom::Spline::param_at_length(s, d.hi, -whole * 0.75));
  }
}
BENCHMARK(BM_SplineParamAtLength)->Unit(benchmark::kMillisecond);

}  // namespace
