// What one undo step keeps alive: a drawing of a million lines, ten of them moved, the drawing from
// before the move held as the undo step. The counter `undo_bytes` is the memory the step keeps on top
// of the drawing after the move, measured by counting every allocation.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "doc/cow.hpp"
#include "engine/document.hpp"

namespace {
std::atomic<std::int64_t> g_live{0};
}  // namespace

void* operator new(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  g_live += static_cast<std::int64_t>(malloc_usable_size(p));
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  g_live -= static_cast<std::int64_t>(malloc_usable_size(p));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

constexpr std::uint64_t kCount = 1'000'000;

engine::OpenDocument& million_lines() {
  static engine::OpenDocument d = [] {
    doc::Drawing drawing = doc::Drawing::new_();
    for (std::uint64_t i = 0; i < kCount; ++i) {
      const double x = static_cast<double>(i);
      drawing.model.insert(doc::Entity{doc::Handle{0x1000 + i}, doc::Common{}, doc::Line{{x, 0, 0}, {x, 1, 0}}});
    }
    drawing.handle_seed = 0x1000 + kCount;
    return engine::OpenDocument::make(std::move(drawing), "Million", std::nullopt);
  }();
  return d;
}

// Moves ten lines `stride` handles apart and records the step the way every command does.
void move_ten(engine::OpenDocument& d, std::uint64_t stride) {
  const engine::DrawingPtr before = d.drawing;
  doc::Drawing& now = doc::make_mut(d.drawing);
  for (std::uint64_t i = 0; i < 10; ++i)
    (void)now.modify_entity(doc::Handle{0x1000 + 500'000 + i * stride}, [](doc::Entity& e) {
      if (auto* l = std::get_if<doc::Line>(&e.kind)) {
        l->a.x += 5;
        l->b.x += 5;
      }
    });
  d.push_undo(engine::UndoStep{"Move", {}, before});
}

void BM_UndoStepOfTenMovedLines(benchmark::State& state) {
  engine::OpenDocument& d = million_lines();
  const auto stride = static_cast<std::uint64_t>(state.range(0));
  std::int64_t kept = 0;
  for (auto _ : state) {
    d.undo.clear();
    const std::int64_t start = g_live.load();
    move_ten(d, stride);
    kept = g_live.load() - start;
  }
  state.counters["undo_bytes"] = static_cast<double>(kept);
}
// Stride 1: ten neighbours in draw order; 50,000: ten lines spread over the drawing.
BENCHMARK(BM_UndoStepOfTenMovedLines)->Arg(1)->Arg(50'000)->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace
