// Reading a whole DXF document: sections, tables, blocks, layouts, placement and draw order.
#include <benchmark/benchmark.h>

#include <string>

#include "io/dxf_read.hpp"

namespace {

std::string synthetic_dxf(int layers, int blocks, int entities) {
  std::string s;
  auto pair = [&](int code, const std::string& value) {
    s += std::to_string(code);
    s += '\n';
    s += value;
    s += '\n';
  };
  pair(0, "SECTION");
  pair(2, "HEADER");
  pair(9, "$ACADVER");
  pair(1, "AC1015");
  pair(0, "ENDSEC");
  pair(0, "SECTION");
  pair(2, "TABLES");
  pair(0, "TABLE");
  pair(2, "LAYER");
  for (int i = 0; i < layers; ++i) {
    pair(0, "LAYER");
    pair(5, std::to_string(0x100 + i));
    pair(2, "L" + std::to_string(i));
    pair(62, std::to_string(1 + i % 255));
  }
  pair(0, "ENDTAB");
  pair(0, "TABLE");
  pair(2, "BLOCK_RECORD");
  pair(0, "BLOCK_RECORD");
  pair(5, "1F");
  pair(2, "*Model_Space");
  pair(0, "ENDTAB");
  pair(0, "ENDSEC");
  pair(0, "SECTION");
  pair(2, "BLOCKS");
  int handle = 0x10000;
  for (int b = 0; b < blocks; ++b) {
    pair(0, "BLOCK");
    pair(2, "B" + std::to_string(b));
    for (int k = 0; k < 10; ++k) {
      pair(0, "LINE");
      pair(5, std::to_string(handle++));
      pair(8, "0");
      pair(10, "0.0");
      pair(20, "0.0");
      pair(11, std::to_string(k));
      pair(21, "1.0");
    }
    pair(0, "ENDBLK");
  }
  pair(0, "ENDSEC");
  pair(0, "SECTION");
  pair(2, "ENTITIES");
  for (int i = 0; i < entities; ++i) {
    pair(0, "LINE");
    pair(5, std::to_string(handle++));
    pair(330, "1F");
    pair(8, "L" + std::to_string(i % layers));
    pair(10, std::to_string(i));
    pair(20, "0.0");
    pair(11, std::to_string(i + 1));
    pair(21, "1.0");
  }
  pair(0, "ENDSEC");
  pair(0, "SECTION");
  pair(2, "OBJECTS");
  pair(0, "SORTENTSTABLE");
  pair(100, "AcDbSortentsTable");
  pair(330, "1F");
  for (int i = 0; i < entities; i += 7) {
    pair(331, std::to_string(0x10000 + blocks * 10 + i));
    pair(5, std::to_string(0x900000 - i));
  }
  pair(0, "ENDSEC");
  pair(0, "EOF");
  return s;
}

void BM_ReadDocument(benchmark::State& state) {
  std::string text = synthetic_dxf(200, 100, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto d = io::dxf_read::read_document(text);
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadDocument)->Arg(1000)->Arg(50000);

}  // namespace
