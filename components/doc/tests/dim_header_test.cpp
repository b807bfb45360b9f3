#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/dim_header.hpp"

using namespace doc;
using nlohmann::json;

namespace {
HeaderVars header_with(std::initializer_list<std::pair<const char*, HeaderValue>> vars) {
  HeaderVars h;
  for (const auto& [k, v] : vars) h.set(k, v);
  return h;
}
}  // namespace

TEST(DimHeader, CurrentStyle) {
  DimStyle iso = DimStyle::iso25();
  const std::vector<DimStyle> styles = {DimStyle::standard(), iso};
  EXPECT_EQ(current_dim_style(HeaderVars{}, styles), &styles[0]);
  EXPECT_EQ(current_dim_style(header_with({{"DIMSTYLE", "iso-25"}}), styles), &styles[1]);
  EXPECT_EQ(current_dim_style(header_with({{"DIMSTYLE", 3}}), styles), &styles[0]);
  EXPECT_EQ(current_dim_style(header_with({{"DIMSTYLE", "none"}}), styles), nullptr);
}

TEST(DimHeader, Overrides) {
  const std::vector<DimStyle> styles = {DimStyle::standard()};
  struct Case {
    const char* what;
    HeaderVars header;
    json want;
  };
  const Case cases[] = {
      {"equal to the style", header_with({{"DIMSTYLE", "standard"}, {"DIMTXT", 0.18}}), json::object()},
      {"differs", header_with({{"DIMSTYLE", "standard"}, {"DIMTXT", 0.25}}), json{{"textHeight", 0.25}}},
      {"name in other case", header_with({{"DIMTXSTY", "STANDARD"}}), json::object()},
      {"refused value", header_with({{"DIMTXT", 0}}), json::object()},
      {"coerced flag", header_with({{"DIMTIH", 0}, {"DIMTOH", 1}}), json{{"textInsideHorizontal", false}}},
      {"colour", header_with({{"DIMCLRD", 1}}), json{{"dimLineColor", {{"kind", "index"}, {"value", 1}}}}},
      {"point fits nothing", header_with({{"DIMASZ", geom::Vec3{1, 2, 3}}}), json::object()},
      {"missing style", header_with({{"DIMSTYLE", "Nope"}, {"DIMTXT", 0.25}}), json::object()},
  };
  for (const auto& c : cases) EXPECT_EQ(header_dim_overrides(c.header, styles), c.want) << c.what;
}

TEST(DimHeader, Sync) {
  DimStyle two = DimStyle::standard();
  two.name = "Two";
  two.decimals = 2;
  const std::vector<DimStyle> styles = {DimStyle::standard(), two};
  HeaderVars h = header_with({{"DIMSTYLE", "Two"},
                              {"DIMDEC", 4},
                              {"DIMCLRD", 0},
                              {"DIMTXT", "x"},
                              {"DIMTIH", 0},
                              {"DIMSCALE", 7},
                              {"DIMGAP", geom::Vec3{}},
                              {"DIMBLK", 5}});
  sync_header_dim_vars(h, styles);
  EXPECT_EQ(*h.get("DIMDEC"), HeaderValue(2));
  EXPECT_EQ(h.get("DIMCLRD"), nullptr);
  EXPECT_EQ(h.get("DIMTXT"), nullptr);  // a text cannot hold the real
  EXPECT_EQ(*h.get("DIMTIH"), HeaderValue(1));
  EXPECT_EQ(*h.get("DIMSCALE"), HeaderValue(1));  // whole real into an integer variable
  EXPECT_EQ(h.get("DIMGAP"), nullptr);
  EXPECT_EQ(h.get("DIMBLK"), nullptr);
  EXPECT_EQ(h.get("DIMASZ"), nullptr);  // never created
  EXPECT_TRUE(header_dim_overrides(h, styles).empty());

  HeaderVars missing = header_with({{"DIMSTYLE", "Nope"}, {"DIMDEC", 4}});
  const HeaderVars before = missing;
  sync_header_dim_vars(missing, styles);
  EXPECT_EQ(missing, before);
}

