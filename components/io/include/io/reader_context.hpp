#pragma once
// The state that the section readers of one DXF read share with the entity conversion. Created
// empty by read_document and dropped at the end of the read.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "doc/array_params.hpp"
#include "io/dxf_read_state.hpp"

namespace io::dxf_read {

// Per section name, the saturating count of records the reader did not convert.
using SkipCounts = std::map<std::string, std::uint64_t>;

// Adds n to the section's count, saturating; a count of 0 creates no entry.
void add_skip_count(SkipCounts& counts, std::string_view section, std::uint64_t n);
// a + b saturating at the largest 64-bit value.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b);

struct BlockSettings {
  std::uint8_t units = 0;
  bool explodable = true;
};

using NameByKey = std::unordered_map<std::string, std::string>;

// What the entity conversion shares (DxfReadState) and what only the section readers use.
struct ReaderContext : DxfReadState {
  // Upper-case UCS handle text -> name (TABLES section).
  NameByKey ucs_names;
  // Upper-case block name -> block record settings and associative-array parameters.
  std::unordered_map<std::string, BlockSettings> block_settings;
  std::unordered_map<std::string, doc::ArrayParams> block_arrays;
  // Names of blocks whose associative-array settings were refused (unreadable, or not fitting the
  // block's contents): they are read as plain blocks, and the read says so.
  std::vector<std::string> refused_arrays;
  // Upper-case block name -> path of an external reference (BLOCKS section).
  NameByKey xref_paths;
};

}  // namespace io::dxf_read
