#include <gtest/gtest.h>

#include "engine/pick.hpp"
#include "engine/select.hpp"
#include "engine/spatial.hpp"

using namespace engine;
using geom::Extents;
using geom::Vec2;

namespace {

struct Scene {
  doc::Drawing d = doc::Drawing::new_();
  doc::Handle add(doc::EntityKind k, std::optional<std::string> layout = std::nullopt, std::string layer = "0") {
    doc::Common c;
    c.layer = std::move(layer);
    auto h = d.add_entity(layout, c, std::move(k));
    EXPECT_TRUE(h);
    return *h;
  }
  // Fills model space past the index threshold with far-away points so the index path runs too.
  void pad(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) add(doc::Point{{1e6 + static_cast<double>(i), 1e6, 0}});
  }
};

doc::EntityKind line(double x0, double y0, double x1, double y1) { return doc::Line{{x0, y0, 0}, {x1, y1, 0}}; }
doc::EntityKind circle(double x, double y, double r) { return doc::Circle{{x, y, 0}, r}; }
doc::EntityKind square_pline(double x0, double y0, double x1, double y1) {
  doc::LwPolyline p;
  p.vertices = {{{x0, y0}}, {{x1, y0}}, {{x1, y1}}, {{x0, y1}}};
  p.closed = true;
  return p;
}
// A table of one 18 x 2 cell: a box kind whose inside counts as on it.
doc::EntityKind table(double x, double y) {
  doc::Table t;
  t.insert = {x, y + 2, 0};
  t.col_widths = {18};
  t.row_heights = {2};
  t.cells = {{doc::TableCell{}}};
  return t;
}
doc::EntityKind solid(double x0, double y0, double x1, double y1) {
  doc::Solid s;
  s.corners = {doc::Vec3{x0, y0, 0}, {x1, y0, 0}, {x0, y1, 0}, {x1, y1, 0}};
  return s;
}
doc::EntityKind hatch_with_island() {
  doc::Hatch h;
  h.solid = true;
  h.pattern = "SOLID";
  auto loop = [](double a, double b) {
    doc::HatchLoop l;
    l.vertices = {{{a, a}}, {{b, a}}, {{b, b}}, {{a, b}}};
    return l;
  };
  h.loops = {loop(200, 210), loop(204, 206)};
  return h;
}

}  // namespace

TEST(Pick, EntityUnderPoint) {
  for (const std::size_t padding : {0u, 300u}) {
    SpatialIndex::clear_cache();
    Scene s;
    s.pad(padding);
    const auto first = s.add(line(0, 0, 10, 0));
    const auto later = s.add(line(0, 0.05, 10, 0.05));
    const auto pline = s.add(square_pline(20, 0, 30, 10));
    const auto txt = s.add(table(40, 0));
    const auto hatch = s.add(hatch_with_island());
    s.d.layers.push_back(doc::Layer::new_("Off"));
    s.d.layers.back().on = false;
    s.add(circle(60, 0, 1), std::nullopt, "Off");
    const auto ray = s.add(doc::Ray{{{100, 100, 0}, {1, 0, 0}}});
    const auto paper = s.add(circle(0, 0, 1), "Layout1");
    (void)first;
    struct Case {
      SpaceName space;
      Vec2 at;
      std::optional<doc::Handle> want;
    };
    const Case cases[] = {
        {std::nullopt, {5, 0.01}, later},       // the later of two overlapping lines, even when farther
        {std::nullopt, {25, 5}, std::nullopt},  // inside a closed polyline, far from its edges
        {std::nullopt, {20.05, 5}, pline},
        {std::nullopt, {45, 1}, txt},  // inside the text's box
        {std::nullopt, {202, 202}, hatch},  // inside a solid hatch
        {std::nullopt, {205, 205}, std::nullopt},  // inside its island
        {std::nullopt, {61, 0}, std::nullopt},  // on an off layer
        {std::nullopt, {100 + 9e8, 100}, ray},
        {std::nullopt, {100 + 2e9, 100}, std::nullopt},
        {std::nullopt, {1, 0.5}, std::nullopt},
        {"Layout1", {1, 0}, paper},
        {"Layout9", {1, 0}, std::nullopt},
    };
    for (const auto& c : cases) {
      const PickResult r = pick_entity_at(s.d, c.space, {}, c.at.x, c.at.y, 0.1);
      EXPECT_EQ(r.found, c.want.has_value()) << c.at.x << "," << c.at.y << " padding " << padding;
      if (c.want && r.found) {
        EXPECT_EQ(r.handle, *c.want) << c.at.x << "," << c.at.y;
      }
    }
    const std::string skip[] = {"0"};
    EXPECT_FALSE(pick_entity_at(s.d, std::nullopt, skip, 5, 0.01, 0.1).found);
  }
}

