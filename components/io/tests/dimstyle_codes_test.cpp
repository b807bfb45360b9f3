#include "io/dimstyle_codes.hpp"

#include <gtest/gtest.h>

#include <set>

#include "doc/color.hpp"

namespace {

using io::dimstyle::DimValueKind;
using io::dimstyle::value_from_tag;
using io::dimstyle::value_to_tag;
using nlohmann::json;
using quill_dxf::DxfTag;

const io::dimstyle::NameMap kStyles{{"1A", "Notes"}};
const io::dimstyle::NameMap kBlocks{{"2B", "_Dot"}};
const io::dimstyle::NameMap kLinetypes{{"3C", "DASHED"}};

std::optional<json> from(DimValueKind k, DxfTag t) { return value_from_tag(k, t, kStyles, kBlocks, kLinetypes); }

TEST(DimStyleCodes, TableHasEveryCodeOnceInWriterOrder) {
  auto table = io::dimstyle::code_table();
  ASSERT_EQ(table.size(), 69u);
  std::set<std::uint32_t> codes;
  for (const auto& row : table) codes.insert(row.code);
  EXPECT_EQ(codes.size(), 69u);
  EXPECT_EQ(table.front().code, 3u);
  EXPECT_EQ(table.back().code, 372u);
  EXPECT_EQ(std::string(io::dimstyle::code_field(50)->key), "jogAngle");
  EXPECT_EQ(io::dimstyle::code_field(70)->kind, DimValueKind::Color);
  EXPECT_FALSE(io::dimstyle::code_field(5));
}

TEST(DimStyleCodes, ValueFromTag) {
  struct Case {
    DimValueKind kind;
    DxfTag tag;
    std::optional<json> want;
  };
  const Case cases[] = {
      {DimValueKind::Color, DxfTag::integer(176, 0), doc::color_to_json(doc::Color::by_block())},
      {DimValueKind::Color, DxfTag::integer(176, 7), doc::color_to_json(doc::Color::from_index(7))},
      {DimValueKind::Color, DxfTag::integer(176, 256), doc::color_to_json(doc::Color::by_layer())},
      {DimValueKind::Color, DxfTag::integer(176, -1), doc::color_to_json(doc::Color::by_layer())},
      {DimValueKind::Color, DxfTag::integer(176, 70000), std::nullopt},
      {DimValueKind::Character, DxfTag::integer(278, 46), json(".")},
      {DimValueKind::Character, DxfTag::integer(278, 44), json(",")},
      {DimValueKind::Character, DxfTag::integer(278, 10), std::nullopt},
      {DimValueKind::Character, DxfTag::integer(278, 0xD800), std::nullopt},
      {DimValueKind::Angle, DxfTag::real(50, 0.7853981633974483), json(45.0)},
      {DimValueKind::BlockRef, DxfTag::text(342, "0"), json("")},
      {DimValueKind::BlockRef, DxfTag::text(342, ""), json("")},
      {DimValueKind::BlockRef, DxfTag::text(342, "2b"), json("_Dot")},
      {DimValueKind::BlockRef, DxfTag::text(342, "FF"), std::nullopt},
      {DimValueKind::LinetypeRef, DxfTag::text(345, "3C"), json("DASHED")},
      {DimValueKind::TextStyleRef, DxfTag::text(340, "1a"), json("Notes")},
      {DimValueKind::TextStyleRef, DxfTag::text(340, ""), std::nullopt},
      {DimValueKind::Boolean, DxfTag::integer(71, 2), json(true)},
      {DimValueKind::Real, DxfTag::text(40, "nan"), json(0.0)},
      {DimValueKind::Integer, DxfTag::integer(271, 3), json(3)},
      {DimValueKind::Text, DxfTag::text(3, "mm"), json("mm")},
  };
  for (const auto& c : cases) EXPECT_EQ(from(c.kind, c.tag), c.want) << c.tag.code << " " << c.tag.value.to_text();
}

TEST(DimStyleCodes, ValueToTag) {
  using io::dimstyle::HandleText;
  using io::dimstyle::TagValue;
  auto style = [](std::string_view n) -> std::optional<std::string> {
    return n == "Notes" ? std::optional<std::string>("1A") : std::nullopt;
  };
  auto none = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
  auto to = [&](DimValueKind k, const json& v) { return value_to_tag(k, v, style, none, none); };
  const auto& pal = doc::index_palette();
  EXPECT_EQ(to(DimValueKind::Color, doc::color_to_json(doc::Color::from_rgb(pal[5]))), TagValue{std::int64_t{5}});
  EXPECT_EQ(to(DimValueKind::Color, doc::color_to_json(doc::Color::by_layer())), TagValue{std::int64_t{256}});
  EXPECT_EQ(to(DimValueKind::Color, doc::color_to_json(doc::Color::by_block())), TagValue{std::int64_t{0}});
  EXPECT_EQ(to(DimValueKind::Character, json("")), TagValue{std::int64_t{46}});
  EXPECT_EQ(to(DimValueKind::Character, json(",")), TagValue{std::int64_t{44}});
  EXPECT_EQ(to(DimValueKind::BlockRef, json("")), TagValue{HandleText{"0"}});
  EXPECT_EQ(to(DimValueKind::BlockRef, json("X")), std::nullopt);
  EXPECT_EQ(to(DimValueKind::LinetypeRef, json("")), std::nullopt);
  EXPECT_EQ(to(DimValueKind::Integer, json(2.0)), std::nullopt);
  EXPECT_EQ(to(DimValueKind::Integer, json(2)), TagValue{std::int64_t{2}});
  EXPECT_EQ(to(DimValueKind::TextStyleRef, json("Notes")), TagValue{HandleText{"1A"}});
  EXPECT_EQ(to(DimValueKind::Angle, json(90)), TagValue{1.5707963267948966});
  EXPECT_EQ(to(DimValueKind::Real, json("1")), std::nullopt);
  EXPECT_EQ(to(DimValueKind::Boolean, json(true)), TagValue{std::int64_t{1}});
}

TEST(DimStyleCodes, CanonicalValueAndDimvars) {
  EXPECT_FALSE(io::dimstyle::canonical_value("DIMNOSUCH", json(1)));
  EXPECT_EQ(io::dimstyle::canonical_value("DIMASZ", json(0.25)), json(0.25));
  std::vector<DxfTag> list{DxfTag::integer(1070, 41), DxfTag::real(1040, 0.5), DxfTag::integer(1070, 9999),
                           DxfTag::real(1040, 1.0), DxfTag::integer(1070, 278), DxfTag::integer(1070, 44)};
  auto vars = io::dimstyle::read_dimvars_list(list, kStyles, kBlocks, kLinetypes);
  EXPECT_EQ(vars.size(), 2u);
  EXPECT_EQ(vars["arrowSize"], json(0.5));
  EXPECT_EQ(vars["decimalSeparator"], json(","));
}

}  // namespace
