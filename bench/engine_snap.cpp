// Picking, selection and object snap in a space of 1,000,000 entities: each query must touch the
// spatial index, not every entity. Also times building the index from nothing and after one edit.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/pick.hpp"
#include "engine/select.hpp"
#include "engine/session.hpp"
#include "engine/snap/cursor.hpp"
#include "engine/snap/snap.hpp"
#include "engine/spatial.hpp"

namespace {

// A 1000 x 1000 grid of cells of 10 units, each with one line, circle, arc or point.
const doc::Drawing& big_drawing() {
  static const doc::Drawing d = [] {
    doc::Drawing out = doc::Drawing::new_();
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(0.5, 4.5);
    for (int i = 0; i < 1000; ++i)
      for (int j = 0; j < 1000; ++j) {
        const double x = i * 10.0 + jitter(rng), y = j * 10.0 + jitter(rng);
        doc::EntityKind k;
        switch ((i + j) % 4) {
          case 0: k = doc::Line{{x, y, 0}, {x + 4, y + 3, 0}}; break;
          case 1: k = doc::Circle{{x, y, 0}, 2.0}; break;
          case 2: k = doc::Arc{{x, y, 0}, 2.0, 0.3, 2.5}; break;
          default: k = doc::Point{{x, y, 0}};
        }
        (void)out.add_entity(std::nullopt, {}, std::move(k));
      }
    return out;
  }();
  return d;
}

std::vector<geom::Vec2> query_points() {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> pos(0, 10000);
  std::vector<geom::Vec2> pts(1024);
  for (auto& p : pts) p = {pos(rng), pos(rng)};
  return pts;
}

void BM_IndexBuild(benchmark::State& state) {
  const doc::Drawing& d = big_drawing();
  for (auto _ : state) {
    engine::SpatialIndex::clear_cache();
    benchmark::DoNotOptimize(engine::SpatialIndex::for_space(d, std::nullopt));
  }
}
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// One entity edited: its chunk's boxes are recomputed and the previous tree patched.
void BM_IndexAfterEdit(benchmark::State& state) {
  doc::Drawing d = big_drawing();
  const doc::Handle h = (*std::next(d.model.begin(), 500'000))->handle;
  engine::SpatialIndex::clear_cache();
  (void)engine::SpatialIndex::for_space(d, std::nullopt);
  double dx = 0;
  for (auto _ : state) {
    dx += 1;
    (void)d.modify_entity(h, [&](doc::Entity& e) { e.kind = doc::Point{{dx, 0, 0}}; });
    benchmark::DoNotOptimize(engine::SpatialIndex::for_space(d, std::nullopt));
  }
}
BENCHMARK(BM_IndexAfterEdit)->Unit(benchmark::kMillisecond);

void BM_PickEntityAt(benchmark::State& state) {
  const doc::Drawing& d = big_drawing();
  (void)engine::SpatialIndex::for_space(d, std::nullopt);
  const auto pts = query_points();
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    const geom::Vec2 p = pts[i++ & 1023];
    found += engine::pick_entity_at(d, std::nullopt, {}, p.x, p.y, 0.5).found;
  }
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_PickEntityAt)->Unit(benchmark::kMicrosecond);

void BM_CrossingWindow(benchmark::State& state) {
  const doc::Drawing& d = big_drawing();
  (void)engine::SpatialIndex::for_space(d, std::nullopt);
  const auto pts = query_points();
  std::size_t i = 0, n = 0;
  for (auto _ : state) {
    const geom::Vec2 p = pts[i++ & 1023];
    n += engine::select::by_window(d, std::nullopt, {}, {{p.x, p.y}, {p.x + 20, p.y + 20}}, true).size();
  }
  state.counters["selected"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CrossingWindow)->Unit(benchmark::kMicrosecond);

// The running snaps of a new drawing plus intersection, perpendicular, tangent and nearest.
void BM_ObjectSnap(benchmark::State& state) {
  const doc::Drawing& d = big_drawing();
  const auto pts = query_points();
  std::size_t i = 0, found = 0;
  const std::uint32_t modes = 4133 | engine::SnapKind::Perpendicular | engine::SnapKind::Tangent |
                              engine::SnapKind::Nearest | engine::SnapKind::Quadrant;
  for (auto _ : state) {
    const geom::Vec2 p = pts[i++ & 1023];
    // The caller obtains the index once per query, as the cursor pipeline does.
    const auto index = engine::SpatialIndex::for_space(d, std::nullopt);
    const auto hit = engine::find_snap_candidates(d, std::nullopt, index.get(), p.x, p.y, 1.0, modes,
                                                  geom::Vec2{p.x + 3, p.y + 1}, false, {}, std::nullopt);
    found += hit && hit->found();
  }
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_ObjectSnap)->Unit(benchmark::kMicrosecond);

// One frame of the cursor pipeline: object snap, tracking acquisition and tracking lines.
void BM_CursorSnap(benchmark::State& state) {
  engine::Session session;
  session.add_document("Big", big_drawing());
  const auto pts = query_points();
  engine::CursorSnapInput in;
  in.aperture = 1.0;
  in.tracking_tolerance = 0.6;
  in.base_point = geom::Vec2{5000, 5000};
  std::size_t i = 0;
  for (auto _ : state) {
    const geom::Vec2 p = pts[i++ & 1023];
    in.time += 0.05;
    benchmark::DoNotOptimize(engine::snap_cursor(session, p.x, p.y, in));
  }
}
BENCHMARK(BM_CursorSnap)->Unit(benchmark::kMicrosecond);

}  // namespace
