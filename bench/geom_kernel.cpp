// The geometry kernel on bulk input: tessellating 100,000 splines and intersecting 100,000 curve pairs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "geom/arc.hpp"
#include "geom/curve.hpp"
#include "geom/intersect.hpp"
#include "geom/polyline.hpp"
#include "geom/spline_fit.hpp"

namespace {

constexpr std::size_t kCount = 100'000;

// Cubic splines of 6 to 13 control points, each a little different.
const std::vector<geom::Spline>& splines() {
  static const std::vector<geom::Spline> all = [] {
    std::vector<geom::Spline> out;
    out.reserve(kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
      std::vector<geom::Vec2> pts;
      const std::size_t n = 6 + i % 8;
      for (std::size_t k = 0; k < n; ++k) {
        const double x = static_cast<double>(k) * 10.0 + static_cast<double>(i % 100);
        pts.push_back({x, std::sin(static_cast<double>(k + i) * 0.7) * 20.0});
      }
      out.push_back(geom::Spline::clamped_uniform(pts, 3));
    }
    return out;
  }();
  return all;
}

// Line and arc pieces that mostly cross one another.
const std::vector<std::pair<geom::PathSegment, geom::PathSegment>>& segment_pairs() {
  static const std::vector<std::pair<geom::PathSegment, geom::PathSegment>> all = [] {
    std::vector<std::pair<geom::PathSegment, geom::PathSegment>> out;
    out.reserve(kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
      const double s = static_cast<double>(i % 1000) * 0.001;
      geom::PathSegment line = geom::Line{{-5.0 + s, -3.0}, {5.0, 3.0 - s}};
      geom::PathSegment other;
      if (i % 2 == 0) {
        other = geom::ArcSegment{geom::Arc{{s, 0.0}, 2.0 + s, 0.3, 4.0}, true};
      } else {
        other = geom::Line{{-4.0, 4.0 - s}, {4.0, -4.0}};
      }
      out.emplace_back(line, other);
    }
    return out;
  }();
  return all;
}

void BM_SplineTessellate(benchmark::State& state) {
  const auto& all = splines();
  for (auto _ : state) {
    std::size_t points = 0;
    for (const auto& s : all) points += geom::Spline::tessellate(s, 0.05).size();
    benchmark::DoNotOptimize(points);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCount));
}
BENCHMARK(BM_SplineTessellate)->Unit(benchmark::kMillisecond);

void BM_SplineBounds(benchmark::State& state) {
  const auto& all = splines();
  for (auto _ : state) {
    double area = 0;
    for (const auto& s : all) {
      const auto b = geom::Spline::bounds(s);
      area += (b.max.x - b.min.x) * (b.max.y - b.min.y);
    }
    benchmark::DoNotOptimize(area);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCount));
}
BENCHMARK(BM_SplineBounds)->Unit(benchmark::kMillisecond);

void BM_SegmentIntersections(benchmark::State& state) {
  const auto& all = segment_pairs();
  for (auto _ : state) {
    std::size_t hits = 0;
    for (const auto& [a, b] : all) hits += geom::curves::intersections(a, b, false).size();
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCount));
}
BENCHMARK(BM_SegmentIntersections)->Unit(benchmark::kMillisecond);

// The general search on line/circle pairs at offset 0 (the fillet search uses the same path).
void BM_OffsetIntersections(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  std::vector<std::pair<geom::Curve, geom::Curve>> pairs;
  for (std::size_t i = 0; i < n; ++i) {
    const double s = static_cast<double>(i % 1000) * 0.001;
    pairs.emplace_back(geom::Segment{geom::Line{{-5.0, -1.0 + s}, {5.0, 1.0}}}, geom::Circle{{s, 0.0}, 2.0});
  }
  for (auto _ : state) {
    std::size_t hits = 0;
    for (const auto& [a, b] : pairs) hits += geom::curves::offset_intersections(a, b, 0.0, {}).size();
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}
BENCHMARK(BM_OffsetIntersections)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_PolylineTessellate(benchmark::State& state) {
  std::vector<geom::BulgePolyline> pls;
  for (std::size_t i = 0; i < 10'000; ++i) {
    geom::BulgePolyline pl;
    pl.closed = true;
    for (int k = 0; k < 8; ++k) {
      pl.vertices.push_back({{std::cos(k * 0.785) * 10.0, std::sin(k * 0.785) * 10.0}, (k % 2) ? 0.3 : 0.0, 0, 0});
    }
    pls.push_back(std::move(pl));
  }
  for (auto _ : state) {
    std::size_t points = 0;
    std::size_t budget = 4'000'000;
    for (const auto& pl : pls) points += geom::polyline::tessellate(pl, 0.01, budget).size();
    benchmark::DoNotOptimize(points);
  }
  state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_PolylineTessellate)->Unit(benchmark::kMillisecond);

void BM_SplineFit(benchmark::State& state) {
  std::vector<geom::Vec2> pts;
  for (int i = 0; i < 200; ++i) pts.push_back({i * 1.0, std::sin(i * 0.3) * 5.0});
  for (auto _ : state) {
    auto s = geom::spline_fit::fit(pts, false, geom::FitOptions{});
    benchmark::DoNotOptimize(s.control.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SplineFit)->Unit(benchmark::kMicrosecond);

}  // namespace