TEST(Select, AreaSelections) {
  for (const std::size_t padding : {0u, 300u}) {
    SpatialIndex::clear_cache();
    Scene s;
    s.pad(padding);
    const auto l1 = s.add(line(0, 0, 10, 0));
    const auto c1 = s.add(circle(20, 0, 5));
        const auto so = s.add(solid(60, 0, 70, 10));
    const auto xl = s.add(doc::XLine{{{0, 100, 0}, {1, 0, 0}}});
    const auto p1 = s.add(circle(0, 0, 1), "Layout1");
    using H = std::vector<doc::Handle>;
    struct WCase {
      const char* name;
      SpaceName space;
      Extents w;
      bool crossing;
      H want;
    };
    const WCase wcases[] = {
        {"window touching the box exactly", std::nullopt, {{0, 0}, {10, 0}}, false, {l1}},
        {"window around line and circle", std::nullopt, {{-1, -6}, {26, 6}}, false, {l1, c1}},
        {"crossing through the line", std::nullopt, {{4, -1}, {5, 1}}, true, {l1}},
        {"crossing inside a circle", std::nullopt, {{19, -1}, {21, 1}}, true, {}},
        {"crossing inside a solid", std::nullopt, {{62, 2}, {63, 3}}, true, {so}},
        {"crossing meets the construction line", std::nullopt, {{500, 99}, {501, 101}}, true, {xl}},
        {"window never takes a construction line", std::nullopt, {{-1e10, 99}, {1e10, 101}}, false, {}},
        {"paper layout", "Layout1", {{-2, -2}, {2, 2}}, false, {p1}},
        {"unknown layout", "Nope", {{-2, -2}, {2, 2}}, true, {}},
    };
    for (const auto& c : wcases)
      EXPECT_EQ(select::by_window(s.d, c.space, {}, c.w, c.crossing), c.want) << c.name << " padding " << padding;

    struct PCase {
      const char* name;
      std::vector<Vec2> pts;
      bool crossing;
      H want;
    };
    const PCase pcases[] = {
        {"window polygon around the line", {{-1, -1}, {11, -1}, {11, 1}, {-1, 1}}, false, {l1}},
        {"window polygon touching the line's end", {{0, -1}, {11, -1}, {11, 1}, {0, 1}}, false, {}},
        {"crossing polygon through circle", {{20, -1}, {30, -1}, {30, 1}}, true, {c1}},
        {"too few points", {{0, 0}, {1, 1}}, true, {}},
    };
    for (const auto& c : pcases)
      EXPECT_EQ(select::by_polygon(s.d, std::nullopt, {}, c.pts, c.crossing), c.want) << c.name;

    struct FCase {
      const char* name;
      std::vector<Vec2> pts;
      H want;
    };
    const FCase fcases[] = {
        {"fence ending on the line", {{5, 5}, {5, 0}}, {l1}},
        {"fence along the line", {{2, 0}, {8, 0}}, {}},
        {"fence across circle and construction line", {{20, 3}, {20, 200}}, {c1, xl}},
        {"one point", {{5, 5}}, {}},
    };
    for (const auto& c : fcases) EXPECT_EQ(select::by_fence(s.d, std::nullopt, {}, c.pts), c.want) << c.name;
  }
}

TEST(Select, GroupAndLast) {
  Scene s;
  const auto a = s.add(line(0, 0, 1, 0));
  const auto b = s.add(line(0, 1, 1, 1), std::nullopt, "Walls");
  const auto p = s.add(line(0, 0, 1, 0), "Layout1");
  s.d.groups.push_back({"Doors", "", {b, p, a}, true});
  using H = std::vector<doc::Handle>;
  EXPECT_EQ(select::group_members(s.d, std::nullopt, {}, "  doors "), (H{b, a}));
  EXPECT_EQ(select::group_members(s.d, "Layout1", {}, "DOORS"), (H{p}));
  EXPECT_EQ(select::group_members(s.d, std::nullopt, {}, "Windows"), std::nullopt);
  const std::string walls[] = {"WALLS"};
  EXPECT_EQ(select::group_members(s.d, std::nullopt, walls, "Doors"), (H{a}));
  EXPECT_EQ(select::last_entity(s.d.model, {}), b);
  EXPECT_EQ(select::last_entity(s.d.model, walls), a);
  EXPECT_EQ(select::last_entity(doc::EntityStore{}, {}), std::nullopt);
}
