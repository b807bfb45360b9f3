// DXF reading throughput: bytes to tags, and tags to entities, over a generated 50+ MB drawing.
#include <benchmark/benchmark.h>

#include <string>

#include <fmt/format.h>

#include "io/dxf_read_entities.hpp"
#include "io_entity_bench.hpp"
#include "quill_dxf/read.hpp"
#include "quill_dxf/scan.hpp"
#include "quill_dxf/sections.hpp"

namespace {

// A drawing of lines, arcs, lightweight polylines and texts, at least `min_bytes` long.
const std::string& drawing(std::size_t min_bytes = 50u << 20) {
  static const std::string text = [min_bytes] {
    std::string s;
    s.reserve(min_bytes + (1u << 20));
    s += "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
    std::uint64_t h = 0x100;
    for (std::uint64_t i = 0; s.size() < min_bytes; ++i) {
      double x = static_cast<double>(i % 1000) * 1.25, y = static_cast<double>(i / 1000) * 0.75;
      const char* layer = (i % 3 == 0) ? "WALLS" : (i % 3 == 1) ? "DOORS" : "Annotation text layer";
      switch (i % 4) {
        case 0:
          fmt::format_to(std::back_inserter(s),
                         "  0\r\nLINE\r\n  5\r\n{:X}\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\n{}\r\n100\r\nAcDbLine\r\n"
                         " 10\r\n{}\r\n 20\r\n{}\r\n 30\r\n0.0\r\n 11\r\n{}\r\n 21\r\n{}\r\n 31\r\n0.0\r\n",
                         h++, layer, x, y, x + 10.5, y + 3.25);
          break;
        case 1:
          fmt::format_to(std::back_inserter(s),
                         "  0\r\nARC\r\n  5\r\n{:X}\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\n{}\r\n 62\r\n3\r\n"
                         "100\r\nAcDbCircle\r\n 10\r\n{}\r\n 20\r\n{}\r\n 30\r\n0.0\r\n 40\r\n2.5\r\n100\r\nAcDbArc\r\n"
                         " 50\r\n30.0\r\n 51\r\n120.0\r\n",
                         h++, layer, x, y);
          break;
        case 2:
          fmt::format_to(std::back_inserter(s),
                         "  0\r\nLWPOLYLINE\r\n  5\r\n{:X}\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\n{}\r\n"
                         "100\r\nAcDbPolyline\r\n 90\r\n4\r\n 70\r\n1\r\n 43\r\n0.0\r\n",
                         h++, layer);
          for (int k = 0; k < 4; ++k)
            fmt::format_to(std::back_inserter(s), " 10\r\n{}\r\n 20\r\n{}\r\n 42\r\n{}\r\n", x + k, y + (k & 1),
                           k == 1 ? 0.414213562373095 : 0.0);
          break;
        default:
          fmt::format_to(std::back_inserter(s),
                         "  0\r\nTEXT\r\n  5\r\n{:X}\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\n{}\r\n100\r\nAcDbText\r\n"
                         " 10\r\n{}\r\n 20\r\n{}\r\n 30\r\n0.0\r\n 40\r\n0.25\r\n  1\r\nRoom {} - office, north wing\r\n"
                         "100\r\nAcDbText\r\n",
                         h++, layer, x, y, i);
          break;
      }
    }
    s += "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    return s;
  }();
  return text;
}

void BM_ReadTags(benchmark::State& state) {
  const std::string& bytes = drawing();
  for (auto _ : state) {
    auto tags = quill_dxf::read_tags(bytes, quill_dxf::kDefaultTagLimit);
    if (!tags) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(tags);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadTags)->Unit(benchmark::kMillisecond)->UseRealTime();

// The tag scan alone: code parsed, value left as a view into the bytes; no allocation.
void BM_ScanTags(benchmark::State& state) {
  const std::string& bytes = drawing();
  for (auto _ : state) {
    quill_dxf::TagScanner scan(bytes);
    quill_dxf::TagView tag;
    std::uint64_t n = 0, sum = 0;
    while (scan.next(tag) == quill_dxf::TagScanner::Step::Tag) {
      ++n;
      sum += static_cast<std::uint64_t>(tag.code) + tag.value.size();
    }
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ScanTags)->Unit(benchmark::kMillisecond)->UseRealTime();

// The scan with every number parsed, as a converter reading each tag would do it.
void BM_ScanTagsParseNumbers(benchmark::State& state) {
  const std::string& bytes = drawing();
  for (auto _ : state) {
    quill_dxf::TagScanner scan(bytes);
    quill_dxf::TagView tag;
    double sum = 0.0;
    std::uint64_t texts = 0;
    while (scan.next(tag) == quill_dxf::TagScanner::Step::Tag) {
      if (tag.kind() == quill_dxf::ValueKind::Real) sum += quill_dxf::real_from_line(tag.value);
      else texts += tag.value.size();
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(texts);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ScanTagsParseNumbers)->Unit(benchmark::kMillisecond)->UseRealTime();

template <auto read>
void convert_entities(benchmark::State& state) {
  bench_dxf::convert_entities<read>(state, drawing());
}

void BM_ConvertEntities(benchmark::State& state) { convert_entities<io::dxf_read::read_entities>(state); }
BENCHMARK(BM_ConvertEntities)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same conversion as the document reader runs it: each entity straight into its heap object.
void BM_ConvertEntityPtrs(benchmark::State& state) { convert_entities<io::dxf_read::read_entity_ptrs>(state); }
BENCHMARK(BM_ConvertEntityPtrs)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
