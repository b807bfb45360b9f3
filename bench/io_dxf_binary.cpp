// Binary DXF throughput: a generated drawing of about a million tags written and read back.
#include <benchmark/benchmark.h>

#include <string>

#include "quill_dxf/read.hpp"
#include "quill_dxf/write.hpp"

namespace {

const quill_dxf::DxfTags& tags() {
  static const quill_dxf::DxfTags list = [] {
    using quill_dxf::DxfTag;
    quill_dxf::DxfTags t{DxfTag::text(0, "SECTION"), DxfTag::text(2, "ENTITIES")};
    for (int i = 0; t.size() < 1'000'000; ++i) {
      double x = (i % 1000) * 1.25, y = (i / 1000) * 0.75;
      t.insert(t.end(), {DxfTag::text(0, "LINE"), DxfTag::text(5, std::to_string(0x100 + i)),
                         DxfTag::text(100, "AcDbEntity"), DxfTag::text(8, i % 2 ? "WALLS" : "Annotation layer"),
                         DxfTag::integer(62, i % 7), DxfTag::real(10, x), DxfTag::real(20, y), DxfTag::real(30, 0.0),
                         DxfTag::real(11, x + 10.5), DxfTag::real(21, y + 3.25), DxfTag::real(31, 0.0)});
      if (i % 16 == 0) t.push_back(DxfTag::binary(310, std::string(64, 'A')));
    }
    t.insert(t.end(), {DxfTag::text(0, "ENDSEC"), DxfTag::text(0, "EOF")});
    return t;
  }();
  return list;
}

void BM_WriteBinary(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = quill_dxf::write_binary(tags(), quill_dxf::TextMode::utf8());
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteBinary)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadBinary(benchmark::State& state) {
  const std::string bytes = quill_dxf::write_binary(tags(), quill_dxf::TextMode::utf8());
  for (auto _ : state) {
    auto r = quill_dxf::read_tags(bytes, quill_dxf::kDefaultTagLimit);
    if (!r) state.SkipWithError(r.error().message().c_str());
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadBinary)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
