#pragma once
// What the entity-conversion benchmarks share: a handle source over a plain counter, and the timed
// conversion of the ENTITIES section of a generated drawing.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "io/dxf_read.hpp"
#include "io/dxf_read_entities.hpp"
#include "io/dxf_save.hpp"
#include "quill_dxf/read.hpp"
#include "quill_dxf/sections.hpp"

namespace bench_dxf {

struct SeedHandles : io::dxf_read::HandleSource {
  std::uint64_t seed_ = 0x100;
  std::uint64_t seed() const override { return seed_; }
  void set_seed(std::uint64_t s) override { seed_ = s; }
  doc::Handle next_handle() override { return doc::Handle(seed_); }
};

// Tags to entities with `read` (one of the entity readers) over the first section of `bytes`,
// measured against the file size the records came from.
template <auto read>
void convert_entities(benchmark::State& state, const std::string& bytes) {
  auto tags = quill_dxf::read_tags(bytes, quill_dxf::kDefaultTagLimit);
  if (!tags) return state.SkipWithError("read failed");
  auto records = quill_dxf::records(quill_dxf::sections(*tags).at(0).tags);
  for (auto _ : state) {
    SeedHandles handles;
    io::dxf_read::DxfReadState read_state;
    std::uint64_t skipped = 0, cells = io::dxf_read::kTableCellBudget;
    auto entities = read(records, handles, read_state, skipped, cells);
    benchmark::DoNotOptimize(entities);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["records"] = static_cast<double>(records.size());
}

// A drawing of about 10 MB: an ENTITIES section that record(text, i, handle) fills for i = 0, 1, ...
// with handles from 0x100, then `tail` (further sections) and EOF.
template <class Record>
std::string generated_drawing(Record record, std::string_view tail = {}) {
  constexpr std::size_t kBytes = 10u << 20;
  std::string s;
  s.reserve(kBytes + (1u << 16));
  s += "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
  std::uint64_t h = 0x100;
  for (std::uint64_t i = 0; s.size() < kBytes; ++i) record(s, i, h);
  s += "  0\r\nENDSEC\r\n";
  s += tail;
  s += "  0\r\nEOF\r\n";
  return s;
}

// Saving the drawing read from `bytes` as ASCII DXF, measured against the bytes written.
inline void write_drawing(benchmark::State& state, const std::string& bytes) {
  auto d = io::dxf_read::read_document(bytes);
  if (!d) return state.SkipWithError("read failed");
  std::size_t written = 0;
  for (auto _ : state) {
    std::string out = io::dxf_bytes(*d, quill_dxf::DwgVersion::AC1032, false);
    written = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * written));
  state.counters["entities"] = static_cast<double>(d->model.size());
}

}  // namespace bench_dxf
