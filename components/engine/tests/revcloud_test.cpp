// Revision clouds: the cloud along outlines and object boundaries, the operation and the command.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/cmd/revcloud.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;
namespace rc = engine::cmd::revcloud;

namespace {

const doc::LwPolyline* last_polyline(const Session& s) {
  const doc::LwPolyline* out = nullptr;
  for (const auto& e : test::drawing(s).model)
    if (const auto* p = doc::kind_as<doc::LwPolyline>(*e)) out = p;
  return out;
}

}  // namespace

TEST(Revcloud, CloudVerticesAlongOutlines) {
  const std::vector<geom::Vec2> ccw = {{0, 0}, {10, 0}, {10, 4}, {0, 4}};
  auto cloud = rc::cloud_vertices(ccw, 1.0, true, false);
  ASSERT_TRUE(cloud);
  ASSERT_EQ(cloud->size(), 28u);
  for (const auto& v : *cloud) EXPECT_EQ(v.bulge, 0.5);
  EXPECT_EQ((*cloud)[10].p, (geom::Vec2{10, 0}));  // every corner is a cloud point

  // Clockwise corners are turned round first, so the arcs still bulge outwards.
  const std::vector<geom::Vec2> cw(ccw.rbegin(), ccw.rend());
  auto turned = rc::cloud_vertices(cw, 1.0, true, false);
  ASSERT_TRUE(turned);
  EXPECT_EQ(*turned, *cloud);

  auto reversed = rc::cloud_vertices(ccw, 1.0, true, true);
  EXPECT_EQ(reversed->front().bulge, -0.5);
  // A repeated closing point counts once; collinear or too few points enclose nothing.
  auto closed = rc::cloud_vertices({{0, 0}, {10, 0}, {10, 4}, {0, 4}, {0, 0}}, 1.0, true, false);
  EXPECT_EQ(closed->size(), 28u);
  EXPECT_FALSE(rc::cloud_vertices({{0, 0}, {1, 1}, {2, 2}}, 1.0, true, false));
  EXPECT_FALSE(rc::cloud_vertices({{0, 0}, {1, 1}}, 1.0, true, false));
  EXPECT_FALSE(rc::cloud_vertices(ccw, 0.0, true, false));
  // The spacing never falls below a 20,000th of the perimeter.
  EXPECT_EQ(rc::cloud_vertices(ccw, 1e-6, false, false)->size(), 20000u);
}

TEST(Revcloud, OperationOutlinesStylesAndRefusals) {
  struct Case {
    const char* args;
    std::size_t vertices;  // 0: the error below
    const char* error = nullptr;
  };
  const Case cases[] = {
      {R"({"p1": [0,0], "p2": [10,4], "arcLength": 1})", 28},
      {R"({"points": [[0,0],[10,0],[10,4],[0,4]], "arcLength": 1})", 28},
      {R"({"freehand": [[0,0],[10,0],[10,4],[0,4]], "arcLength": 1})", 28},
      // arcLength 0 falls back to REVCLOUDARCLEN (0.5 here).
      {R"({"p1": [0,0], "p2": [10,4], "arcLength": 0})", 56},
      {R"({"points": [[0,0],[1,1],[2,2]]})", 0, "the boundary needs an area"},
      {R"({"arcLength": 1})", 0, "give {p1, p2}, {points}, {freehand} or {handle}"},
  };
  for (const Case& c : cases) {
    Session s = test::session_with_drawing();
    auto r = s.run_command("revcloud", Json::parse(c.args));
    if (c.error) {
      ASSERT_FALSE(r) << c.args;
      EXPECT_EQ(r.error().fmt(), std::string("invalid parameters for `revcloud`: ") + c.error) << c.args;
      EXPECT_TRUE(test::drawing(s).model.empty()) << c.args;
      continue;
    }
    ASSERT_TRUE(r) << c.args << ": " << r.error().fmt();
    const auto* pl = last_polyline(s);
    ASSERT_TRUE(pl) << c.args;
    EXPECT_TRUE(pl->closed) << c.args;
    EXPECT_EQ(pl->vertices.size(), c.vertices) << c.args;
    EXPECT_EQ(s.current()->undo.size(), 1u) << c.args;
  }

  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.run_command("revcloud", Json::parse(R"({"p1": [0,0], "p2": [10,4], "arcLength": 2,
                                                        "style": "Calligraphy", "reverse": true})")));
  const auto& v = last_polyline(s)->vertices.front();
  EXPECT_EQ(v.bulge, -0.5);
  EXPECT_EQ(v.start_width, 0.0);
  EXPECT_DOUBLE_EQ(v.end_width, 0.3);
}

TEST(Revcloud, ObjectsAreReplacedByTheirCloud) {
  Session s = test::session_with_drawing();
  doc::Common red;
  red.layer = "Marks";
  const doc::Handle circle = *s.add_entity_in_space(std::nullopt, red, doc::Circle{{0, 0, 0}, 10});
  const doc::Handle line = test::add(s, doc::Line{{0, 0, 0}, {1, 0, 0}});
  auto r = s.run_command("revcloud", Json{{"handle", circle.to_hex()}, {"arcLength", 1}});
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_FALSE(test::drawing(s).entity(circle));
  const auto cloud = test::drawing(s).entity(*doc::Handle::parse_hex((*r)["handle"].get<std::string>()));
  ASSERT_TRUE(cloud);
  EXPECT_EQ(cloud->common.layer, "Marks");
  EXPECT_EQ(std::get<doc::LwPolyline>(cloud->kind).vertices.size(), 63u);
  ASSERT_EQ(s.current()->undo.size(), 1u);
  ASSERT_TRUE(s.undo_one());
  EXPECT_TRUE(test::drawing(s).entity(circle));

  auto bad = s.run_command("revcloud", Json{{"handle", line.to_hex()}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().fmt(), "Select a closed polyline, circle, ellipse or closed spline.");
}

TEST(Revcloud, CommandCollectsPointsAndPicksObjects) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.run_script("revcloud a 1 10,0 20,4"));
  EXPECT_FALSE(s.active_command);
  ASSERT_TRUE(last_polyline(s));
  EXPECT_EQ(last_polyline(s)->vertices.size(), 28u);
  EXPECT_EQ(s.history.back(), "Revision cloud finished.");
  EXPECT_DOUBLE_EQ(test::drawing(s).header.real_or("REVCLOUDARCLEN", 0), 1.0);

  // Two polygon points and Enter: the message, and the points stay.
  ASSERT_TRUE(s.run_script("revcloud.polygonal 0,0 5,0"));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(s.history.back(), "The revision cloud needs at least three points enclosing an area.");
  ASSERT_TRUE(s.active_command);
  ASSERT_TRUE(s.input_line(input::Point{{5, 5}}));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(test::drawing(s).model.size(), 2u);

  // Enter at the first prompt asks for an object; Enter there cancels.
  ASSERT_TRUE(s.run_script("revcloud"));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(s.current_prompt()->message, "Select object");
  ASSERT_TRUE(s.input_line(input::Point{{500, 500}}));
  EXPECT_EQ(s.history.back(), "*Invalid selection*");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(test::drawing(s).model.size(), 2u);

  // Picking a circle replaces it with its cloud.
  const doc::Handle circle = test::add(s, doc::Circle{{100, 0, 0}, 10});
  ASSERT_TRUE(s.run_script("revcloud o 110,0"));
  EXPECT_FALSE(s.active_command);
  EXPECT_FALSE(test::drawing(s).entity(circle));
  EXPECT_EQ(test::drawing(s).model.size(), 3u);
  EXPECT_EQ(last_polyline(s)->vertices.size(), 63u);
}
