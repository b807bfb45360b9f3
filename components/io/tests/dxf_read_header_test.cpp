#include "io/dxf_read_header.hpp"

#include <gtest/gtest.h>

#include "dxf_fixture.hpp"

namespace {

using io_test::tags;
using quill_dxf::DxfTag;

doc::HeaderVars read(const std::vector<DxfTag>& t) {
  doc::HeaderVars h;
  io::dxf_read::read_header(t, h);
  return h;
}

TEST(ReadHeader, ConversionsOfSingleValues) {
  auto h = read(tags({{9, "$$angbase"},
                      {50, "90"},
                      {9, "$DIMJOGANG"},
                      {40, "0.7853981633974483"},
                      {9, "$DIMDSEP"},
                      {70, "44"},
                      {9, "$ACADVER"},
                      {1, "AC1015"},
                      {9, "$LUNITS"},
                      {70, "2"}}));
  ASSERT_TRUE(h.get("ANGBASE"));
  EXPECT_EQ(*h.get("ANGBASE"), doc::HeaderValue(1.5707963267948966));
  EXPECT_EQ(*h.get("DIMJOGANG"), doc::HeaderValue(45.0));
  EXPECT_EQ(*h.get("DIMDSEP"), doc::HeaderValue(","));
  EXPECT_EQ(*h.get("ACADVER"), doc::HeaderValue("AC1015"));
  EXPECT_EQ(*h.get("LUNITS"), doc::HeaderValue(std::int64_t{2}));
}

TEST(ReadHeader, IntegerJogAngleAndDecimalSeparators) {
  std::vector<DxfTag> t{DxfTag::text(9, "$DIMJOGANG"), DxfTag::integer(70, 3), DxfTag::text(9, "$DIMDSEP"),
                        DxfTag::integer(70, 10), DxfTag::text(9, "$X"), DxfTag::text(1, "t")};
  doc::HeaderVars h;
  h.set("DIMDSEP", doc::HeaderValue("."));
  io::dxf_read::read_header(t, h);
  EXPECT_EQ(*h.get("DIMJOGANG"), doc::HeaderValue(std::int64_t{3}));
  EXPECT_EQ(*h.get("DIMDSEP"), doc::HeaderValue("."));  // a control character keeps the default
  std::vector<DxfTag> text{DxfTag::text(9, "$DIMDSEP"), DxfTag::text(1, ";")};
  io::dxf_read::read_header(text, h);
  EXPECT_EQ(*h.get("DIMDSEP"), doc::HeaderValue(";"));
}

TEST(ReadHeader, PointsAndShapes) {
  auto h = read(tags({{9, "$EXTMIN"}, {10, "1"}, {20, "2"}, {30, "3"},  // point of three
                      {9, "$INSBASE"}, {10, "4"}, {21, "5"},            // two tags, first 10
                      {9, "$BAD"}, {40, "1"}, {41, "2"},                 // two tags, first not 10
                      {9, "$EMPTY"},                                     // no value
                      {9, "$FOUR"}, {10, "1"}, {20, "1"}, {30, "1"}, {40, "1"}}));
  EXPECT_EQ(*h.get("EXTMIN"), doc::HeaderValue(geom::Vec3{1, 2, 3}));
  EXPECT_EQ(*h.get("INSBASE"), doc::HeaderValue(geom::Vec3{4, 5, 0}));
  EXPECT_FALSE(h.get("BAD"));
  EXPECT_FALSE(h.get("EMPTY"));
  EXPECT_FALSE(h.get("FOUR"));
  EXPECT_FALSE(h.get("INSUNITS"));
}

TEST(ReadHeader, SnapAndGridUnits) {
  doc::HeaderVars h;
  h.set("SNAPUNIT", doc::HeaderValue(geom::Vec3{1, 1, 0}));
  io::dxf_read::read_header(
      tags({{9, "$SNAPUNIT"}, {10, "0.5"}, {20, "0"}, {9, "$GRIDUNIT"}, {10, "0"}, {20, "0"}}), h);
  EXPECT_EQ(*h.get("SNAPUNIT"), doc::HeaderValue(geom::Vec3{1, 1, 0}));
  EXPECT_EQ(*h.get("GRIDUNIT"), doc::HeaderValue(geom::Vec3{0, 0, 0}));
  io::dxf_read::read_header(tags({{9, "$SNAPUNIT"}, {10, "0.5"}, {20, "0.25"}}), h);
  EXPECT_EQ(*h.get("SNAPUNIT"), doc::HeaderValue(geom::Vec3{0.5, 0.25, 0}));
}

TEST(ReadHeader, LaterValueWinsAndLeadingTagsIgnored) {
  auto h = read(tags({{1, "stray"}, {9, "$CLAYER"}, {8, "A"}, {9, "$CLAYER"}, {8, "B"}}));
  EXPECT_EQ(*h.get("CLAYER"), doc::HeaderValue("B"));
  EXPECT_EQ(h.size(), 1u);
}

}  // namespace
