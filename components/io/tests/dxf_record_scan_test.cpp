// Record scans that pass over most tags without reading them: the tags they do read must still win.
#include <gtest/gtest.h>

#include "dxf_test_util.hpp"
#include "io/dxf_raw_ident.hpp"
#include "io/dxf_read_placement.hpp"

namespace {

using io::test::tags_of;

TEST(RecordScan, GroupsDecideWhichTagsCount) {
  struct Case {
    const char* tags;
    io::dxf_raw::RecordInfo want;
  };
  const Case cases[] = {
      // Handles and owners inside a group of another application are not the record's.
      {"102|{MY_APP;5|11;330|22;102|};5|33;330|44", {{}, "33", "44", std::nullopt, false}},
      // A group that is never closed hides the rest of the record.
      {"102|{MY_APP;5|11", {}},
      // Reactors: every tag of the group, whatever its code; an unnamed "{" group hides its tags.
      {"102|{ACAD_REACTORS;330|1;360|2;102|};102|{;330|3;102|};330|4", {{"1", "2"}, std::nullopt, "4", std::nullopt, true}},
      // The first extension dictionary wins, a later group too.
      {"102|{ACAD_XDICTIONARY;360|A;102|};102|{ACAD_XDICTIONARY;360|B;102|}", {{}, std::nullopt, std::nullopt, "A", false}},
      // A closing 102 without "{" ends the group; white space around the opening is ignored.
      {"102| {ACAD_XDICTIONARY ;360|c;102|};5|d", {{}, "D", std::nullopt, "C", false}},
  };
  for (const auto& c : cases) EXPECT_EQ(io::dxf_raw::record_info(tags_of(c.tags)), c.want) << c.tags;
}

TEST(RecordScan, InterleavedLayersAreAddedOnce) {
  doc::Drawing d = doc::Drawing::new_();
  std::size_t before = d.layers.size();
  std::vector<io::dxf_read::ReadEntity> records;
  std::uint64_t h = 1;
  for (const char* layer : {"Walls", "0", "WALLS", "Doors", "Walls", "doors", "0"}) {
    io::dxf_read::ReadEntity r;
    r.handle = doc::Handle{h++};
    r.entity = doc::Entity{r.handle, {}, doc::Line{}};
    r.entity.common.layer = layer;
    records.push_back(std::move(r));
  }
  io::dxf_read::place_entities(d, std::move(records), io::dxf_read::ReaderContext{}, io::dxf_read::LayoutMapping{});
  ASSERT_EQ(d.layers.size(), before + 2);
  EXPECT_EQ(d.layers[before].name, "Walls");
  EXPECT_EQ(d.layers[before + 1].name, "Doors");
  EXPECT_EQ(d.model.size(), 7u);
}

}  // namespace
