// Reading and writing the record kinds beyond curves and texts: hatches with polyline and edge
// boundaries, polyline sequences, block references with attributes, splines, dimensions, images and
// multilines, over a generated drawing of about 10 MB.
#include <benchmark/benchmark.h>

#include <iterator>
#include <string>

#include <fmt/format.h>

#include "io/dxf_read.hpp"
#include "io/dxf_read_entities.hpp"
#include "io/dxf_save.hpp"
#include "io_entity_bench.hpp"
#include "quill_dxf/read.hpp"
#include "quill_dxf/sections.hpp"

namespace {

void record(std::string& s, std::uint64_t i, std::uint64_t& h) {
  auto out = std::back_inserter(s);
  double x = static_cast<double>(i % 500) * 3.0, y = static_cast<double>(i / 500) * 3.0;
  switch (i % 7) {
    case 0:
      fmt::format_to(out,
                     "  0\r\nHATCH\r\n  5\r\n{0:X}\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbHatch\r\n"
                     " 10\r\n0.0\r\n 20\r\n0.0\r\n 30\r\n0.0\r\n  2\r\nANSI31\r\n 70\r\n0\r\n 71\r\n0\r\n 91\r\n2\r\n"
                     " 92\r\n3\r\n 72\r\n1\r\n 73\r\n1\r\n 93\r\n4\r\n 10\r\n{1}\r\n 20\r\n{2}\r\n 42\r\n0.0\r\n"
                     " 10\r\n{3}\r\n 20\r\n{2}\r\n 42\r\n0.5\r\n 10\r\n{3}\r\n 20\r\n{4}\r\n 42\r\n0.0\r\n"
                     " 10\r\n{1}\r\n 20\r\n{4}\r\n 42\r\n0.0\r\n 97\r\n0\r\n"
                     " 92\r\n0\r\n 93\r\n2\r\n 72\r\n2\r\n 10\r\n{5}\r\n 20\r\n{6}\r\n 40\r\n0.5\r\n 50\r\n0.0\r\n"
                     " 51\r\n180.0\r\n 73\r\n1\r\n 72\r\n3\r\n 10\r\n{5}\r\n 20\r\n{6}\r\n 11\r\n0.5\r\n 21\r\n0.0\r\n"
                     " 40\r\n0.5\r\n 50\r\n180.0\r\n 51\r\n360.0\r\n 73\r\n1\r\n 97\r\n0\r\n"
                     " 75\r\n0\r\n 76\r\n1\r\n 52\r\n0.0\r\n 41\r\n1.0\r\n 77\r\n0\r\n 78\r\n1\r\n 53\r\n45.0\r\n"
                     " 43\r\n0.0\r\n 44\r\n0.0\r\n 45\r\n-0.0883883476\r\n 46\r\n0.0883883476\r\n 79\r\n0\r\n 98\r\n0\r\n",
                     h++, x, y, x + 2.0, y + 2.0, x + 1.0, y + 1.0);
      break;
    case 1:
      fmt::format_to(out,
                     "  0\r\nPOLYLINE\r\n  5\r\n{:X}\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDb2dPolyline\r\n"
                     " 66\r\n1\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n 30\r\n0.0\r\n 70\r\n1\r\n",
                     h++);
      for (int k = 0; k < 8; ++k)
        fmt::format_to(out,
                       "  0\r\nVERTEX\r\n  5\r\n{:X}\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbVertex\r\n"
                       "100\r\nAcDb2dVertex\r\n 10\r\n{}\r\n 20\r\n{}\r\n 30\r\n0.0\r\n 42\r\n{}\r\n",
                       h++, x + k * 0.25, y + (k & 1), k == 3 ? 0.25 : 0.0);
      fmt::format_to(out, "  0\r\nSEQEND\r\n  5\r\n{:X}\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n", h++);
      break;
    case 2:
      fmt::format_to(out,
                     "  0\r\nINSERT\r\n  5\r\n{:X}\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbBlockReference\r\n"
                     " 66\r\n1\r\n  2\r\nDOOR\r\n 10\r\n{}\r\n 20\r\n{}\r\n 30\r\n0.0\r\n 50\r\n90.0\r\n",
                     h++, x, y);
      for (const char* tag : {"WIDTH", "NUMBER"})
        fmt::format_to(out,
                       "  0\r\nATTRIB\r\n  5\r\n{:X}\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbText\r\n"
                       " 10\r\n{}\r\n 20\r\n{}\r\n 30\r\n0.0\r\n 40\r\n0.25\r\n  1\r\nD-{}\r\n100\r\nAcDbAttribute\r\n"
                       "  2\r\n{}\r\n 70\r\n0\r\n",
                       h++, x, y, i, tag);
      fmt::format_to(out, "  0\r\nSEQEND\r\n  5\r\n{:X}\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n", h++);
      break;
    case 4:
      fmt::format_to(out,
                     "  0\r\nDIMENSION\r\n  5\r\n{:X}\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n"
                     "100\r\nAcDbDimension\r\n 10\r\n{}\r\n 20\r\n{}\r\n 30\r\n0.0\r\n 11\r\n{}\r\n 21\r\n{}\r\n"
                     " 31\r\n0.0\r\n 70\r\n32\r\n 42\r\n2.0\r\n  3\r\nStandard\r\n100\r\nAcDbAlignedDimension\r\n"
                     " 13\r\n{}\r\n 23\r\n{}\r\n 33\r\n0.0\r\n 14\r\n{}\r\n 24\r\n{}\r\n 34\r\n0.0\r\n 50\r\n0.0\r\n"
                     "100\r\nAcDbRotatedDimension\r\n1001\r\nACAD\r\n1000\r\nDSTYLE\r\n1002\r\n{{\r\n1070\r\n40\r\n"
                     "1040\r\n2.0\r\n1002\r\n}}\r\n",
                     h++, x + 2.0, y + 1.0, x + 1.0, y + 1.2, x, y, x + 2.0, y);
      break;
    case 5:
      fmt::format_to(out,
                     "  0\r\nIMAGE\r\n  5\r\n{:X}\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n"
                     "100\r\nAcDbRasterImage\r\n 90\r\n0\r\n 10\r\n{}\r\n 20\r\n{}\r\n 30\r\n0.0\r\n"
                     " 11\r\n0.01\r\n 21\r\n0.0\r\n 31\r\n0.0\r\n 12\r\n0.0\r\n 22\r\n0.01\r\n 32\r\n0.0\r\n"
                     " 13\r\n200.0\r\n 23\r\n100.0\r\n340\r\nD0\r\n 70\r\n7\r\n280\r\n0\r\n 71\r\n1\r\n 91\r\n2\r\n"
                     " 14\r\n-0.5\r\n 24\r\n-0.5\r\n 14\r\n199.5\r\n 24\r\n99.5\r\n",
                     h++, x, y);
      break;
    case 6:
      fmt::format_to(out,
                     "  0\r\nMLINE\r\n  5\r\n{:X}\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbMline\r\n"
                     "  2\r\nSTANDARD\r\n 40\r\n1.0\r\n 70\r\n1\r\n 71\r\n1\r\n 72\r\n3\r\n 73\r\n2\r\n",
                     h++);
      for (int k = 0; k < 3; ++k)
        fmt::format_to(out,
                       " 11\r\n{}\r\n 21\r\n{}\r\n 31\r\n0.0\r\n 12\r\n1.0\r\n 22\r\n0.0\r\n 32\r\n0.0\r\n"
                       " 13\r\n0.0\r\n 23\r\n1.0\r\n 33\r\n0.0\r\n 74\r\n2\r\n 41\r\n0.5\r\n 41\r\n0.0\r\n 75\r\n0\r\n"
                       " 74\r\n4\r\n 41\r\n-0.5\r\n 41\r\n0.0\r\n 41\r\n0.25\r\n 41\r\n0.5\r\n 75\r\n0\r\n",
                       x + k, y);
      break;
    default:
      fmt::format_to(out,
                     "  0\r\nSPLINE\r\n  5\r\n{:X}\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbSpline\r\n"
                     " 70\r\n8\r\n 71\r\n3\r\n 72\r\n8\r\n 73\r\n4\r\n 74\r\n0\r\n"
                     " 40\r\n0.0\r\n 40\r\n0.0\r\n 40\r\n0.0\r\n 40\r\n0.0\r\n 40\r\n1.0\r\n 40\r\n1.0\r\n 40\r\n1.0\r\n 40\r\n1.0\r\n",
                     h++);
      for (int k = 0; k < 4; ++k)
        fmt::format_to(out, " 10\r\n{}\r\n 20\r\n{}\r\n 30\r\n0.0\r\n", x + k, y + (k % 2) * 1.5);
      break;
  }
}

const std::string& drawing() {
  static const std::string text = bench_dxf::generated_drawing(record);
  return text;
}

void BM_ConvertKinds(benchmark::State& state) {
  bench_dxf::convert_entities<io::dxf_read::read_entity_ptrs>(state, drawing());
}
BENCHMARK(BM_ConvertKinds)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteKinds(benchmark::State& state) { bench_dxf::write_drawing(state, drawing()); }
BENCHMARK(BM_WriteKinds)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
