#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/plotstyle.hpp"

using namespace doc;

namespace {
std::string error_of(std::string_view text) {
  auto t = PlotStyleTable::from_json_bytes(text);
  return t ? std::string("(read)") : t.error();
}
}  // namespace

TEST(PlotStyleFile, Refusals) {
  const std::string no_marker = "not a Vellmore plot style table (no `vellmorePlotStyleTable`)";
  struct Case {
    std::string text;
    std::string want;  // the whole message, or its start followed by "*"
  };
  const Case cases[] = {
      {"[]", no_marker},
      {R"({"name":"x"})", no_marker},
      {R"({"vellmorePlotStyleTable":"1"})", no_marker},
      {R"({"vellmorePlotStyleTable":-1})", no_marker},
      {R"({"vellmorePlotStyleTable":1.0})", no_marker},
      {R"({"vellmorePlotStyleTable":2})", "plot style table format version 2 is newer than this Vellmore reads"},
      {R"({"vellmorePlotStyleTable":0})", "plot style table format version 0 is newer than this Vellmore reads"},
      {R"({"vellmorePlotStyleTable":1} x)", "not a Vellmore plot style table: *"},
      {"{", "not a Vellmore plot style table: *"},
      {R"({"vellmorePlotStyleTable":1,"styles":[{"screening":300}]})", "bad plot style table: *"},
      {R"({"vellmorePlotStyleTable":1,"styles":[{"end":"Round"}]})", "bad plot style table: unknown variant `Round`*"},
      {R"({"vellmorePlotStyleTable":1,"kind":"Named"})", "bad plot style table: *"},
      {R"({"vellmorePlotStyleTable":1,"name":"a","name":"b"})", "bad plot style table: duplicate field `name`"},
      {R"({"vellmorePlotStyleTable":1,"styles":[{"name":"a","name":"b"}]})", "bad plot style table: duplicate field `name`"},
      {R"({"vellmorePlotStyleTable":1,"styles":[5]})", "bad plot style table: invalid type: integer `5`, expected struct PlotStyle"},
      {R"({"vellmorePlotStyleTable":1,"styles":[["a","",null,false,100,null,null,"object","object","object",1]]})",
       "bad plot style table: invalid length 11*"},
      {R"({"vellmorePlotStyleTable":1,"styles":[{"color":"#12345"}]})", "bad plot style table: colour must be \"#rrggbb\""},
      {R"({"vellmorePlotStyleTable":1,"styles":[{"lineweight":70000}]})", "bad plot style table: *"},
  };
  for (const auto& c : cases) {
    const std::string got = error_of(c.text);
    if (c.want.ends_with('*')) {
      EXPECT_TRUE(got.starts_with(c.want.substr(0, c.want.size() - 1))) << c.text << " -> " << got;
    } else {
      EXPECT_EQ(got, c.want) << c.text;
    }
  }
}

TEST(PlotStyleFile, SizeLimit) {
  std::string text = R"({"vellmorePlotStyleTable":1,"description":")";
  const std::string tail = "\"}";
  text += std::string(4'194'304 - text.size() - tail.size(), 'd') + tail;
  ASSERT_EQ(text.size(), 4'194'304u);
  auto ok = PlotStyleTable::from_json_bytes(text);
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok->description.size(), 255u);
  EXPECT_EQ(error_of(text + " "), "the plot style table file is too large");
}

TEST(PlotStyleFile, ReadsAndNormalises) {
  auto marker_only = PlotStyleTable::from_json_bytes(R"({"vellmorePlotStyleTable":1})");
  ASSERT_TRUE(marker_only);
  EXPECT_EQ(marker_only->kind, PlotStyleKind::ColorDependent);
  EXPECT_EQ(marker_only->styles.size(), 255u);
  EXPECT_EQ(marker_only->styles[254].name, "Color_255");
  EXPECT_TRUE(marker_only->name.empty());

  auto named = PlotStyleTable::from_json_bytes(R"({"vellmorePlotStyleTable":1,"kind":{"named":null}})");
  ASSERT_TRUE(named);
  ASSERT_EQ(named->styles.size(), 1u);
  EXPECT_EQ(named->styles[0].name, "Normal");

  auto styled = PlotStyleTable::from_json_bytes(
      R"({"vellmorePlotStyleTable":1,"kind":"named","extra":[1,2],"styles":[
           {"name":"Normal"},
           {"name":"Red","color":[255,0,0],"screening":150,"lineweight":null,"linetype":"DASHED","end":"round"},
           ["Blue","",null,true,50,null,300,"butt","bevel","slantLeft"]]})");
  ASSERT_TRUE(styled) << styled.error();
  ASSERT_EQ(styled->styles.size(), 3u);
  const PlotStyle& red = styled->styles[1];
  EXPECT_EQ(red.color, (Rgb{255, 0, 0}));
  EXPECT_EQ(red.screening, 100);
  EXPECT_FALSE(red.lineweight);
  EXPECT_EQ(red.linetype, "DASHED");
  EXPECT_EQ(red.end, EndStyle::Round);
  const PlotStyle& blue = styled->styles[2];
  EXPECT_TRUE(blue.grayscale);
  EXPECT_EQ(blue.lineweight, 211);
  EXPECT_EQ(blue.join, JoinStyle::Bevel);
  EXPECT_EQ(blue.fill, FillStyle::SlantLeft);
}

TEST(PlotStyleFile, WriteLayout) {
  PlotStyleTable t;
  t.name = "mine.stb";
  t.kind = PlotStyleKind::Named;
  t.styles.push_back(PlotStyle::new_("Normal"));
  PlotStyle full = PlotStyle::new_("Full");
  full.description = "d";
  full.color = Rgb{255, 8, 0};
  full.grayscale = true;
  full.screening = 99;
  full.linetype = "DOT";
  full.lineweight = 25;
  full.end = EndStyle::Diamond;
  full.join = JoinStyle::Miter;
  full.fill = FillStyle::VerticalBars;
  t.styles.push_back(full);
  const std::string text = t.to_json_text();
  EXPECT_EQ(text,
            "{\n"
            "  \"description\": \"\",\n"
            "  \"kind\": \"named\",\n"
            "  \"name\": \"mine.stb\",\n"
            "  \"styles\": [\n"
            "    {\n"
            "      \"name\": \"Normal\"\n"
            "    },\n"
            "    {\n"
            "      \"color\": \"#ff0800\",\n"
            "      \"description\": \"d\",\n"
            "      \"end\": \"diamond\",\n"
            "      \"fill\": \"verticalBars\",\n"
            "      \"grayscale\": true,\n"
            "      \"join\": \"miter\",\n"
            "      \"linetype\": \"DOT\",\n"
            "      \"lineweight\": 25,\n"
            "      \"name\": \"Full\",\n"
            "      \"screening\": 99\n"
            "    }\n"
            "  ],\n"
            "  \"vellmorePlotStyleTable\": 1\n"
            "}");
  auto back = PlotStyleTable::from_json_bytes(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, t.normalized());

  PlotStyleTable empty;
  EXPECT_NE(empty.to_json_text().find("\"styles\": []"), std::string::npos);
  // Built-in tables survive the file round trip.
  for (const char* name : {"default.ctb", "monochrome.ctb", "grayscale.ctb", "default.stb", "monochrome.stb"}) {
    auto b = *PlotStyleTable::builtin(name);
    EXPECT_EQ(PlotStyleTable::from_json_bytes(b.to_json_text()), b) << name;
  }
  // Text that is not valid UTF-8 is still written.
  PlotStyleTable bad;
  bad.name = "\xFF";
  EXPECT_FALSE(bad.to_json_text().empty());
}
