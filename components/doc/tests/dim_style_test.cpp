#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "doc/dim_style.hpp"

using namespace doc;
using nlohmann::json;

TEST(DimStyle, FieldKey) {
  struct Case {
    const char* name;
    std::optional<std::string_view> want;
  };
  const Case cases[] = {
      {"DIMASZ", "arrowSize"},   {"dimasz", "arrowSize"},     {"DiMaSz", "arrowSize"},
      {"arrowSize", "arrowSize"}, {"ARROWSIZE", "arrowSize"}, {"DIMBLK1", "arrowBlock1"},
      {"dimjogang", "jogAngle"},  {"NAME", "name"},           {"Annotative", "annotative"},
      {"$DIMASZ", std::nullopt},  {"DIMSTYLE", std::nullopt}, {"", std::nullopt},
      {"arrow Size", std::nullopt}, {" DIMASZ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(dimstyle::field_key(c.name), c.want) << c.name;
}

TEST(DimStyle, NameTablesAreConsistent) {
  EXPECT_EQ(dimstyle::field_keys().size(), 71u);
  ASSERT_EQ(dimstyle::dim_names().size(), 69u);
  EXPECT_STREQ(dimstyle::dim_names().front().dim, "DIMSCALE");
  EXPECT_STREQ(dimstyle::dim_names().back().dim, "DIMJOGANG");
  // Every DIM row names a distinct real field key, and every key but name and annotative has a row.
  std::set<std::string> keys;
  for (const auto& row : dimstyle::dim_names()) {
    EXPECT_EQ(dimstyle::field_key(row.dim), std::string_view(row.key));
    keys.insert(row.key);
  }
  EXPECT_EQ(keys.size(), 69u);
  for (const char* k : dimstyle::field_keys()) {
    if (std::string_view(k) != "name" && std::string_view(k) != "annotative") EXPECT_TRUE(keys.count(k)) << k;
  }
}

TEST(DimStyle, StandardJson) {
  const json j = dim_style_to_json(DimStyle::standard());
  EXPECT_EQ(j.size(), 71u);
  EXPECT_EQ(j["dimLineweight"], -2);
  EXPECT_EQ(j["extLineweight"], -2);
  EXPECT_EQ(j["decimalSeparator"], ".");
  EXPECT_EQ(j["name"], "Standard");
  EXPECT_EQ(j["textStyle"], "Standard");
  EXPECT_EQ(j["dimLineColor"], json::parse(R"({"kind":"byBlock"})"));
  EXPECT_EQ(j["altFactor"], 25.4);
  EXPECT_EQ(j["fit"], 3);
  EXPECT_EQ(dim_style_from_json(j), DimStyle::standard());

  DimStyle odd = DimStyle::iso25();
  odd.scale = std::numeric_limits<double>::infinity();
  const json jo = dim_style_to_json(odd);
  EXPECT_TRUE(jo["scale"].is_null());
  EXPECT_FALSE(dim_style_from_json(jo));
}

TEST(DimStyle, JsonRead) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {R"({})", true},
      {R"({"decimals":2.5})", false},
      {R"({"decimals":-1})", false},
      {R"({"decimals":256})", false},
      {R"({"decimals":null})", false},
      {R"({"tolerance":1})", false},
      {R"({"dimLineweight":-32769})", false},
      {R"({"dimLineweight":40000})", false},
      {R"({"dimLineColor":{"kind":"index"}})", false},
      {R"({"name":3})", false},
      {R"([])", true},
      {R"("Standard")", false},
      {R"(5)", false},
  };
  for (const auto& c : cases) EXPECT_EQ(dim_style_from_json(json::parse(c.text)).has_value(), c.ok) << c.text;

  EXPECT_EQ(*dim_style_from_json(json::parse("{}")), DimStyle::standard());
  auto named = dim_style_from_json(json::parse(R"({"name":"Mine","Scale":5,"other":true})"));
  ASSERT_TRUE(named);
  DimStyle want = DimStyle::standard();
  want.name = "Mine";
  EXPECT_EQ(*named, want);  // "Scale" with a capital is not a key
  auto as_int = dim_style_from_json(json::parse(R"({"scale":2})"));
  ASSERT_TRUE(as_int);
  EXPECT_EQ(as_int->scale, 2.0);
  EXPECT_NE(dim_style_from_json(json::parse("7")).error().find("struct DimStyle"), std::string::npos);
}

