#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/session.hpp"
#include "edit_support.hpp"

using namespace engine;

namespace {

const doc::LwPolyline& pl_of(const Session& s, doc::Handle h) {
  return std::get<doc::LwPolyline>(test::drawing(s).entity(h)->kind);
}

std::vector<geom::Vec2> points_of(const Session& s, doc::Handle h) {
  std::vector<geom::Vec2> out;
  for (const auto& v : pl_of(s, h).vertices) out.push_back(v.p);
  return out;
}

// PEDIT on the polyline, into Edit vertex, then the lines typed; "" is Enter, "@x,y" a picked point.
void edit_vertex(Session& s, doc::Handle h, const std::vector<std::string>& lines) {
  s.set_selection({h});
  ASSERT_TRUE(s.submit_line("pedit"));
  ASSERT_TRUE(s.submit_typed_line("e"));
  test::type_lines(s, lines);
}

// The marked vertex: the centre of the marker PEDIT draws.
geom::Vec2 marked(const Session& s) {
  const auto shapes = s.active_command->command->preview(s, 0, 0);
  EXPECT_GE(shapes.size(), 2u);
  const auto& l = std::get<doc::Line>(shapes.front());
  return {(l.a.x + l.b.x) / 2, (l.a.y + l.b.y) / 2};
}

}  // namespace

TEST(PeditVertex, WalkWrapsAndEnterIsNext) {
  Session s = test::session_with_drawing();
  const doc::Handle h = test::add(s, test::open_polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  edit_vertex(s, h, {});
  EXPECT_EQ(s.prompt_text(),
            "PEDIT Enter a vertex editing option or [Next/Previous/Break/Insert/Move/Regen/Straighten/Tangent/Width/eXit] <N>:");
  EXPECT_EQ(marked(s), (geom::Vec2{0, 0}));
  for (const char* l : {"n", "next", "N"}) ASSERT_TRUE(s.submit_typed_line(l));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(marked(s), (geom::Vec2{0, 0}));
  ASSERT_TRUE(s.submit_typed_line("p"));
  EXPECT_EQ(marked(s), (geom::Vec2{0, 10}));
  ASSERT_TRUE(s.submit_typed_line("r"));
  ASSERT_TRUE(s.submit_typed_line("zz"));
  EXPECT_EQ(s.history.back(), "Invalid option keyword.");
  ASSERT_TRUE(s.submit_typed_line("x"));
  EXPECT_EQ(s.prompt_text(),
            "PEDIT Enter an option [Close/Join/Width/Edit vertex/Fit/Spline/Decurve/Ltype gen/Reverse/Undo]:");
  EXPECT_TRUE(s.active_command->command->preview(s, 0, 0).empty());
  // The marker is 16 pixels wide: a view 100 units high in 500 pixels gives a half size of 1.6.
  s.viewport_height_px = 500;
  ASSERT_TRUE(s.submit_typed_line("e"));
  const double view = s.current()->current_view().height;
  const auto shapes = s.active_command->command->preview(s, 0, 0);
  const auto& l = std::get<doc::Line>(shapes.front());
  EXPECT_NEAR(l.b.x - l.a.x, 2 * 8 * view / 500, 1e-9);
}

TEST(PeditVertex, MoveInsertStraightenAndWidth) {
  Session s = test::session_with_drawing();
  const doc::Handle h = test::add(s, test::open_polyline({{0, 0}, {10, 0}, {20, 0}, {30, 0}}));
  edit_vertex(s, h, {"n", "i", "@15,5"});
  EXPECT_EQ(points_of(s, h)[2], (geom::Vec2{15, 5}));
  EXPECT_EQ(marked(s), (geom::Vec2{15, 5}));
  for (const char* l : {"m"}) ASSERT_TRUE(s.submit_typed_line(l));
  ASSERT_TRUE(s.input_line(input::Point{{15, 7}}));
  EXPECT_EQ(points_of(s, h)[2], (geom::Vec2{15, 7}));
  // Straighten from vertex 3 back to vertex 1 removes vertex 2 and marks vertex 1.
  for (const char* l : {"n", "s", "p", "p", "g"}) ASSERT_TRUE(s.submit_typed_line(l));
  EXPECT_EQ(points_of(s, h), (std::vector<geom::Vec2>{{0, 0}, {10, 0}, {20, 0}, {30, 0}}));
  EXPECT_EQ(marked(s), (geom::Vec2{10, 0}));
  // Width 1 then Enter: the next segment gets 1 at both ends.
  ASSERT_TRUE(s.submit_typed_line("w"));
  ASSERT_TRUE(s.submit_typed_line("-1"));
  EXPECT_EQ(s.history.back(), "Requires a non-negative width.");
  ASSERT_TRUE(s.submit_typed_line("1"));
  EXPECT_EQ(s.prompt_text(), "PEDIT Specify ending width for next segment <1.0000>:");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(pl_of(s, h).vertices[1].start_width, 1);
  EXPECT_EQ(pl_of(s, h).vertices[1].end_width, 1);
}

TEST(PeditVertex, BreakAndItsUndo) {
  Session s = test::session_with_drawing();
  const doc::Handle h = test::add(s, test::open_polyline({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}));
  const auto before = test::drawing(s).model.size();
  edit_vertex(s, h, {"b", "g"});
  EXPECT_EQ(s.history.back(), "Cannot break a polyline at its end vertex.");
  EXPECT_EQ(s.prompt_text(), "PEDIT Enter an option [Next/Previous/Go/eXit] <N>:");
  for (const char* l : {"x", "n", "b", "n", "n", "g"}) ASSERT_TRUE(s.submit_typed_line(l));
  EXPECT_EQ(points_of(s, h), (std::vector<geom::Vec2>{{0, 0}, {10, 0}}));
  EXPECT_EQ(test::drawing(s).model.size(), before + 1);
  for (const char* l : {"x", "u"}) ASSERT_TRUE(s.submit_typed_line(l));
  EXPECT_EQ(points_of(s, h).size(), 5u);
  EXPECT_EQ(test::drawing(s).model.size(), before);
}

TEST(PeditVertex, TangentMarksFeedFit) {
  Session s = test::session_with_drawing();
  const doc::Handle h = test::add(s, test::open_polyline({{0, 0}, {10, 0}, {20, 0}}));
  edit_vertex(s, h, {"t", "@0,0"});
  EXPECT_EQ(s.history.back(), "Specify a point away from the vertex.");
  ASSERT_TRUE(s.submit_typed_line("abc"));
  EXPECT_EQ(s.history.back(), "Requires a point or an angle.");
  ASSERT_TRUE(s.submit_typed_line("90"));
  ASSERT_TRUE(s.submit_typed_line("x"));
  ASSERT_TRUE(s.submit_typed_line("f"));
  const auto with_mark = pl_of(s, h).vertices;
  // A tangent straight up at the first vertex bends the first arc; without marks the points are collinear.
  EXPECT_NE(with_mark.front().bulge, 0);
}
