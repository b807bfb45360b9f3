// Reading a whole DXF document: sections, tables, blocks, layouts, kept records, placement and draw
// order, over a generated drawing of lines, arcs, lightweight polylines and texts. Besides MB/s it
// reports the memory the read takes at its peak, in MB and as a multiple of the file's size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench_memory.hpp"
#include "io/dxf_read.hpp"
#include "io_synthetic_dxf.hpp"

namespace {

using bench_dxf::synthetic_dxf;

void BM_ReadDocument(benchmark::State& state) {
  const std::string text = synthetic_dxf(static_cast<std::size_t>(state.range(0)) << 20);
  double peak_kb = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    const double before = bench_memory::start_peak();
    state.ResumeTiming();
    auto d = io::dxf_read::read_document(text);
    if (!d) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(d);
    state.PauseTiming();
    peak_kb = std::max(peak_kb, bench_memory::peak_above(before));
    state.ResumeTiming();  // closing the drawing counts, as it always has
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
  state.counters["peak_mb"] = peak_kb / 1024.0;
  state.counters["peak_x_file"] = peak_kb * 1024.0 / static_cast<double>(text.size());
}
// Argument: the drawing size in MB; the small one suits instruction-level profilers.
BENCHMARK(BM_ReadDocument)->Arg(50)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
