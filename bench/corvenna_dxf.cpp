// The drawing-file library's DXF reader and writer on a corpus drawing (the corpus folder comes from
// VELLMORE_CORPUS_DIR, else the shared corpus beside the checkout).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "corvenna/io/dxf/dxf_reader.hpp"
#include "corvenna/io/dxf/dxf_writer.hpp"

namespace {

const std::string& corpus_file(const char* name) {
  static std::string bytes;
  if (!bytes.empty()) return bytes;
  const char* env = std::getenv("VELLMORE_CORPUS_DIR");
  std::filesystem::path dir =
      env ? std::filesystem::path(env) : std::filesystem::path(__FILE__).parent_path() / "../../shared/corpus";
  std::ifstream in(dir / "dxf" / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  bytes = ss.str();
  return bytes;
}

void BM_CorvennaReadDxf(benchmark::State& state) {
  const std::string& bytes = corpus_file("example_2000.dxf");
  if (bytes.empty()) return state.SkipWithError("corpus file missing");
  for (auto _ : state) {
    auto doc = corvenna::dxf_reader::read_document(bytes);
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_CorvennaReadDxf)->Unit(benchmark::kMillisecond);

void BM_CorvennaWriteDxf(benchmark::State& state) {
  const std::string& bytes = corpus_file("example_2000.dxf");
  if (bytes.empty()) return state.SkipWithError("corpus file missing");
  auto doc = corvenna::dxf_reader::read_document(bytes);
  if (!doc) return state.SkipWithError("corpus file does not read");
  std::size_t written = 0;
  for (auto _ : state) {
    auto out = corvenna::dxf_writer::write_document(*doc);
    written = out ? out->size() : 0;
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * written));
}
BENCHMARK(BM_CorvennaWriteDxf)->Unit(benchmark::kMillisecond);

// A large corpus drawing whose kinds all have R12 records.
constexpr const char* kR12BenchFile = "example_r12.dxf";

void BM_CorvennaWriteR12Dxf(benchmark::State& state) {
  const std::string& bytes = corpus_file(kR12BenchFile);
  if (bytes.empty()) return state.SkipWithError("corpus file missing");
  auto doc = corvenna::dxf_reader::read_document(bytes);
  if (!doc) return state.SkipWithError("corpus file does not read");
  std::size_t written = 0;
  for (auto _ : state) {
    auto out = corvenna::dxf_writer::write_document(*doc, {corvenna::CadVersion::AC1009, false});
    if (!out) return state.SkipWithError(out.error().display().c_str());
    written = out->size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * written));
}
BENCHMARK(BM_CorvennaWriteR12Dxf)->Unit(benchmark::kMillisecond);

}  // namespace
