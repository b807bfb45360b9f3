#include <gtest/gtest.h>

#include <numbers>

#include <nlohmann/json.hpp>

#include "engine/cmd/props/builder.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using namespace engine::props;
using nlohmann::json;

TEST(PropertySheet, ValuesEqualToTwelveDigits) {
  struct Case {
    json a, b;
    bool same;
  };
  const Case cases[] = {
      {0.1 + 0.2, 0.3, true},
      {1e-13, 0, true},
      {1, 1.0, true},
      {1.000000000001, 1, true},
      {1.00000000001, 1, false},
      {10000000000.4, 10000000000.0, false},
      {1, "1", false},
      {nullptr, nullptr, true},
      {json::array({1, 2}), json::array({1, 2}), true},
      {"Layer", "layer", false},
  };
  for (const auto& c : cases) EXPECT_EQ(property_values_equal(c.a, c.b), c.same) << c.a << " vs " << c.b;
}

TEST(PropertySheet, JsonFormLeavesOutDefaults) {
  EXPECT_EQ(to_json(PropertySheet{}).dump(), R"({"types":[],"count":0,"groups":[]})");
  PropertyRow row{"color", "Color", PropertyKind::Color, "Red", false, "Red"};
  const auto j = to_json(row);
  EXPECT_EQ(j.size(), 7u);
  EXPECT_EQ(j.dump(),
            R"({"key":"color","label":"Color","kind":"color","value":"Red","varies":false,"display":"Red","editable":true})");
  row.quick = true;
  row.overridden = true;
  row.note = "n";
  row.options.push_back({1, "One"});
  const auto k = to_json(row);
  EXPECT_TRUE(k.contains("quick") && k.contains("overridden") && k.contains("note") && k.contains("options"));
}

TEST(PropertySheet, DisplayByKind) {
  DisplayUnits u;
  const std::vector<PropertyOption> opts = {{3, "Fractional"}};
  struct Case {
    PropertyKind kind;
    json value;
    std::string shown;
  };
  const Case cases[] = {
      {PropertyKind::Number, 2.5, "2.5000"},
      {PropertyKind::Number, "2.5", ""},
      {PropertyKind::Bool, true, "Yes"},
      {PropertyKind::Bool, nullptr, "No"},
      {PropertyKind::Bool, 1, "No"},
      {PropertyKind::Direction, 90, "90"},
      {PropertyKind::Angle, -90, "270"},
      {PropertyKind::Text, nullptr, ""},
      {PropertyKind::Layer, 12, "12"},
      {PropertyKind::Distance, 1.5, "1.5000"},
  };
  for (const auto& c : cases) EXPECT_EQ(display_property_value(u, c.kind, c.value), c.shown) << c.value;
  EXPECT_EQ(display_property_value(u, PropertyKind::Choice, 3, opts), "Fractional");
  EXPECT_EQ(display_property_value(u, PropertyKind::Choice, 4, opts), "4");
  u.clockwise = true;
  EXPECT_EQ(display_property_value(u, PropertyKind::Direction, 90), "270");
  u.clockwise = false;
  u.angbase = std::numbers::pi / 2;
  EXPECT_EQ(display_property_value(u, PropertyKind::Direction, 90), "0");
}

TEST(PropertySheet, DimensionFieldValuesAndOptions) {
  const DimStyleField* a1 = dim_style_field("arrowBlock1");
  const DimStyleField* a2 = dim_style_field("arrowBlock2");
  ASSERT_TRUE(a1 && a2);
  EXPECT_EQ(dimension_field_value(*a1, json{{"arrowBlock1", "_closedblank"}}), "_CLOSEDBLANK");
  EXPECT_EQ(dimension_field_value(*a1, json{{"arrowBlock1", "Closed filled"}}), "");
  EXPECT_EQ(dimension_field_value(*a1, json{{"arrowBlock1", "Open arrow"}}), "Open arrow");
  EXPECT_EQ(dimension_field_value(*a2, json{{"arrowBlock2", ""}, {"arrowBlock", "_DOT"}}), "_DOT");
  EXPECT_EQ(dimension_field_value(*a2, json{{"arrowBlock2", "_OBLIQUE"}, {"arrowBlock", "_DOT"}}), "_OBLIQUE");
  EXPECT_EQ(dimension_field_value(*dim_style_field("dimLinetype"), json{{"dimLinetype", ""}}), "ByBlock");
  const auto prec = dimension_field_options(*dim_style_field("decimals"));
  ASSERT_EQ(prec.size(), 9u);
  EXPECT_EQ(prec[0].label, "0");
  EXPECT_EQ(prec[8].label, "0.00000000");
  const auto lw = lineweight_options();
  ASSERT_EQ(lw.size(), 27u);
  EXPECT_EQ(lw.back().label, "2.11 mm");
  EXPECT_EQ(dim_style_fields().size(), 69u);
  EXPECT_EQ(dimension_field_options(*a1).size(), 20u);
}

