// Reading a whole DXF document: sections, tables, blocks, layouts, kept records, placement and draw
// order, over a generated drawing of lines, arcs, lightweight polylines and texts.
#include <benchmark/benchmark.h>

#include <string>

#include "io/dxf_read.hpp"
#include "io_synthetic_dxf.hpp"

namespace {

using bench_dxf::synthetic_dxf;

void BM_ReadDocument(benchmark::State& state) {
  const std::string text = synthetic_dxf(static_cast<std::size_t>(state.range(0)) << 20);
  for (auto _ : state) {
    auto d = io::dxf_read::read_document(text);
    if (!d) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
// Argument: the drawing size in MB; the small one suits instruction-level profilers.
BENCHMARK(BM_ReadDocument)->Arg(50)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
