#pragma once
// Reading a run of entity records given as "code|value;..." pairs, and taking the one entity it gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxf_test_util.hpp"
#include "io/dxf_read_entities.hpp"

namespace io::test {

inline std::vector<dxf_read::ReadEntity> read_records(const std::string& pairs, std::uint64_t* skipped_out = nullptr) {
  static quill_dxf::DxfTags keep;  // the records view these tags
  keep = tags_of(pairs);
  FakeHandles handles;
  dxf_read::DxfReadState state;
  std::uint64_t skipped = 0, cells = dxf_read::kTableCellBudget;
  auto out = dxf_read::read_entities(quill_dxf::records(keep), handles, state, skipped, cells);
  if (skipped_out) *skipped_out = skipped;
  return out;
}

// The payload of the single entity read; a default one (and a failure) otherwise.
template <class T>
T only(const std::vector<dxf_read::ReadEntity>& v) {
  EXPECT_EQ(v.size(), 1u);
  const T* p = v.empty() ? nullptr : std::get_if<T>(&v[0].entity.kind);
  EXPECT_NE(p, nullptr);
  return p ? *p : T{};
}

}  // namespace io::test
