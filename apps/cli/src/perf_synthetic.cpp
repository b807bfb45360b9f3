#include <cmath>
#include <string>

#include "doc/header_vars.hpp"
#include "perf.hpp"

namespace cli {

double PerfRng::unit() {
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  const std::uint64_t k = (state_ * 0x2545F4914F6CDD1DULL) >> 11;
  return static_cast<double>(k) * 0x1p-53;
}

std::vector<geom::Vec2> perf_pick_points(PerfRng& rng, std::size_t count, double extent) {
  std::vector<geom::Vec2> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double x = rng.unit() * extent;
    const double y = rng.unit() * extent;
    out.push_back({x, y});
  }
  return out;
}

std::pair<doc::Drawing, double> perf_build_synthetic(std::uint64_t n) {
  const double extent = std::sqrt(static_cast<double>(n)) * 10.0;
  doc::Drawing d = doc::Drawing::new_();
  d.header = doc::HeaderVars::new_drawing();
  PerfRng rng(kSyntheticSeed);
  for (std::uint64_t j = 0; j < n; ++j) {
    const double x = rng.unit() * extent;
    const double y = rng.unit() * extent;
    const double s = rng.unit() * 7.5 + 0.5;
    doc::EntityKind kind;
    switch (j % 5) {
      case 0: {
        const double u1 = rng.unit(), u2 = rng.unit();
        kind = doc::Line{{x, y, 0.0}, {(s + s) * u1 - s + x, (s + s) * u2 - s + y, 0.0}};
        break;
      }
      case 1:
        kind = doc::Circle{{x, y, 0.0}, s * 0.5};
        break;
      case 2: {
        const double u1 = rng.unit(), u2 = rng.unit();
        kind = doc::Arc{{x, y, 0.0}, s * 0.5, u1 * 3.0, u2 * 3.0 + 3.2};
        break;
      }
      case 3: {
        doc::LwPolyline pl;
        pl.vertices.reserve(6);
        for (int i = 0; i < 6; ++i) {
          const double u = rng.unit();
          pl.vertices.push_back({{static_cast<double>(i) * s * 0.3 + x, ((s + s) * u - s) * 0.3 + y},
                                 i == 2 ? 0.4 : 0.0, 0.0, 0.0});
        }
        pl.closed = j % 2 == 0;
        kind = std::move(pl);
        break;
      }
      default: {
        doc::Text t;
        t.value = "T" + std::to_string(j);
        t.insert = {x, y, 0.0};
        t.height = s * 0.2;
        kind = std::move(t);
        break;
      }
    }
    (void)d.add_entity(std::nullopt, doc::Common{}, std::move(kind));
  }
  return {std::move(d), extent};
}

}  // namespace cli
