#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "doc/entity/tolerance.hpp"

using namespace doc;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// One character is half the height wide.
double measure(std::string_view text, double h) { return static_cast<double>(text.size()) * h * 0.5; }

FrameItem txt(std::string s) { return {false, std::move(s), 0}; }
FrameItem sym(GdtSymbol c) { return {true, {}, c}; }

}  // namespace

namespace doc {
void PrintTo(const FrameItem& it, std::ostream* os) {
  if (it.symbol) {
    *os << "symbol " << int(it.code);
  } else {
    *os << "text '" << it.text << "'";
  }
}
}  // namespace doc

TEST(ToleranceText, Parse) {
  struct Case {
    const char* text;
    std::vector<FrameRow> want;
  };
  const Case cases[] = {
      {"{\\Fgdt;j}%%v0.05", {{{sym(0)}, {txt("0.05")}}}},
      {"%%C%%D25%%X%%p1%%%", {{{sym(14), txt("\u00B025%%x\u00B11%")}}}},
      {"{\\FGDT;j}", {{{sym(0)}}}},
      {"{\\Fgd;j}", {{{txt("j")}}}},
      {"{\\Fxgdt;j}", {{{txt("j")}}}},
      {"{\\Fgdt|b0|i0;j}", {{{sym(0)}}}},
      {"{\\Fgdt;oJj}j", {{{txt("oJ"), sym(0), txt("j")}}}},
      {"a\\Pb\\pc", {{{txt("a")}}, {{txt("b\\pc")}}}},
      {"a^Jb^c\nd\re", {{{txt("a")}}, {{txt("b^c")}}, {{txt("de")}}}},
      {"\\H2.5x;big\\Lu\\~\\{x\\}\\\\", {{{txt("bigu {x}\\")}}}},
      {"a\\Hnever", {{{txt("a")}}}},
      {"a%%", {{{txt("a")}}}},
      {"5%", {{{txt("5%")}}}},
      {"}j", {{{txt("j")}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_tolerance_text(c.text), c.want) << c.text;
}

TEST(ToleranceText, Limits) {
  std::string rows;
  for (int i = 0; i < 9; ++i) rows += "r" + std::to_string(i) + "^J";
  auto parsed = parse_tolerance_text(rows);
  ASSERT_EQ(parsed.size(), 8u);
  EXPECT_EQ(parsed.back()[0][0].text, "r7");

  std::string comps;
  for (int i = 0; i < 13; ++i) comps += "c" + std::to_string(i) + "%%v";
  comps += "end";
  auto row = parse_tolerance_text(comps);
  ASSERT_EQ(row.size(), 1u);
  ASSERT_EQ(row[0].size(), 12u);
  EXPECT_EQ(row[0][11][0].text, "c11c12end");

  // Only the first 4096 characters are read.
  auto long_text = parse_tolerance_text(std::string(5000, 'x'));
  EXPECT_EQ(long_text[0][0][0].text.size(), 4096u);
}

TEST(ToleranceFrame, EmptyFrames) {
  for (const char* t : {"", "%%v%%v", "^J", "  %%v  "}) {
    auto l = layout_tolerance_frame(t, {3, 4}, 0, 1, 0.25, measure);
    EXPECT_TRUE(l.lines.empty() && l.shapes.empty() && l.texts.empty()) << t;
    EXPECT_EQ(l.bounds.min, (Vec2{3, 4})) << t;
    EXPECT_EQ(l.bounds.max, (Vec2{3, 4})) << t;
  }
  auto l = layout_tolerance_frame("", {kInf, 4}, 0, 1, 0.25, measure);
  EXPECT_EQ(l.bounds.min, (Vec2{0, 0}));
}

TEST(ToleranceFrame, SymbolAndValue) {
  const double h = 1.0;
  auto l = layout_tolerance_frame("{\\Fgdt;j}%%v0.05", {0, 0}, 0, h, 0.25, measure);
  // Symbol compartment: content h, width max(h + 2g, 2h) = 2h; text compartment 4 × 0.5 + 0.5 = 2.5.
  ASSERT_EQ(l.texts.size(), 1u);
  EXPECT_EQ(l.texts[0].text, "0.05");
  EXPECT_DOUBLE_EQ(l.texts[0].position.x, 2.25);
  EXPECT_DOUBLE_EQ(l.texts[0].position.y, -0.5);
  EXPECT_EQ(l.texts[0].height, h);
  ASSERT_EQ(l.shapes.size(), 3u);  // circle and two lines of the position symbol
  EXPECT_EQ(l.shapes[0].kind, SymbolShape::Kind::Circle);
  EXPECT_DOUBLE_EQ(l.shapes[0].center.x, 1.0);
  EXPECT_DOUBLE_EQ(l.shapes[0].center.y, 0.0);
  EXPECT_DOUBLE_EQ(l.shapes[0].radius, 0.3);
  // Lines: two left edges, the right edge, the top and the bottom.
  ASSERT_EQ(l.lines.size(), 5u);
  EXPECT_EQ(l.lines[1].first, (Vec2{2, 1}));
  EXPECT_EQ(l.lines[2].first, (Vec2{4.5, 1}));
  EXPECT_EQ(l.bounds.min, (Vec2{0, -1}));
  EXPECT_EQ(l.bounds.max, (Vec2{4.5, 1}));
}

TEST(ToleranceFrame, RowTopLines) {
  struct Case {
    const char* text;
    std::size_t lines;
    Vec2 second_top_from;
  };
  // Row widths with a gap of 0.25: "aaaa" 2.5, "a" 2 (the 2h minimum), "aaaaaa" 3.5.
  const Case cases[] = {
      {"aaaa^Ja", 4 + 3, {}},
      {"aaaa^Jaaaaaa", 4 + 4, {2.5, -1}},
  };
  for (const auto& c : cases) {
    auto l = layout_tolerance_frame(c.text, {0, 0}, 0, 1, 0.25, measure);
    EXPECT_EQ(l.lines.size(), c.lines) << c.text;
    if (c.lines == 8) EXPECT_EQ(l.lines[6].first, c.second_top_from) << c.text;
  }
}

TEST(ToleranceFrame, HeightGapAndMeasure) {
  struct Case {
    double height, gap;
    double want_h, want_g;
  };
  const Case cases[] = {
      {0, 0.1, 0.18, 0.1},   {-1, 0.1, 0.18, 0.1}, {kInf, 0.1, 0.18, 0.1}, {1, 0, 1, 0.25},
      {1, 10, 1, 2},         {1, -0.5, 1, 0.5},    {1, kInf, 1, 0.5},      {1e13, 0, 1e12, 2.5e11},
  };
  for (const auto& c : cases) {
    // A single text of measured width 0 makes the compartment max(2g, 2h) wide.
    auto l = layout_tolerance_frame("x", {0, 0}, 0, c.height, c.gap, [](std::string_view, double) { return 0.0; });
    ASSERT_EQ(l.texts.size(), 1u);
    EXPECT_DOUBLE_EQ(l.texts[0].height, c.want_h) << c.height << " " << c.gap;
    EXPECT_DOUBLE_EQ(l.bounds.max.x, std::max(2 * c.want_g, 2 * c.want_h)) << c.height << " " << c.gap;
  }
  auto wide = layout_tolerance_frame("x", {0, 0}, 0, 1, 0.25, [](std::string_view, double) { return 1e9; });
  EXPECT_DOUBLE_EQ(wide.bounds.max.x, 4096 + 0.5);
  auto nan = layout_tolerance_frame("x", {0, 0}, 0, 1, 0.25,
                                    [](std::string_view, double) { return std::numeric_limits<double>::quiet_NaN(); });
  EXPECT_DOUBLE_EQ(nan.bounds.max.x, 2);
}

TEST(ToleranceFrame, Rotation) {
  auto l = layout_tolerance_frame("{\\Fgdt;d}", {10, 0}, std::numbers::pi / 2, 1, 0.25, measure);
  // Row rectangle 0..2 × -1..1 turned a quarter: x from 9 to 11, y from 0 to 2.
  EXPECT_NEAR(l.bounds.min.x, 9, 1e-12);
  EXPECT_NEAR(l.bounds.max.x, 11, 1e-12);
  EXPECT_NEAR(l.bounds.min.y, 0, 1e-12);
  EXPECT_NEAR(l.bounds.max.y, 2, 1e-12);
  ASSERT_EQ(l.shapes[0].kind, SymbolShape::Kind::Arc);
  EXPECT_NEAR(l.shapes[0].start, std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(l.shapes[0].end, 3 * std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(l.shapes[0].radius, 0.45, 1e-12);
}

TEST(GdtSymbol, Table) {
  EXPECT_EQ(gdt::glyph(0), 'j');
  EXPECT_EQ(gdt::glyph(15), 'm');
  EXPECT_EQ(gdt::glyph(40), 'p');
  EXPECT_EQ(gdt::name(10), "surfaceprofile");
  EXPECT_EQ(gdt::from_glyph('p'), 18);
  EXPECT_FALSE(gdt::from_glyph('o'));
  // Every code has shapes; unknown codes draw as position.
  for (GdtSymbol c = 0; c <= 18; ++c) EXPECT_FALSE(gdt_symbol_shapes(c).empty()) << int(c);
  EXPECT_EQ(gdt_symbol_shapes(99), gdt_symbol_shapes(0));
  auto runout = gdt_symbol_shapes(12);
  ASSERT_EQ(runout.size(), 2u);
  ASSERT_EQ(runout[1].kind, SymbolShape::Kind::Triangle);
  EXPECT_EQ(runout[1].points[0], (Vec2{0.7, 0.95}));
  EXPECT_NEAR((runout[1].points[1] - runout[1].points[2]).length(), 0.2, 1e-12);
}

TEST(GdtSymbol, Parse) {
  struct Case {
    const char* word;
    std::optional<GdtSymbol> want;
  };
  const Case cases[] = {
      {"Perpendicularity", 4}, {"PERPENDICULARITY", 4}, {"perpendicular-ity", 4}, {"perpendicular", std::nullopt},
      {"%%C", 14},             {"M", 15},               {"x", std::nullopt},      {"True Position", 0},
      {"profile-of-a-surface", 10}, {"Circular_Runout", 12}, {"\xC3\x98", 14},     {"\xE2\x8C\x80", 14},
      {"S", 17},               {"projected", 18},       {"", std::nullopt},       {"true\tposition", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(gdt::parse(c.word), c.want) << c.word;
}

TEST(ToleranceText, Build) {
  ToleranceRow full;
  full.symbol = 0;
  full.tol1 = ToleranceCell{"0.05", "MMC", true};
  full.datums = {{"A", std::nullopt}, {"B", std::nullopt}, {"C", std::nullopt}, {"D", std::nullopt}};
  ToleranceSpec frame;
  frame.rows = {full};
  EXPECT_EQ(tolerance_frame_text(frame), "{\\Fgdt;j}%%v{\\Fgdt;n}0.05{\\Fgdt;m}%%v%%vA%%vB%%vC");

  ToleranceRow only_symbol;
  only_symbol.symbol = 7;
  ToleranceRow symbol_datum;
  symbol_datum.symbol = 3;
  symbol_datum.datums = {{" A ", "lmc"}};
  frame.rows = {only_symbol, ToleranceRow{}, symbol_datum};
  frame.projected = true;
  frame.datum_id = " X ";
  EXPECT_EQ(tolerance_frame_text(frame), "{\\Fgdt;c}^J{\\Fgdt;f}%%v%%v%%vA{\\Fgdt;l}^J{\\Fgdt;p}^JX");

  frame = ToleranceSpec{};
  for (int i = 0; i < 9; ++i) frame.rows.push_back(only_symbol);
  std::string eight = "{\\Fgdt;c}";
  for (int i = 1; i < 8; ++i) eight += "^J{\\Fgdt;c}";
  EXPECT_EQ(tolerance_frame_text(frame), eight);
  EXPECT_EQ(tolerance_frame_text(ToleranceSpec{}), "");

  EXPECT_EQ(tolerance_cell_text(ToleranceCell{"  ", "xyz", false}), "");
  EXPECT_EQ(tolerance_cell_text(ToleranceCell{"  ", "lmc", false}), "{\\Fgdt;l}");
  EXPECT_EQ(tolerance_cell_text(ToleranceCell{"", std::nullopt, true}), "{\\Fgdt;n}");
  EXPECT_EQ(tolerance_cell_text(std::nullopt), "");
  EXPECT_EQ(tolerance_cell_text(ToleranceCell{"1", "projected", false}), "1");
}

TEST(ToleranceText, Escape) {
  EXPECT_EQ(escape_gdt_text("50%"), "50%%%");
  EXPECT_EQ(escape_gdt_text("a{b}"), "a\\{b\\}");
  EXPECT_EQ(escape_gdt_text("a\\b"), "a\\\\b");
  EXPECT_EQ(escape_gdt_text("a\nb\rc^d"), "a b c d");
  EXPECT_EQ(escape_gdt_text(std::string(300, 'x')), std::string(256, 'x'));
  std::string wide;
  for (int i = 0; i < 300; ++i) wide += "\xC3\xA9";
  EXPECT_EQ(escape_gdt_text(wide).size(), 512u);
  // What the builder writes reads back as the same text.
  auto rows = parse_tolerance_text(escape_gdt_text("5% {x}\\y"));
  EXPECT_EQ(rows[0][0][0].text, "5% {x}\\y");
}
