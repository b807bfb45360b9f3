// Handing out handles in a drawing of a million entities and 200 or 50,000 block definitions: every
// store is asked through its index, so a fresh handle costs one lookup per store (the blocks are
// walked once per handle), and a stale seed walks past the used run once.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "doc/drawing.hpp"

namespace {
constexpr std::uint64_t kCount = 1'000'000;

doc::Drawing& million(std::uint64_t blocks) {
  static std::map<std::uint64_t, doc::Drawing> built;
  if (auto it = built.find(blocks); it != built.end()) return it->second;
  return built[blocks] = [&] {
    doc::Drawing dr = doc::Drawing::new_();
    for (std::uint64_t i = 0; i < kCount; ++i) {
      const double x = static_cast<double>(i);
      dr.model.insert(doc::Entity{doc::Handle{i + 1}, doc::Common{}, doc::Line{{x, 0, 0}, {x, 1, 0}}});
    }
    for (std::uint64_t b = 0; b < blocks; ++b) {
      auto block = std::make_shared<doc::Block>(doc::Block::new_("B" + std::to_string(b)));
      block->entities.insert(doc::Entity{doc::Handle{kCount + 1 + b}, doc::Common{}, doc::Line{}});
      dr.blocks[block->name] = std::move(block);
    }
    dr.handle_seed = kCount + blocks + 1;
    return dr;
  }();
}

void BM_AddEntity(benchmark::State& state) {
  doc::Drawing& d = million(static_cast<std::uint64_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(d.add_entity(std::nullopt, doc::Common{}, doc::Point{}));
}
BENCHMARK(BM_AddEntity)->Arg(200)->Arg(50'000);

// A seed of 1 left behind by a file: the first handle found lies past the million in use.
void BM_NextHandleStaleSeed(benchmark::State& state) {
  doc::Drawing& d = million(static_cast<std::uint64_t>(state.range(0)));
  const std::uint64_t saved = d.handle_seed;
  d.handle_seed = 1;
  for (auto _ : state) benchmark::DoNotOptimize(d.next_handle());
  d.handle_seed = saved;
}
BENCHMARK(BM_NextHandleStaleSeed)->Arg(200)->Arg(50'000)->Unit(benchmark::kMillisecond);

}  // namespace
