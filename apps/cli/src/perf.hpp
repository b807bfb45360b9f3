#pragma once
// The timing harness: a deterministic synthetic drawing and its random query points.
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "doc/drawing.hpp"

namespace cli {

// xorshift64* with a fixed seed: the same draws on every run and every machine.
class PerfRng {
 public:
  explicit PerfRng(std::uint64_t seed) : state_(seed) {}
  double unit();
  std::uint64_t state() const { return state_; }

 private:
  std::uint64_t state_;
};

inline constexpr std::uint64_t kSyntheticSeed = 0x9E3779B97F4A7C15ULL;
inline constexpr std::uint64_t kQuerySeed = 42;

// n entities (line, circle, arc, polyline, text in turn) in a square of side sqrt(n) * 10.
std::pair<doc::Drawing, double> perf_build_synthetic(std::uint64_t n);
std::vector<geom::Vec2> perf_pick_points(PerfRng& rng, std::size_t count, double extent);

// The entities of model space and of every layout; block definitions are not counted.
inline std::uint64_t perf_entity_count(const doc::Drawing& d) {
  std::uint64_t n = d.model.count();
  for (const auto& l : d.layouts) n += l.entities.count();
  return n;
}

// The milliseconds that f takes.
template <class F>
double perf_time_ms(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
  return (static_cast<double>(ns / 1'000'000'000) + static_cast<double>(ns % 1'000'000'000) / 1e9) * 1000.0;
}

}  // namespace cli
