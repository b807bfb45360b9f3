// The entity store at a million lines: building, lookup by handle, a clone, one edit of the clone
// and a draw-order rebuild from sort handles.
#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

#include "doc/store.hpp"

namespace {
constexpr std::uint64_t kCount = 1'000'000;

const doc::EntityStore& million() {
  static const doc::EntityStore s = [] {
    doc::EntityStore st;
    for (std::uint64_t i = 0; i < kCount; ++i) {
      double x = static_cast<double>(i);
      st.insert(doc::Entity{doc::Handle{i + 1}, doc::Common{}, doc::Line{{x, 0, 0}, {x, 1, 0}}});
    }
    return st;
  }();
  return s;
}

void BM_Build(benchmark::State& state) {
  for (auto _ : state) {
    doc::EntityStore st;
    for (std::uint64_t i = 0; i < kCount; ++i) {
      st.insert(doc::Entity{doc::Handle{i + 1}, doc::Common{}, doc::Line{}});
    }
    benchmark::DoNotOptimize(st.count());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCount));
}
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond)->Iterations(3);

// Insertion alone: the entities are made before the clock starts, so only the store's own work
// (index probe and growth, chunk appends) is timed.
void BM_InsertMade(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<doc::EntityPtr> made;
    made.reserve(kCount);
    for (std::uint64_t i = 0; i < kCount; ++i) {
      made.push_back(doc::make_entity(doc::Entity{doc::Handle{i + 1}, doc::Common{}, doc::Line{}}));
    }
    doc::EntityStore st;
    state.ResumeTiming();
    for (auto& e : made) st.insert(std::move(e));
    benchmark::DoNotOptimize(st.count());
    state.PauseTiming();
    st = doc::EntityStore{};
    made.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCount));
}
BENCHMARK(BM_InsertMade)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Lookup(benchmark::State& state) {
  const auto& s = million();
  std::uint64_t h = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.get(doc::Handle{h}));
    h = (h * 7919) % kCount + 1;
  }
}
BENCHMARK(BM_Lookup);

void BM_Clone(benchmark::State& state) {
  const auto& s = million();
  for (auto _ : state) {
    doc::EntityStore c = s;
    benchmark::DoNotOptimize(c.count());
  }
}
BENCHMARK(BM_Clone)->Unit(benchmark::kMicrosecond);

void BM_CloneAndEdit(benchmark::State& state) {
  const auto& s = million();
  for (auto _ : state) {
    doc::EntityStore c = s;
    c.get_mut(doc::Handle{kCount / 2})->common.layer = "Edited";
    benchmark::DoNotOptimize(c.count());
  }
}
BENCHMARK(BM_CloneAndEdit)->Unit(benchmark::kMicrosecond);

// Every entity gets a sort handle; the keys are a scrambled permutation of the handles, so the
// new order shares nothing with the old one.
void BM_ApplySortHandles(benchmark::State& state) {
  const auto& s = million();
  std::unordered_map<doc::Handle, doc::Handle> sort_handles;
  sort_handles.reserve(kCount);
  for (std::uint64_t i = 0; i < kCount; ++i) {
    sort_handles.emplace(doc::Handle{i + 1}, doc::Handle{(i * 7919) % kCount + 1});
  }
  for (auto _ : state) {
    doc::EntityStore c = s;
    c.apply_sort_handles(sort_handles);
    benchmark::DoNotOptimize(c.count());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCount));
}
BENCHMARK(BM_ApplySortHandles)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace
