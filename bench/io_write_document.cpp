// Writing a whole DXF document: the drawing of the reading benchmark, opened once, written as a tag
// list with its kept records spliced back and encoded as ASCII or binary DXF. Bytes processed are the
// bytes written.
#include <benchmark/benchmark.h>

#include <string>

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
  for (auto _ : state) {
    std::string out = io::dxf_bytes(*drawing, quill_dxf::DwgVersion::AC1015, binary);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
  state.counters["output_mb"] = static_cast<double>(bytes) / (1 << 20);
}

void BM_WriteDocumentAscii(benchmark::State& state) { write(state, false); }
void BM_WriteDocumentBinary(benchmark::State& state) { write(state, true); }

// Argument: the size in MB of the drawing as the reading benchmark generates it.
BENCHMARK(BM_WriteDocumentAscii)->Arg(50)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteDocumentBinary)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