TEST(PropertySheet, BuilderCountsFiltersAndVaries) {
  Session s = test::session_with_drawing();
  const auto a = test::add_on_layer(s, "A");
  const auto b = test::add(s, doc::Circle{{0, 0, 0}, 1});
  const auto c = test::add_on_layer(s, "a");
  const auto& d = test::drawing(s);

  const doc::Handle dup[] = {a, a, b};
  auto sheet = build_property_sheet(d, dup, std::nullopt);
  ASSERT_EQ(sheet.types.size(), 2u);
  EXPECT_EQ(sheet.types[0].type, "Line");
  EXPECT_EQ(sheet.types[1].type, "Circle");
  EXPECT_EQ(sheet.count, 2u);

  const doc::Handle all[] = {a, b, c, doc::Handle(0xFFFFF)};
  sheet = build_property_sheet(d, all, "  line ");
  EXPECT_EQ(sheet.filter, "Line");
  EXPECT_EQ(sheet.count, 2u);
  EXPECT_EQ(sheet.types.size(), 2u);
  const auto& layer = sheet.groups.at(0).rows.at(1);
  EXPECT_EQ(layer.key, "layer");
  EXPECT_TRUE(layer.varies);
  EXPECT_EQ(layer.display, "*VARIES*");
  EXPECT_TRUE(layer.quick);

  sheet = build_property_sheet(d, all, "Lines");
  EXPECT_FALSE(sheet.filter);
  EXPECT_EQ(sheet.count, 3u);
  EXPECT_EQ(sheet.groups.size(), 1u);
  EXPECT_EQ(build_property_sheet(d, {}, std::nullopt).groups.size(), 0u);
}

TEST(PropertySheet, DescribeOperationAndPaperSpace) {
  Session s = test::session_with_drawing();
  doc::Common c;
  c.ltscale = 1.0000000000001;
  auto paper = s.add_entity_in_space(std::string("Layout1"), c, doc::Line{{0, 0, 0}, {1, 0, 0}});
  ASSERT_TRUE(paper);
  const auto m = test::add(s, doc::Line{{0, 0, 0}, {2, 0, 0}});
  s.set_selection({*paper, m});
  auto r = s.run_command("properties.describe", json::object());
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_EQ((*r)["count"], 2);
  const auto& ltscale = (*r)["groups"][0]["rows"][3];
  EXPECT_EQ(ltscale["display"], "1.0000");
  EXPECT_EQ(ltscale["varies"], false);
  auto bad = s.run_command("properties.describe", {{"handles", 5}});
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().fmt().find("`handles` must be an array of object handles, got 5"), std::string::npos);
}

TEST(PropertySheet, SplitAtPlaceholder) {
  using Parts = std::pair<std::string, std::string>;
  EXPECT_EQ(split_at_placeholder("<>"), Parts("", ""));
  EXPECT_EQ(split_at_placeholder("mm"), Parts("", "mm"));
  EXPECT_EQ(split_at_placeholder("R<> mm<>"), Parts("R", " mm<>"));
}

namespace {
const PropertyRow* find_row(const PropertySheet& sheet, std::string_view group, std::string_view key) {
  for (const auto& g : sheet.groups)
    if (g.name == group)
      for (const auto& r : g.rows)
        if (r.key == key) return &r;
  return nullptr;
}
}  // namespace

