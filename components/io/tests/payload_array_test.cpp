#include "io/payload_array.hpp"

#include <gtest/gtest.h>

#include "dxf_fixture.hpp"
#include "io/dxf_write_arrows.hpp"

namespace {

using io::payload::array_params_from_json;

TEST(ArrayPayload, ReadsKindsDefaultsAndRefusals) {
  auto rect = array_params_from_json(
      R"({"source":"DOOR","kind":{"type":"rect","cols":3,"rows":2,"colSpacing":1200.0,"rowSpacing":900},"levels":1})");
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect->source, "DOOR");
  EXPECT_EQ(std::get<doc::RectArray>(rect->kind).cols, 3u);
  EXPECT_EQ(std::get<doc::RectArray>(rect->kind).row_spacing, 900.0);
  auto polar = array_params_from_json(
      R"( {"kind":{"rotate":true,"center":{"x":1,"y":2},"items":6,"fill":360,"type":"polar"},"source":"B",
          "replaced":[{"i":1,"j":0,"block":"C"}]} )");
  ASSERT_TRUE(polar);
  EXPECT_EQ(std::get<doc::PolarArray>(polar->kind).rows, 1u);
  EXPECT_EQ(polar->replaced.at(0).level, 0u);
  const char* bad[] = {
      R"({"source":"A","source":"B","kind":{"type":"rect","cols":1,"rows":1,"colSpacing":0,"rowSpacing":0}})",
      R"({"source":"A","kind":{"type":"Rect","cols":1,"rows":1,"colSpacing":0,"rowSpacing":0}})",
      R"({"source":"A","kind":{"type":"rect","cols":-1,"rows":1,"colSpacing":0,"rowSpacing":0}})",
      R"({"source":"A","kind":{"type":"rect","cols":1,"rows":1,"colSpacing":0}})",
      R"({"source":"A","kind":{"type":"rect","cols":1,"rows":1,"colSpacing":0,"rowSpacing":null}})",
      R"({"source":"A","kind":{"type":"rect","cols":1,"rows":1,"colSpacing":0,"rowSpacing":0}} x)",
      R"({"kind":{"type":"rect","cols":1,"rows":1,"colSpacing":0,"rowSpacing":0}})",
  };
  for (const char* text : bad) EXPECT_FALSE(array_params_from_json(text)) << text;
}

TEST(ArrayPayload, ListOfBlockRecord) {
  auto t = io_test::tags({{2, "*A1"},
                          {1001, "VELLMORE"},
                          {1000, "ARRAY"},
                          {1002, "{"},
                          {1000, R"({"source":"Bolt","kind":{"type":"rect","cols":2,)"},
                          {1000, R"("rows":1,"colSpacing":5,"rowSpacing":0}})"},
                          {1002, "}"}});
  auto p = io::payload::read_array_list(t);
  ASSERT_TRUE(p);
  EXPECT_EQ(std::get<doc::RectArray>(p->kind).cols, 2u);
  auto zero = io_test::tags({{1001, "VELLMORE"}, {1000, "ARRAY"}, {1002, "{"},
                             {1000, R"({"source":"Bolt","kind":{"type":"rect","cols":0,"rows":1,"colSpacing":5,"rowSpacing":0}})"},
                             {1002, "}"}});
  EXPECT_FALSE(io::payload::read_array_list(zero));
}

TEST(ArrowBlockName, KindsAndNames) {
  using io::dxf_write::arrow_block_name;
  EXPECT_EQ(arrow_block_name(" _Dot ")->kind, 3);
  EXPECT_EQ(arrow_block_name(" _Dot ")->name, "_Dot");
  EXPECT_EQ(arrow_block_name("_ARCHTICK")->name, "_ARCHTICK");
  EXPECT_EQ(arrow_block_name("ArchTick")->name, "_ArchTick");
  EXPECT_EQ(arrow_block_name("_ClosedFilled")->kind, 0);
  EXPECT_EQ(arrow_block_name("Filled")->name, "_ClosedFilled");
  EXPECT_FALSE(arrow_block_name(""));
  EXPECT_FALSE(arrow_block_name("Door"));
}

}  // namespace
