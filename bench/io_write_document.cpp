// Writing a whole DXF document: the drawing of the reading benchmark, opened once, written as a tag
// list with its kept records spliced back and encoded as ASCII or binary DXF. Bytes processed are the
// bytes written; the peak is the memory the save takes above what the open drawing holds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench_memory.hpp"

#include "io/dxf_read.hpp"
#include "io/dxf_save.hpp"
#include "io_synthetic_dxf.hpp"

namespace {

void write(benchmark::State& state, bool binary) {
  const std::string text = bench_dxf::synthetic_dxf(static_cast<std::size_t>(state.range(0)) << 20);
  auto drawing = io::dxf_read::read_document(text);
  if (!drawing) {
    state.SkipWithError("read failed");
    return;
  }
  std::size_t bytes = 0;
  double peak_kb = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    const double before = bench_memory::start_peak();
    state.ResumeTiming();
    std::string out = io::dxf_bytes(*drawing, quill_dxf::DwgVersion::AC1015, binary);
    state.PauseTiming();
    peak_kb = std::max(peak_kb, bench_memory::peak_above(before));
    state.ResumeTiming();
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
  state.counters["output_mb"] = static_cast<double>(bytes) / (1 << 20);
  state.counters["peak_mb"] = peak_kb / 1024.0;
  state.counters["peak_x_output"] = bytes ? peak_kb * 1024.0 / static_cast<double>(bytes) : 0.0;
}

void BM_WriteDocumentAscii(benchmark::State& state) { write(state, false); }
void BM_WriteDocumentBinary(benchmark::State& state) { write(state, true); }

// Argument: the size in MB of the drawing as the reading benchmark generates it.
BENCHMARK(BM_WriteDocumentAscii)->Arg(50)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteDocumentBinary)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