TEST(PropertySheet, TextAndMultilineTextRows) {
  Session s = test::session_with_drawing();
  doc::Text tc;
  tc.halign = doc::HAlign::Center;
  tc.valign = doc::VAlign::Top;
  tc.align_pt = geom::Vec3{5, 6, 0};
  tc.height = 2.5;
  const auto a = test::add(s, tc);
  doc::Text fit;
  fit.halign = doc::HAlign::Fit;
  fit.align_pt = geom::Vec3{4, 0, 0};
  const auto b = test::add(s, fit);
  doc::MText m;
  m.attach = 5;
  m.height = 2.5;
  const auto c = test::add(s, m);
  const auto& d = test::drawing(s);

  const doc::Handle one[] = {a};
  auto sheet = build_property_sheet(d, one, std::nullopt);
  ASSERT_EQ(sheet.groups.size(), 3u);
  EXPECT_EQ(find_row(sheet, "Text", "justify")->display, "Top center");
  EXPECT_EQ(find_row(sheet, "Geometry", "positionX")->value, 5.0);
  EXPECT_FALSE(find_row(sheet, "Text", "alignmentX"));
  const doc::Handle fits[] = {b};
  sheet = build_property_sheet(d, fits, std::nullopt);
  EXPECT_EQ(find_row(sheet, "Text", "alignmentX")->value, 4.0);
  EXPECT_EQ(find_row(sheet, "Geometry", "positionX")->value, 0.0);
  const doc::Handle both[] = {a, b};
  sheet = build_property_sheet(d, both, std::nullopt);
  EXPECT_TRUE(find_row(sheet, "Text", "justify")->varies);
  EXPECT_EQ(find_row(sheet, "Text", "style")->options.size(), d.text_styles.size());

  const doc::Handle mt[] = {c};
  sheet = build_property_sheet(d, mt, std::nullopt);
  EXPECT_EQ(find_row(sheet, "Text", "justify")->display, "Middle center");
  EXPECT_EQ(find_row(sheet, "Text", "lineSpacing")->display, "1.0000");
  EXPECT_EQ(find_row(sheet, "Text", "lineSpacingDistance")->value, 4.166666666666667);
  EXPECT_EQ(find_row(sheet, "Text", "columns")->value, "None");
  EXPECT_FALSE(find_row(sheet, "Text", "columns")->editable);
  const doc::Handle mixed[] = {a, c};
  EXPECT_EQ(build_property_sheet(d, mixed, std::nullopt).groups.size(), 1u);
}

TEST(PropertySheet, DimensionRows) {
  Session s = test::session_with_drawing();
  doc::Dimension dim;
  dim.overrides["DIMASZ"] = 0.5;
  dim.overrides["DIMPOST"] = "R<> mm";
  const auto a = test::add(s, dim);
  doc::Dimension upper;
  upper.style = "STANDARD";
  const auto b = test::add(s, upper);
  const auto& d = test::drawing(s);
  const doc::Handle one[] = {a};
  auto sheet = build_property_sheet(d, one, std::nullopt);
  ASSERT_EQ(sheet.groups.size(), 8u);
  EXPECT_EQ(sheet.groups[1].name, "Misc");
  EXPECT_TRUE(find_row(sheet, "Lines & Arrows", "arrowSize")->overridden);
  EXPECT_FALSE(find_row(sheet, "Lines & Arrows", "arrowBlock1")->overridden);
  EXPECT_EQ(find_row(sheet, "Primary Units", "prefix")->value, "R");
  EXPECT_EQ(find_row(sheet, "Primary Units", "suffix")->value, " mm");
  EXPECT_TRUE(find_row(sheet, "Primary Units", "suffix")->overridden);
  EXPECT_FALSE(find_row(sheet, "Alternate Units", "altPrefix")->overridden);
  std::vector<std::string> labels;
  for (const auto& r : sheet.groups[5].rows) labels.push_back(r.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Decimal separator", "Dim prefix", "Dim roundoff", "Dim scale linear",
                                              "Dim suffix", "Dim units", "Precision", "Fraction format", "Angle format",
                                              "Angle precision"}));
  const doc::Handle two[] = {a, b};
  sheet = build_property_sheet(d, two, std::nullopt);
  EXPECT_TRUE(find_row(sheet, "Misc", "dimStyle")->varies);
  EXPECT_FALSE(find_row(sheet, "Text", "textStyle")->varies);
}
