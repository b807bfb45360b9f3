#include <gtest/gtest.h>

#include "doc/hatch_catalog.hpp"
#include "doc/header_vars.hpp"
#include "doc/linetype_catalog.hpp"

using namespace doc;

TEST(LinetypeCatalog, Entries) {
  const auto c = linetypes::catalog();
  ASSERT_EQ(c.size(), 33u);
  EXPECT_EQ(c.front().name, "BORDER");
  EXPECT_EQ(c[17].name, "ISO02W100");
  EXPECT_EQ(c.back().name, "ZIGZAG");
  std::size_t elements = 0;
  for (const auto& lt : c) elements += lt.elements.size();
  EXPECT_EQ(elements, 144u);
  EXPECT_EQ(c.back().description, "Zig zag /\\/\\/\\/\\/");
  EXPECT_EQ(c.back().description.size(), 17u);
  EXPECT_EQ(c[3].description, "Center (2x) ________  __  ________");

  EXPECT_EQ(c[0].pattern_length(), 1.75);
  EXPECT_EQ(c[17].pattern_length(), 15 / 25.4);
  EXPECT_EQ(c[17].elements[0].length, 0.4724409448818898);
  // Dots are zero-length elements.
  for (std::size_t i : {4u, 9u, 10u, 22u}) {
    bool has_dot = false;
    for (const auto& e : c[i].elements) has_dot |= e.length == 0.0;
    EXPECT_TRUE(has_dot) << c[i].name;
  }
  const auto& fence = c[31];
  EXPECT_EQ(fence.name, "FENCELINE1");
  EXPECT_EQ(fence.elements[1].text, "o");
  EXPECT_EQ(fence.elements[1].text_style, "Standard");
  EXPECT_EQ(fence.elements[1].scale, 0.1);
  EXPECT_FALSE(fence.elements[2].text);
}

TEST(LinetypeCatalog, Metric) {
  const auto m = linetypes::to_metric(linetypes::catalog());
  EXPECT_NEAR(m[17].elements[0].length, 12, 1e-12);
  EXPECT_NEAR(m[17].elements[1].length, -3, 1e-12);
  EXPECT_EQ(m[6].elements[0].length, 12.7);
  EXPECT_EQ(m[6].elements[1].length, -6.35);
  EXPECT_EQ(m[6].elements[0].scale, 1.0);
  const auto& fence = m[31].elements;
  EXPECT_EQ(fence[1].length, -0.1 * 25.4);
  EXPECT_EQ(fence[1].scale, 0.1 * 25.4);
  EXPECT_EQ(fence[1].offset_x, -0.035 * 25.4);
  EXPECT_EQ(fence[0].scale, 1.0);
  EXPECT_NEAR(fence[1].length, -2.54, 1e-15);
}

TEST(LinetypeCatalog, CallsAreIndependent) {
  auto a = linetypes::catalog();
  const auto b = linetypes::catalog();
  EXPECT_EQ(a, b);
  a[0].elements[0].length = 9;
  EXPECT_EQ(linetypes::catalog(), b);
}

TEST(LinetypeCatalog, MetricRule) {
  struct Case {
    std::optional<HeaderValue> measurement;
    bool metric;
  };
  const Case cases[] = {{std::nullopt, false}, {HeaderValue(0), false}, {HeaderValue(1), true},
                        {HeaderValue("1"), true}, {HeaderValue(1.0), true}, {HeaderValue(2), false},
                        {HeaderValue("metric"), false}};
  for (const auto& c : cases) {
    HeaderVars h;
    if (c.measurement) h.set("MEASUREMENT", *c.measurement);
    EXPECT_EQ(linetypes::is_metric(h), c.metric);
  }
}

TEST(HatchCatalog, Entries) {
  const auto c = hatch_patterns::catalog();
  ASSERT_EQ(c.size(), 23u);
  EXPECT_EQ(c.front().name, "SOLID");
  EXPECT_TRUE(c.front().lines.empty());
  EXPECT_EQ(c.back().name, "AR-SAND");
  std::size_t families = 0;
  for (const auto& p : c) families += p.lines.size();
  EXPECT_EQ(families, 52u);
  const auto& conc = c[21].lines[0];
  EXPECT_EQ(conc.angle, 50);
  EXPECT_DOUBLE_EQ(conc.delta.x, 6.4);
  EXPECT_DOUBLE_EQ(conc.dashes[1], -9.6);
  EXPECT_EQ(c[2].lines[1].origin.x, 0.176777);
}

TEST(HatchCatalog, Lookup) {
  EXPECT_EQ(hatch_patterns::builtin("ansi31")->name, "ANSI31");
  EXPECT_EQ(hatch_patterns::builtin("Ansi31")->name, "ANSI31");
  EXPECT_FALSE(hatch_patterns::builtin(" ANSI31"));
  EXPECT_FALSE(hatch_patterns::builtin("ANSI3"));

  struct Case {
    std::optional<HeaderValue> measurement;
    double delta_y;
  };
  const Case cases[] = {{std::nullopt, 0.125}, {HeaderValue(0), 0.125}, {HeaderValue(1), 3.175},
                        {HeaderValue("1"), 3.175}, {HeaderValue(1.0), 3.175}};
  for (const auto& c : cases) {
    HeaderVars h;
    if (c.measurement) h.set("MEASUREMENT", *c.measurement);
    auto p = hatch_patterns::for_drawing(h, "ANSI31");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->lines[0].delta.y, c.delta_y);
    EXPECT_EQ(p->lines[0].angle, 45);
  }
  HeaderVars metric;
  metric.set("MEASUREMENT", 1);
  auto a33 = hatch_patterns::for_drawing(metric, "ansi33");
  EXPECT_EQ(a33->lines[1].dashes, (std::vector<double>{3.175, -1.5875}));
  EXPECT_TRUE(hatch_patterns::for_drawing(metric, "SOLID")->lines.empty());
  EXPECT_EQ(hatch_patterns::for_drawing(metric, "AR-SAND")->lines[2].angle, -32.5);
  EXPECT_FALSE(hatch_patterns::for_drawing(metric, "NOPE"));
}
