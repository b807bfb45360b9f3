#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/cmd/modify/offset.hpp"
#include "engine/session.hpp"
#include "geom/polyline.hpp"
#include "modify_support.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;
using geom::Vec2;

namespace {

const doc::EntityKind& kind_of(const Session& s, doc::Handle h) { return test::drawing(s).entity(h)->kind; }

doc::EntityKind offset_of(doc::EntityKind k, double d, Vec2 side) {
  auto r = offset::offset_entity(k, d, side);
  EXPECT_TRUE(r);
  return r ? *r : doc::EntityKind{};
}

}  // namespace

TEST(Offset, CurvesMoveToTheSideOfThePoint) {
  test::expect_line(offset_of(doc::Line{{0, 0, 0}, {10, 0, 0}}, 2, {5, 1}), {0, 2}, {10, 2});
  test::expect_line(offset_of(doc::Line{{0, 0, 0}, {10, 0, 0}}, 2, {5, -1}), {0, -2}, {10, -2});
  EXPECT_EQ(std::get<doc::Circle>(offset_of(doc::Circle{{0, 0, 0}, 5}, 4, {1, 0})).radius, 1);
  EXPECT_EQ(std::get<doc::Circle>(offset_of(doc::Circle{{0, 0, 0}, 5}, 4, {9, 0})).radius, 9);
  EXPECT_FALSE(offset::offset_entity(doc::Circle{{0, 0, 0}, 5}, 5, {1, 0}));
  EXPECT_EQ(std::get<doc::Arc>(offset_of(doc::Arc{{0, 0, 0}, 5, 0, 1}, 1, {0, 0})).radius, 4);
  EXPECT_FALSE(offset::offset_entity(doc::Line{{1, 1, 0}, {1, 1, 0}}, 1, {0, 0}));
  EXPECT_FALSE(offset::offset_entity(doc::Point{{0, 0, 0}}, 1, {1, 0}));
  const auto ray = std::get<doc::XLine>(offset_of(doc::XLine{{{0, 0, 0}, {1, 0, 0}}}, 3, {0, -7}));
  EXPECT_NEAR(ray.base.y, -3, 1e-12);

  // A closed square offset outward: corners meet again at the crossings.
  doc::LwPolyline sq;
  sq.vertices = {{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}};
  sq.closed = true;
  auto out = std::get<doc::LwPolyline>(offset_of(sq, 1, {5, -3}));
  ASSERT_EQ(out.vertices.size(), 4u);
  EXPECT_TRUE(out.closed);
  EXPECT_NEAR(out.vertices[0].p.x, -1, 1e-9);
  EXPECT_NEAR(out.vertices[0].p.y, -1, 1e-9);
  EXPECT_NEAR(out.vertices[2].p.x, 11, 1e-9);
  auto in = std::get<doc::LwPolyline>(offset_of(sq, 1, {5, 2}));
  EXPECT_NEAR(in.vertices[0].p.x, 1, 1e-9);
  EXPECT_NEAR(in.vertices[0].p.y, 1, 1e-9);

  // A polyline with a bulge: the arc keeps its centre and sweep, its radius grows by the distance.
  doc::LwPolyline slot;
  slot.vertices = {{{0, 0}}, {{10, 0}, 1.0}, {{10, 4}}, {{0, 4}}};
  auto wide = std::get<doc::LwPolyline>(offset_of(slot, 1, {5, -2}));
  ASSERT_EQ(wide.vertices.size(), 4u);
  EXPECT_NEAR(wide.vertices[1].p.x, 10, 1e-9);
  EXPECT_NEAR(wide.vertices[1].p.y, -1, 1e-9);
  EXPECT_NEAR(wide.vertices[1].bulge, 1.0, 1e-9);
  EXPECT_NEAR(wide.vertices[2].p.y, 5, 1e-9);

  // A full ellipse becomes a closed polyline outside it.
  auto ring = std::get<doc::LwPolyline>(offset_of(doc::Ellipse{{0, 0, 0}, {4, 0, 0}, 0.5}, 1, {10, 0}));
  EXPECT_TRUE(ring.closed);
  double max_x = 0;
  for (const auto& v : ring.vertices) max_x = std::max(max_x, v.p.x);
  EXPECT_NEAR(max_x, 5, 1e-2);  // within the flattening tolerance
}

