#include <gtest/gtest.h>

#include <limits>

#include "doc/entity_geometry.hpp"

using namespace doc;

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
}

TEST(PolyfaceFace, Faces) {
  const std::vector<Vec3> v = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  struct Case {
    std::array<std::int32_t, 4> face;
    std::optional<std::array<double, 4>> xs;  // corner x values
    std::uint8_t hidden;
  };
  const Case cases[] = {
      {{1, 2, 3, 0}, std::array<double, 4>{1, 2, 3, 3}, 0},
      {{-1, 2, -3, 0}, std::array<double, 4>{1, 2, 3, 3}, 0b1101},
      {{1, 2, 3, -4}, std::array<double, 4>{1, 2, 3, 4}, 0b1000},
      {{4, -3, 2, 1}, std::array<double, 4>{4, 3, 2, 1}, 0b0010},
      {{1, 2, 5, 4}, std::nullopt, 0},
      {{1, 2, 3, 5}, std::nullopt, 0},
      {{1, 2, 3, -5}, std::nullopt, 0},
      {{0, 2, 3, 4}, std::nullopt, 0},
      {{1, 0, 3, 4}, std::nullopt, 0},
      {{std::numeric_limits<std::int32_t>::min(), 2, 3, 4}, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    auto f = polyface_face(v, c.face);
    ASSERT_EQ(f.has_value(), c.xs.has_value()) << c.face[0] << "," << c.face[1] << "," << c.face[2] << "," << c.face[3];
    if (!f) continue;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(f->corners[k].x, (*c.xs)[k]);
    EXPECT_EQ(f->hidden_edges, c.hidden);
  }
}

TEST(SmallOperations, PointsBounds) {
  auto b = points_bounds({{}, {{0, 0}, {kInf, 1}}, {{2, 3}}, {{1, 5}, {-1, 2}, {0, 7}}});
  ASSERT_EQ(b.size(), 4u);
  EXPECT_FALSE(b[0]);
  EXPECT_FALSE(b[1]);
  EXPECT_EQ(b[2], (std::pair<Vec2, Vec2>{{2, 3}, {2, 3}}));
  EXPECT_EQ(b[3], (std::pair<Vec2, Vec2>{{-1, 2}, {1, 7}}));
}

TEST(SmallOperations, LongestLine) {
  EXPECT_EQ(longest_line("abc", "\\P", 0), 3u);
  EXPECT_EQ(longest_line("ab\\Pabcd\\Pa", "\\P", 0), 4u);
  EXPECT_EQ(longest_line("\xC3\xA9\xC3\xA9\xC3\xA9", "\\P", 0), 3u);  // characters, not bytes
  EXPECT_EQ(longest_line("ab", "\\P", 10), 10u);
  EXPECT_EQ(longest_line("", "\\P", 0), 0u);
}

TEST(SmallOperations, DimMarksDefault) {
  DimMarks m;
  EXPECT_TRUE(dim_marks_is_default(m));
  m.breaks.clear();
  EXPECT_TRUE(dim_marks_is_default(m));
  m.oblique = 0.0;
  EXPECT_FALSE(dim_marks_is_default(m));
  DimMarks n;
  n.breaks.push_back({});
  EXPECT_FALSE(dim_marks_is_default(n));
}

TEST(ToleranceMetrics, StyleLookupAndScale) {
  Tolerance tol;
  tol.style = "mine";
  DimStyle mine = DimStyle::standard();
  mine.name = "MINE";
  mine.text_height = 0.2;
  mine.text_gap = 0.1;
  mine.scale = 2;
  mine.text_style = "Fixed";
  TextStyle fixed = TextStyle::standard();
  fixed.name = "fixed";
  HeaderVars header;
  header.set("DIMSCALE", "3");

  struct Case {
    const char* what;
    double style_scale;
    double text_style_height;
    const char* tol_style;
    double want_h, want_g;
  };
  const Case cases[] = {
      {"style scale", 2, 0, "mine", 0.4, 0.2},
      {"header scale when the style's is 0", 0, 0, "mine", 0.2 * 3, 0.1 * 3},
      {"fixed text height", 2, 0.5, "mine", 0.5, 0.2},
      {"unknown style uses Standard", 2, 0.5, "other", 0.18, 0.09},
  };
  for (const auto& c : cases) {
    mine.scale = c.style_scale;
    fixed.height = c.text_style_height;
    tol.style = c.tol_style;
    const DimStyle styles[] = {mine};
    const TextStyle texts[] = {fixed};
    auto m = tolerance_text_metrics(tol, styles, texts, header);
    EXPECT_DOUBLE_EQ(m.height, c.want_h) << c.what;
    EXPECT_DOUBLE_EQ(m.gap, c.want_g) << c.what;
  }

  // Nothing usable: the height falls back to 0.18 while the gap is taken as it is.
  DimStyle bad = DimStyle::standard();
  bad.text_height = -1;
  bad.text_gap = -0.5;
  const DimStyle only[] = {bad};
  Tolerance std_tol;
  std_tol.style = "standard";
  auto m = tolerance_text_metrics(std_tol, only, {}, HeaderVars{});
  EXPECT_EQ(m.height, 0.18);
  EXPECT_EQ(m.gap, -0.5);
}
