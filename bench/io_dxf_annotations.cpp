// Reading and writing multileaders and tables over a generated drawing of about 10 MB: text and block
// Text multileaders with two leader lines, and 4 x 3 tables with a merged title row on their graphics block.
#include <benchmark/benchmark.h>

#include <iterator>
#include <string>

#include <fmt/format.h>

#include "io/dxf_read.hpp"
#include "io/dxf_read_entities.hpp"
#include "io/dxf_save.hpp"
#include "io_entity_bench.hpp"

namespace {

void record(std::string& s, std::uint64_t i, std::uint64_t& h) {
  auto out = std::back_inserter(s);
  double x = static_cast<double>(i % 500) * 3.0, y = static_cast<double>(i / 500) * 3.0;
  if (i % 3 == 2) {
    fmt::format_to(out,
                   "  0\r\nACAD_TABLE\r\n  5\r\n{:X}\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n"
                   "100\r\nAcDbBlockReference\r\n  2\r\n*T1\r\n 10\r\n{}\r\n 20\r\n{}\r\n 30\r\n0.0\r\n100\r\nAcDbTable\r\n"
                   " 91\r\n4\r\n 92\r\n3\r\n141\r\n0.5\r\n141\r\n0.3\r\n141\r\n0.3\r\n141\r\n0.3\r\n"
                   "142\r\n2.0\r\n142\r\n1.5\r\n142\r\n1.5\r\n"
                   "171\r\n1\r\n173\r\n1\r\n175\r\n3\r\n176\r\n1\r\n140\r\n0.25\r\n  1\r\nParts {}\r\n",
                   h++, x, y, i);
    for (int k = 1; k < 12; ++k) fmt::format_to(out, "171\r\n1\r\n175\r\n1\r\n176\r\n1\r\n  1\r\nc{}\r\n", k);
    return;
  }
  fmt::format_to(out,
                 "  0\r\nMULTILEADER\r\n  5\r\n{:X}\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbMLeader\r\n"
                 "300\r\nCONTEXT_DATA{{\r\n 10\r\n{}\r\n 20\r\n{}\r\n 30\r\n0.0\r\n 41\r\n0.25\r\n140\r\n0.18\r\n"
                 "290\r\n1\r\n304\r\nNote {}\r\n 12\r\n{}\r\n 22\r\n{}\r\n 32\r\n0.0\r\n 13\r\n1.0\r\n 23\r\n0.0\r\n"
                 " 33\r\n0.0\r\n 43\r\n4.0\r\n171\r\n1\r\n174\r\n1\r\n175\r\n1\r\n296\r\n0\r\n302\r\nLEADER{{\r\n 10\r\n{}\r\n 20\r\n{}\r\n 30\r\n0.0\r\n 40\r\n0.36\r\n"
                 "304\r\nLEADER_LINE{{\r\n 10\r\n{}\r\n 20\r\n{}\r\n 30\r\n0.0\r\n305\r\n}}\r\n"
                 "304\r\nLEADER_LINE{{\r\n 10\r\n{}\r\n 20\r\n{}\r\n 30\r\n0.0\r\n 10\r\n{}\r\n 20\r\n{}\r\n 30\r\n0.0\r\n"
                 "305\r\n}}\r\n303\r\n}}\r\n301\r\n}}\r\n170\r\n1\r\n291\r\n1\r\n 41\r\n0.36\r\n 42\r\n0.18\r\n"
                 "172\r\n2\r\n",
                 h++, x, y, i, x + 0.5, y + 0.2, x, y, x - 2.0, y - 1.0, x - 2.0, y + 1.0, x - 1.0, y + 0.5);
}

// The tables' graphics block, so that saving writes them.
constexpr std::string_view kTableBlock =
    "  0\r\nSECTION\r\n  2\r\nBLOCKS\r\n  0\r\nBLOCK\r\n  5\r\n20\r\n  8\r\n0\r\n  2\r\n*T1\r\n 70\r\n1\r\n"
    " 10\r\n0.0\r\n 20\r\n0.0\r\n 30\r\n0.0\r\n  3\r\n*T1\r\n  0\r\nENDBLK\r\n  5\r\n21\r\n  8\r\n0\r\n"
    "  0\r\nENDSEC\r\n";

const std::string& drawing() {
  static const std::string text = bench_dxf::generated_drawing(record, kTableBlock);
  return text;
}

void BM_ConvertAnnotations(benchmark::State& state) {
  bench_dxf::convert_entities<io::dxf_read::read_entity_ptrs>(state, drawing());
}
BENCHMARK(BM_ConvertAnnotations)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteAnnotations(benchmark::State& state) { bench_dxf::write_drawing(state, drawing()); }
BENCHMARK(BM_WriteAnnotations)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