TEST(Offset, OperationAddsACopyWithItsSettings) {
  Session s = test::session_with_drawing();
  doc::Common c;
  c.layer = "Walls";
  const auto line = *s.add_entity_in_space(std::nullopt, c, doc::Line{{0, 0, 3}, {10, 0, 3}});
  auto r = s.run_command("offset", Json{{"handle", line.to_hex()}, {"distance", 2}, {"side", {5, 5}}});
  ASSERT_TRUE(r) << r.error().fmt();
  const auto made = *doc::Handle::parse_hex((*r)["handle"].get<std::string>());
  test::expect_line(kind_of(s, made), {0, 2}, {10, 2});
  EXPECT_EQ(std::get<doc::Line>(kind_of(s, made)).a.z, 3);
  EXPECT_EQ(test::drawing(s).entity(made)->common.layer, "Walls");
  EXPECT_EQ(s.current()->undo.back().label, "Offset");

  r = s.run_command("offset", Json{{"handle", line.to_hex()}, {"distance", 1}, {"side", {5, -5}}, {"erase", true},
                                   {"layer", "current"}});
  ASSERT_TRUE(r);
  EXPECT_FALSE(test::drawing(s).entity(line));
  EXPECT_EQ(test::drawing(s).entity(*doc::Handle::parse_hex((*r)["handle"].get<std::string>()))->common.layer, "0");

  const auto circle = test::add(s, doc::Circle{{0, 0, 0}, 5});
  struct Case {
    Json args;
    const char* error;
  };
  const Case cases[] = {
      {Json{{"handle", circle.to_hex()}, {"distance", 5}, {"side", {1, 0}}}, "Cannot offset that object."},
      {Json{{"handle", circle.to_hex()}, {"distance", 0}, {"side", {1, 0}}}, "invalid parameters for `offset`: `distance` must be positive"},
      {Json{{"handle", circle.to_hex()}, {"side", {1, 0}}}, "invalid parameters for `offset`: `distance` must be positive"},
      {Json{{"handle", circle.to_hex()}, {"distance", 1}}, "invalid parameters for `offset`: `side` ([x, y]) is required"},
      {Json{{"handle", "FFFF"}, {"distance", 1}, {"side", {1, 0}}}, "no such object"},
  };
  for (const auto& k : cases) {
    const auto before = s.current()->drawing;
    auto bad = s.run_command("offset", k.args);
    ASSERT_FALSE(bad) << k.args.dump();
    EXPECT_EQ(bad.error().fmt(), k.error);
    EXPECT_EQ(s.current()->drawing, before);
  }
}

TEST(OffsetCommand, DistanceSidesMultipleAndUndo) {
  Session s = test::session_with_drawing();
  const auto line = test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}});
  const std::size_t steps = s.current()->undo.size();
  ASSERT_TRUE(s.submit_line("o"));
  EXPECT_EQ(s.history.back(), "Current settings: Erase source=No  Layer=Source  OFFSETGAPTYPE=0");
  EXPECT_EQ(s.current_prompt()->message, "Specify offset distance");
  EXPECT_EQ(s.current_prompt()->default_value, "Through");
  // Bad distances: the message and the same prompt.
  for (const char* bad : {"abc", "-2", "0", "nan", "1e999"}) {
    (void)s.input_line(input::Text{bad});
    EXPECT_EQ(s.history.back(), "Requires a positive distance.") << bad;
    EXPECT_EQ(s.current_prompt()->message, "Specify offset distance");
  }
  ASSERT_TRUE(s.input_line(input::Text{"1"}));
  EXPECT_EQ(s.current_prompt()->message, "Select object to offset");
  ASSERT_TRUE(s.input_line(input::Point{{5, 0}}));
  EXPECT_EQ(s.current_prompt()->message, "Specify point on side to offset");
  ASSERT_TRUE(s.input_line(input::Keyword{"Multiple"}));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(s.input_line(input::Point{{5, 10}}));
  auto highest = [&] {
    double y = 0;
    for (const auto& e : *test::drawing(s).space(std::nullopt))
      if (const auto* l = std::get_if<doc::Line>(&e->kind)) y = std::max(y, l->a.y);
    return y;
  };
  EXPECT_NEAR(highest(), 3, 1e-9);
  ASSERT_TRUE(s.input_line(input::Keyword{"Undo"}));
  EXPECT_NEAR(highest(), 2, 1e-9);
  ASSERT_TRUE(s.input_line(input::Point{{5, 10}}));
  EXPECT_NEAR(highest(), 3, 1e-9);
  ASSERT_TRUE(s.input_line(input::Enter{}));  // next object
  ASSERT_TRUE(s.input_line(input::Enter{}));  // exit
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(s.current()->undo.size(), steps + 1);
  EXPECT_EQ(test::drawing(s).header.real_or("OFFSETDIST", -1), 1);
  (void)line;

  // The next run offers the last distance; Erase asks and refuses other letters.
  ASSERT_TRUE(s.submit_line("offset"));
  EXPECT_EQ(s.current_prompt()->default_value, "1.0000");
  ASSERT_TRUE(s.input_line(input::Keyword{"Erase"}));
  (void)s.input_line(input::Text{"q"});
  EXPECT_EQ(s.history.back(), "Invalid option keyword.");
  ASSERT_TRUE(s.input_line(input::Text{"y"}));
  EXPECT_EQ(test::drawing(s).header.int_or("OFFSETERASE", 0), 1);
  ASSERT_TRUE(s.input_line(input::Enter{}));
  ASSERT_TRUE(s.input_line(input::Point{{50, 50}}));
  EXPECT_EQ(s.history.back(), "*Invalid selection*");
}
