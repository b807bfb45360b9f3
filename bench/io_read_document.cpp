// Reading a whole DXF document: sections, tables, blocks, layouts, kept records, placement and draw
// order, over a generated drawing of lines, arcs, lightweight polylines and texts. Besides MB/s it
// reports the memory the read takes at its peak, in MB and as a multiple of the file's size.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <fstream>
#include <string>

#include "io/dxf_read.hpp"
#include "io_synthetic_dxf.hpp"

namespace {

using bench_dxf::synthetic_dxf;

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 where the system has none.
double status_kb(std::string_view field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
      return std::stod(line.substr(field.size() + 1));
  return 0.0;
}

// Starts a new peak: the heap hands back what earlier rounds freed, then the kernel sets the
// high-water mark back to the present resident size.
void reset_peak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_ReadDocument(benchmark::State& state) {
  const std::string text = synthetic_dxf(static_cast<std::size_t>(state.range(0)) << 20);
  double peak_kb = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    reset_peak();
    const double before = status_kb("VmRSS");
    state.ResumeTiming();
    auto d = io::dxf_read::read_document(text);
    if (!d) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(d);
    state.PauseTiming();
    peak_kb = std::max(peak_kb, status_kb("VmHWM") - before);
    state.ResumeTiming();  // closing the drawing counts, as it always has
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
  state.counters["peak_mb"] = peak_kb / 1024.0;
  state.counters["peak_x_file"] = peak_kb * 1024.0 / static_cast<double>(text.size());
}
// Argument: the drawing size in MB; the small one suits instruction-level profilers.
BENCHMARK(BM_ReadDocument)->Arg(50)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