TEST(DimStyle, JsonArrayForm) {
  auto short_arr = dim_style_from_json(json::parse(R"(["A", 2.0, 0.5])"));
  ASSERT_TRUE(short_arr);
  EXPECT_EQ(short_arr->name, "A");
  EXPECT_EQ(short_arr->scale, 2.0);
  EXPECT_EQ(short_arr->arrow_size, 0.5);
  EXPECT_EQ(short_arr->text_height, 0.18);

  json full = json::array();
  const json obj = dim_style_to_json(DimStyle::iso25());
  for (const char* k : dimstyle::field_keys()) full.push_back(obj[k]);
  EXPECT_EQ(dim_style_from_json(full), DimStyle::iso25());
  full.push_back(1);
  EXPECT_FALSE(dim_style_from_json(full));
}

TEST(DimStyle, Iso25DiffersInFifteenFields) {
  const json a = dim_style_to_json(DimStyle::standard());
  const json b = dim_style_to_json(DimStyle::iso25());
  std::set<std::string> diff;
  for (const auto& [k, v] : a.items()) {
    if (b[k] != v) diff.insert(k);
  }
  const std::set<std::string> want = {"name",        "arrowSize",  "extOffset",       "extExtend",
                                      "textHeight",  "textGap",    "decimals",        "textAbove",
                                      "textInsideHorizontal", "textOutsideHorizontal", "centerMark",
                                      "zeroSuppression", "baselineSpacing", "forceLineInside", "tolJust"};
  EXPECT_EQ(diff, want);
  EXPECT_EQ(b["name"], "ISO-25");
  EXPECT_EQ(b["zeroSuppression"], 8);
  EXPECT_EQ(b["tolJust"], 0);
}