TEST(DimHeader, RelocateDimLine) {
  struct Case {
    const char* what;
    std::uint8_t text_above;
    std::uint8_t text_move;
    double want_y;
  };
  const Case cases[] = {
      {"above", 1, 0, 3 - 0.18},
      {"centred", 0, 0, 3},
      {"below", 4, 0, 3 + 0.18},
      {"text moves alone", 1, 1, 7},
  };
  for (const auto& c : cases) {
    DimStyle s = DimStyle::standard();
    s.text_above = c.text_above;
    s.text_move = c.text_move;
    Dimension d;
    d.kind.type = DimKind::Type::Linear;
    d.defpt = {0, 7, 1};
    d.text_mid = {5, 3, 0};
    d.user_text_pos = true;
    relocate_dim_line(s, d, 1.0);
    EXPECT_NEAR(d.defpt.y, c.want_y, 1e-12) << c.what;
    EXPECT_NEAR(d.defpt.x, 0, 1e-12) << c.what;
    EXPECT_EQ(d.defpt.z, 1) << c.what;
  }

  // Aligned along +y: the line moves in x; a degenerate direction leaves it.
  DimStyle s = DimStyle::standard();
  s.text_above = 0;
  Dimension a;
  a.kind.type = DimKind::Type::Aligned;
  a.p13 = {0, 0, 0};
  a.p14 = {0, 10, 0};
  a.defpt = {-5, 0, 0};
  a.text_mid = {-2, 4, 0};
  a.user_text_pos = true;
  Dimension same = a;
  relocate_dim_line(s, a, 1.0);
  EXPECT_NEAR(a.defpt.x, -2, 1e-12);
  same.p14 = same.p13;
  relocate_dim_line(s, same, 1.0);
  EXPECT_EQ(same.defpt.x, -5);
  Dimension radial;
  radial.kind.type = DimKind::Type::Radius;
  radial.user_text_pos = true;
  radial.text_mid = {1, 1, 0};
  relocate_dim_line(s, radial, 1.0);
  EXPECT_EQ(radial.defpt, (Vec3{}));
}

// Text at its default place is put midway along the dimension line, off it by the style's vertical
// placement; moved text, text that moves on its own and other kinds are left alone.
TEST(DimHeader, PlaceTextByStyle) {
  struct Case {
    const char* what;
    DimKind::Type type;
    Vec3 p13, p14, defpt;
    std::uint8_t text_above;
    double scale, dimscale;
    std::uint8_t text_move;
    bool user;
    Vec3 want;
  };
  const Vec3 kept{7, 7, 7};
  const Case cases[] = {
      {"linear, above, style scale", DimKind::Type::Linear, {0, 0, 0}, {10, 0, 0}, {0, 5, 1}, 1, 2, 9, 0, false,
       {5, 5.36, 1}},
      {"linear, centred", DimKind::Type::Linear, {0, 0, 0}, {10, 0, 0}, {0, 5, 0}, 0, 1, 1, 0, false, {5, 5, 0}},
      {"aligned up the y axis, DIMSCALE when the style's scale is 0", DimKind::Type::Aligned, {0, 0, 0}, {0, 10, 0},
       {-5, 0, 0}, 1, 0, 3, 0, false, {-5.54, 5, 0}},
      {"neither scale usable: 1", DimKind::Type::Linear, {0, 0, 0}, {10, 0, 0}, {0, 5, 0}, 1, -1, 0, 0, false,
       {5, 5.18, 0}},
      {"moved by the user", DimKind::Type::Linear, {0, 0, 0}, {10, 0, 0}, {0, 5, 0}, 1, 1, 1, 0, true, kept},
      {"text moves on its own", DimKind::Type::Linear, {0, 0, 0}, {10, 0, 0}, {0, 5, 0}, 1, 1, 1, 2, false, kept},
      {"radius", DimKind::Type::Radius, {0, 0, 0}, {10, 0, 0}, {0, 5, 0}, 1, 1, 1, 0, false, kept},
      {"aligned without a direction", DimKind::Type::Aligned, {1, 1, 0}, {1, 1, 0}, {0, 5, 0}, 1, 1, 1, 0, false,
       kept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DimStyle s = DimStyle::standard();
    s.text_above = c.text_above;
    s.scale = c.scale;
    s.text_move = c.text_move;
    Dimension d;
    d.kind.type = c.type;
    d.p13 = c.p13;
    d.p14 = c.p14;
    d.defpt = c.defpt;
    d.text_mid = kept;
    d.user_text_pos = c.user;
    s.place_text(d, c.dimscale);
    EXPECT_NEAR(d.text_mid.x, c.want.x, 1e-12);
    EXPECT_NEAR(d.text_mid.y, c.want.y, 1e-12);
    EXPECT_EQ(d.text_mid.z, c.want.z);
  }
}
