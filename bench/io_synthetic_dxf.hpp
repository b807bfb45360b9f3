#pragma once
// The generated drawing of the DXF document benchmarks: lines, arcs, lightweight polylines and texts
// in model space and in block definitions, with a layer table and a draw-order table.
#include <iterator>
#include <string>

#include <fmt/format.h>

namespace bench_dxf {

constexpr int kLayers = 12;
constexpr int kBlocks = 40;

// One entity of the generated mix; `owner` is the handle of the block record it belongs to.
inline void entity(std::string& s, std::uint64_t i, std::uint64_t handle, std::string_view owner) {
  auto out = std::back_inserter(s);
  double x = static_cast<double>(i % 1000) * 1.25, y = static_cast<double>(i / 1000) * 0.75;
  std::uint64_t layer = i % kLayers;
  switch (i % 4) {
    case 0:
      fmt::format_to(out,
                     "  0\r\nLINE\r\n  5\r\n{:X}\r\n330\r\n{}\r\n100\r\nAcDbEntity\r\n  8\r\nLayer {}\r\n100\r\nAcDbLine\r\n"
                     " 10\r\n{}\r\n 20\r\n{}\r\n 30\r\n0.0\r\n 11\r\n{}\r\n 21\r\n{}\r\n 31\r\n0.0\r\n",
                     handle, owner, layer, x, y, x + 10.5, y + 3.25);
      break;
    case 1:
      fmt::format_to(out,
                     "  0\r\nARC\r\n  5\r\n{:X}\r\n330\r\n{}\r\n100\r\nAcDbEntity\r\n  8\r\nLayer {}\r\n 62\r\n3\r\n"
                     "100\r\nAcDbCircle\r\n 10\r\n{}\r\n 20\r\n{}\r\n 30\r\n0.0\r\n 40\r\n2.5\r\n100\r\nAcDbArc\r\n"
                     " 50\r\n30.0\r\n 51\r\n120.0\r\n",
                     handle, owner, layer, x, y);
      break;
    case 2:
      fmt::format_to(out,
                     "  0\r\nLWPOLYLINE\r\n  5\r\n{:X}\r\n330\r\n{}\r\n100\r\nAcDbEntity\r\n  8\r\nLayer {}\r\n"
                     "100\r\nAcDbPolyline\r\n 90\r\n4\r\n 70\r\n1\r\n 43\r\n0.0\r\n",
                     handle, owner, layer);
      for (int k = 0; k < 4; ++k)
        fmt::format_to(out, " 10\r\n{}\r\n 20\r\n{}\r\n 42\r\n{}\r\n", x + k, y + (k & 1),
                       k == 1 ? 0.414213562373095 : 0.0);
      break;
    default:
      fmt::format_to(out,
                     "  0\r\nTEXT\r\n  5\r\n{:X}\r\n330\r\n{}\r\n100\r\nAcDbEntity\r\n  8\r\nLayer {}\r\n100\r\nAcDbText\r\n"
                     " 10\r\n{}\r\n 20\r\n{}\r\n 30\r\n0.0\r\n 40\r\n0.25\r\n  1\r\nRoom {} - office, north wing\r\n"
                     "100\r\nAcDbText\r\n",
                     handle, owner, layer, x, y, i);
      break;
  }
}

// A complete drawing at least `min_bytes` long: header, layer and block-record tables, block
// definitions, model-space entities and a draw-order table.
inline std::string synthetic_dxf(std::size_t min_bytes) {
  std::string s;
  s.reserve(min_bytes + (1u << 20));
  auto out = std::back_inserter(s);
  s += "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n  9\r\n$HANDSEED\r\n  5\r\n100\r\n"
       "  0\r\nENDSEC\r\n";
  s += "  0\r\nSECTION\r\n  2\r\nTABLES\r\n  0\r\nTABLE\r\n  2\r\nLAYER\r\n  5\r\n2\r\n 70\r\n12\r\n";
  for (int i = 0; i < kLayers; ++i)
    fmt::format_to(out, "  0\r\nLAYER\r\n  5\r\n{:X}\r\n330\r\n2\r\n100\r\nAcDbSymbolTableRecord\r\n100\r\n"
                        "AcDbLayerTableRecord\r\n  2\r\nLayer {}\r\n 70\r\n0\r\n 62\r\n{}\r\n  6\r\nCONTINUOUS\r\n",
                   0x20 + i, i, 1 + i % 255);
  s += "  0\r\nENDTAB\r\n  0\r\nTABLE\r\n  2\r\nBLOCK_RECORD\r\n  5\r\n1\r\n";
  s += "  0\r\nBLOCK_RECORD\r\n  5\r\n1F\r\n330\r\n1\r\n100\r\nAcDbSymbolTableRecord\r\n100\r\nAcDbBlockTableRecord\r\n"
       "  2\r\n*Model_Space\r\n";
  for (int b = 0; b < kBlocks; ++b)
    fmt::format_to(out, "  0\r\nBLOCK_RECORD\r\n  5\r\n{:X}\r\n330\r\n1\r\n100\r\nAcDbSymbolTableRecord\r\n100\r\n"
                        "AcDbBlockTableRecord\r\n  2\r\nB{}\r\n",
                   0x40 + b, b);
  s += "  0\r\nENDTAB\r\n  0\r\nENDSEC\r\n";
  s += "  0\r\nSECTION\r\n  2\r\nBLOCKS\r\n";
  std::uint64_t handle = 0x1000;
  for (int b = 0; b < kBlocks; ++b) {
    std::string owner = fmt::format("{:X}", 0x40 + b);
    fmt::format_to(out, "  0\r\nBLOCK\r\n  5\r\n{:X}\r\n330\r\n{}\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\n"
                        "AcDbBlockBegin\r\n  2\r\nB{}\r\n 70\r\n0\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n 30\r\n0.0\r\n  3\r\nB{}\r\n",
                   handle++, owner, b, b);
    for (std::uint64_t k = 0; k < 20; ++k) entity(s, k, handle++, owner);
    fmt::format_to(out, "  0\r\nENDBLK\r\n  5\r\n{:X}\r\n330\r\n{}\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\n"
                        "AcDbBlockEnd\r\n",
                   handle++, owner);
  }
  s += "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
  std::uint64_t first = handle;
  // Room for the draw-order table written after the entities.
  std::size_t body = min_bytes - min_bytes / 50;
  for (std::uint64_t i = 0; s.size() < body; ++i) entity(s, i, handle++, "1F");
  s += "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nOBJECTS\r\n";
  s += "  0\r\nDICTIONARY\r\n  5\r\nC\r\n330\r\n0\r\n100\r\nAcDbDictionary\r\n";
  s += "  0\r\nSORTENTSTABLE\r\n  5\r\nD\r\n330\r\n1F\r\n100\r\nAcDbSortentsTable\r\n330\r\n1F\r\n";
  for (std::uint64_t h = first; h < handle && s.size() < min_bytes; h += 7)
    fmt::format_to(out, "331\r\n{:X}\r\n  5\r\n{:X}\r\n", h, 0x900000 - (h - first));
  s += "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
  return s;
}

}  // namespace bench_dxf
