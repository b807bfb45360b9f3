#pragma once
// What the entity-conversion benchmarks share: a handle source over a plain counter, and the timed
// conversion of the ENTITIES section of a generated drawing.
#include <benchmark/benchmark.h>

#include <string>

#include "io/dxf_read_entities.hpp"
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

}  // namespace bench_dxf