TEST(DimStyleApply, CoercionAndRanges) {
  struct Case {
    const char* patch;
    const char* key;     // field key to check
    json want;           // the field's JSON value afterwards
    bool refused;
  };
  const json byblock = json::parse(R"({"kind":"byBlock"})");
  const json bylayer = json::parse(R"({"kind":"byLayer"})");
  const Case cases[] = {
      {R"({"DIMASZ":"0.25"})", "arrowSize", 0.25, false},
      {R"({"DIMASZ":-1})", "arrowSize", 0.18, true},
      {R"({"DIMTIH":"Yes"})", "textInsideHorizontal", true, false},
      {R"({"DIMTIH":"ON"})", "textInsideHorizontal", true, false},
      {R"({"DIMTIH":1})", "textInsideHorizontal", true, false},
      {R"({"DIMTIH":"no"})", "textInsideHorizontal", false, false},
      {R"({"DIMTIH":"0"})", "textInsideHorizontal", false, false},
      {R"({"DIMTIH":""})", "textInsideHorizontal", false, false},
      {R"({"DIMTIH":" yes"})", "textInsideHorizontal", false, false},
      {R"({"DIMDEC":2.6})", "decimals", 3, false},
      {R"({"DIMDEC":8.4})", "decimals", 8, false},
      {R"({"DIMDEC":9})", "decimals", 4, true},
      {R"({"DIMDEC":-0.4})", "decimals", 4, true},
      {R"({"DIMDEC":"2"})", "decimals", 2, false},
      {R"({"DIMADEC":-1})", "angularDecimals", 0, false},
      {R"({"DIMADEC":-1.2})", "angularDecimals", 0, true},
      {R"({"DIMTAD":300})", "textAbove", 0, true},
      {R"({"DIMLWD":"ByLayer"})", "dimLineweight", -1, false},
      {R"({"DIMLWD":" default "})", "dimLineweight", -3, false},
      {R"({"DIMLWD":25.4})", "dimLineweight", 25, false},
      {R"({"DIMLWD":212})", "dimLineweight", -2, true},
      {R"({"DIMLWD":"thick"})", "dimLineweight", -2, true},
      {R"({"DIMCLRD":0})", "dimLineColor", byblock, false},
      {R"({"DIMCLRD":7})", "dimLineColor", json::parse(R"({"kind":"index","value":7})"), false},
      {R"({"DIMCLRD":256})", "dimLineColor", bylayer, false},
      {R"({"DIMCLRD":-5})", "dimLineColor", bylayer, false},
      {R"({"DIMCLRD":40000})", "dimLineColor", byblock, true},
      {R"({"DIMCLRD":1.5})", "dimLineColor", byblock, true},
      {R"({"DIMCLRD":"red"})", "dimLineColor", json::parse(R"({"kind":"index","value":1})"), false},
      {R"({"DIMCLRD":"puce"})", "dimLineColor", byblock, true},
      {R"({"DIMCLRD":{"kind":"index","value":3}})", "dimLineColor", json::parse(R"({"kind":"index","value":3})"), false},
      {R"({"DIMPOST":5})", "post", "5", false},
      {R"({"DIMPOST":2.0})", "post", "2", false},
      {R"({"DIMPOST":0.5})", "post", "0.5", false},
      {R"({"DIMPOST":true})", "post", "", true},
      {R"({"DIMJOGANG":4.9})", "jogAngle", 45.0, true},
      {R"({"DIMJOGANG":90.5})", "jogAngle", 45.0, true},
      {R"({"DIMJOGANG":5})", "jogAngle", 5, false},
      {R"({"DIMJOGANG":90})", "jogAngle", 90, false},
      {R"({"DIMSCALE":0})", "scale", 0, false},
      {R"({"DIMTXT":0})", "textHeight", 0.18, true},
      {R"({"DIMTFAC":0})", "tolScale", 1.0, true},
      {R"({"DIMSCALE":"inf"})", "scale", 1.0, true},
      {R"({"DIMSCALE":" 2.5 "})", "scale", 2.5, false},
      {R"({"DIMSCALE":"abc"})", "scale", 1.0, true},
      {R"({"DIMSCALE":true})", "scale", 1, false},
      {R"({"DIMSCALE":null})", "scale", 1.0, true},
      {R"({"DIMATFIT":4})", "fit", 3, true},
      {R"({"DIMTMOVE":3})", "textMove", 0, true},
  };
  for (const auto& c : cases) {
    DimStyle s = DimStyle::standard();
    auto refused = s.apply_json(json::parse(c.patch));
    const json j = dim_style_to_json(s);
    EXPECT_EQ(j[c.key], c.want) << c.patch;
    EXPECT_EQ(!refused.empty(), c.refused) << c.patch;
  }
}

TEST(DimStyleApply, WinnersNamesAndUnknownKeys) {
  DimStyle s = DimStyle::standard();
  // "DIMASZ" sorts before "arrowSize": the later member wins and the other is skipped silently.
  EXPECT_TRUE(s.apply_json(json::parse(R"({"DIMASZ":0.25,"arrowSize":0.3})")).empty());
  EXPECT_EQ(s.arrow_size, 0.3);

  auto refused = s.apply_json(json::parse(R"({"name":"Other","bogus":1,"DIMTXT":0.5,"DIMGAP":"x"})"));
  EXPECT_EQ(refused, (std::vector<std::string>{"DIMGAP", "bogus", "name"}));
  EXPECT_EQ(s.name, "Standard");
  EXPECT_EQ(s.text_height, 0.5);  // applied despite the refusals around it
  EXPECT_EQ(s.text_gap, 0.09);
}

TEST(DimStyleApply, WithOverrides) {
  const DimStyle base = DimStyle::standard();
  std::map<std::string, json> overrides{{"textHeight", 0.25}, {"dimLineColor", {{"kind", "index"}, {"value", 1}}},
                                        {"scale", "bad"}};
  const DimStyle s = base.with_overrides(overrides);
  EXPECT_EQ(s.text_height, 0.25);
  EXPECT_EQ(s.dim_line_color, Color::from_index(1));
  EXPECT_EQ(s.scale, 1.0);
  EXPECT_EQ(base, DimStyle::standard());
  EXPECT_EQ(base.with_overrides(std::map<std::string, json>{}), base);
  EXPECT_EQ(base.with_overrides(json::object()), base);
}
