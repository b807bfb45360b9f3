#include "io/dxf_read_objects.hpp"

#include <gtest/gtest.h>

#include "dxf_fixture.hpp"

namespace {

using io::dxf_read::ObjectsResult;
using io_test::Pairs;

void collect(ObjectsResult& r, const std::string& type, const Pairs& body) {
  auto t = io_test::tags(body);
  io::dxf_read::collect_object(r, type, t);
}

TEST(CollectObject, XrecordsAndDictionaries) {
  ObjectsResult r;
  collect(r, "XRECORD", {{5, "a1"}, {1, "first"}});
  collect(r, "XRECORD", {{5, "B2"}, {1, "other"}});
  collect(r, "XRECORD", {{5, "A1"}, {1, "second"}});
  collect(r, "xrecord", {{5, "C3"}});
  EXPECT_EQ(r.xrecord_handles, (std::vector<std::string>{"A1", "B2"}));
  EXPECT_EQ(r.xrecords.at("A1").back().value.to_text(), "second");
  EXPECT_FALSE(r.xrecords.contains("C3"));
  collect(r, "DICTIONARY", {{5, "D"}, {350, "EE"}, {3, "ONE"}, {3, "TWO"}, {350, " a1 "}});
  EXPECT_EQ(r.entry_names.at("A1"), "TWO");
  EXPECT_FALSE(r.entry_names.contains("EE"));
  EXPECT_EQ(r.dictionary_entries, (std::vector<std::pair<std::string, std::string>>{{"D", "A1"}}));
  EXPECT_EQ(io::dxf_read::xrecord_text(r, "TWO"), std::optional<std::string>("second"));
  EXPECT_EQ(io::dxf_read::xrecord_text(r, "two"), std::nullopt);
}

TEST(CollectObject, ScalesWipeoutsAndStyles) {
  ObjectsResult r;
  collect(r, "SCALE", {{300, "1:50"}, {140, "1"}, {141, "50"}});
  collect(r, "SCALE", {{300, "1:50"}, {140, "1"}, {141, "20"}});
  collect(r, "SCALE", {{300, " "}, {140, "1"}, {141, "20"}});
  collect(r, "SCALE", {{300, "bad"}, {140, "0"}, {141, "20"}});
  ASSERT_EQ(r.scales.size(), 1u);
  EXPECT_EQ(r.scales[0].drawing_units, 50);
  struct Case {
    std::string value;
    std::optional<std::int64_t> want;
  };
  for (const auto& c : {Case{"2", 2}, Case{"3", std::nullopt}, Case{"-1", std::nullopt}}) {
    collect(r, "WIPEOUTVARIABLES", {{70, c.value}});
    EXPECT_EQ(r.wipeout_frame, c.want) << c.value;
  }
  collect(r, "GROUP", {{5, "g"}});
  collect(r, "TABLESTYLE", {{5, "t"}});
  collect(r, "MLEADERSTYLE", {{5, "m"}});
  collect(r, "DIMASSOC", {{5, "x"}});
  EXPECT_EQ(r.groups.at(0).first, "G");
  EXPECT_EQ(r.table_styles.size(), 1u);
  EXPECT_EQ(r.mleader_styles.size(), 1u);
  EXPECT_EQ(r.dim_assocs.size(), 1u);
}

TEST(CollectObject, LayoutViewsAndUcs) {
  ObjectsResult r;
  collect(r, "LAYOUT",
          {{1, "plot"},
           {100, "AcDbLayout"},
           {1, "Sheet"},
           {13, "1"},
           {16, "1"},
           {17, "0"},
           {27, "1"},
           {345, "9A"},
           {1001, "VELLMORE"},
           {1000, "PSVIEW"},
           {1002, "{"},
           {1010, "5"},
           {1020, "6"},
           {1040, "7"},
           {1002, "}"}});
  collect(r, "LAYOUT",
          {{100, "AcDbLayout"},
           {1, "NoHeight"},
           {13, "1"},
           {16, "1"},
           {1001, "VELLMORE"},
           {1000, "PSVIEW"},
           {1002, "{"},
           {1010, "5"},
           {1020, "6"},
           {1002, "}"}});
  ASSERT_EQ(r.paper_views.size(), 1u);
  EXPECT_EQ(r.paper_views[0].layout, "Sheet");
  EXPECT_EQ(r.paper_views[0].height, 7);
  ASSERT_EQ(r.layout_ucs.size(), 1u);
  EXPECT_EQ(r.layout_ucs[0].layout, "Sheet");
  EXPECT_EQ(r.layout_ucs[0].y_axis, (geom::Vec3{0, 1, 0}));
  EXPECT_EQ(r.layout_ucs[0].named_ucs, std::optional<std::string>("9A"));
}

TEST(ReadSortents, PairsAndRefusals) {
  auto t = io_test::tags({{100, "AcDbSortentsTable"},
                          {330, "1f"},
                          {331, "A"},
                          {5, "10"},
                          {331, "B"},
                          {331, "C"},
                          {5, "11"},
                          {331, "zz"},
                          {5, "12"}});
  auto table = io::dxf_read::read_sortents(t);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->owner, "1F");
  EXPECT_EQ(table->sort_handles.size(), 2u);
  EXPECT_EQ(table->sort_handles.at(doc::Handle{0xA}), doc::Handle{0x10});
  EXPECT_EQ(table->sort_handles.at(doc::Handle{0xC}), doc::Handle{0x11});
  EXPECT_FALSE(io::dxf_read::read_sortents(
      io_test::tags({{100, "AcDbSortentsTable"}, {330, "1F"}, {5, "10"}, {5, "11"}, {331, "A"}})));
  EXPECT_FALSE(io::dxf_read::read_sortents(io_test::tags({{330, "1F"}, {331, "A"}, {5, "10"}})));
}

}  // namespace
