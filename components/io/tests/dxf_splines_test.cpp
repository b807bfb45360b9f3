// SPLINE and HELIX records: read with their repairs, written from the model and read back.
#include <gtest/gtest.h>

#include <numbers>

#include "doc/entity/helix.hpp"
#include "dxf_entity_reading.hpp"
#include "dxf_round_trip.hpp"
#include "io/dxf_write_entities.hpp"

using io::test::only;
using io::test::read_records;

namespace {

std::string control(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += ";10|" + std::to_string(i) + ";20|" + std::to_string(i % 2) + ";30|0";
  return s;
}

std::string knots(std::initializer_list<double> ks) {
  std::string s;
  for (double k : ks) s += ";40|" + std::to_string(k);
  return s;
}

std::vector<std::pair<int, std::string>> written(const geom::Spline& s) {
  io::dxf_write::TagWriter w;
  io::dxf_write::write_spline_body(w, s);
  std::vector<std::pair<int, std::string>> out;
  for (const auto& t : w.tags) out.emplace_back(t.code, t.value.to_text());
  return out;
}

}  // namespace

TEST(DxfSplines, ReadKeepsConsistentDataAndRepairsTheRest) {
  auto kept = only<geom::Spline>(read_records("0|SPLINE;71|3" + knots({0, 0, 0, 0, 1, 1, 1, 1}) + control(4)));
  EXPECT_EQ(kept.knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
  EXPECT_EQ(kept.control.size(), 4u);
  // Seven knots for four cubic control points: a clamped uniform cubic through them.
  auto uniform = only<geom::Spline>(read_records("0|SPLINE;71|3" + knots({0, 0, 0, 1, 1, 1, 1}) + control(4)));
  EXPECT_EQ(uniform.knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
  EXPECT_EQ(uniform.control, kept.control);
  // Wrong knots and five fit points: the spline fitted through them.
  std::string fit;
  for (int i = 0; i < 5; ++i) fit += ";11|" + std::to_string(i * 2) + ";21|" + std::to_string(i % 2);
  auto fitted = only<geom::Spline>(read_records("0|SPLINE;71|3" + knots({5, 1}) + fit));
  EXPECT_EQ(fitted.fit.size(), 5u);
  EXPECT_TRUE(geom::Spline::is_well_formed(fitted));
  struct Case {
    const char* degree;
    std::uint64_t want;
  };
  for (Case c : {Case{"71|0", 1}, Case{"71|25", 10}, Case{"70|0", 3}})
    EXPECT_EQ(only<geom::Spline>(read_records(std::string("0|SPLINE;") + c.degree)).degree, c.want) << c.degree;
  // A spline out of the drawing plane stays as it was read rather than be flattened.
  auto lifted = read_records("0|SPLINE;71|1" + knots({0, 0, 1, 1}) + ";10|0;20|0;30|0;10|1;20|1;30|5");
  EXPECT_TRUE(std::holds_alternative<doc::Unknown>(lifted.at(0).entity.kind));
}

TEST(DxfSplines, ReadHelices) {
  std::string base = "0|HELIX;100|AcDbSpline;10|0;20|0;30|0;10|3;20|0;30|12;100|AcDbHelix;10|0;20|0;30|0;11|3;21|0;31|0;"
                     "12|0;22|0;32|1";
  auto h = only<doc::Helix>(read_records(base + ";40|-2;41|4"));
  EXPECT_EQ(h.base_radius, 3.0);
  EXPECT_EQ(h.top_radius, 3.0);
  EXPECT_EQ(h.turns, 4.0);
  EXPECT_EQ(h.height, 12.0);  // from the end point: no turn height given
  EXPECT_TRUE(h.ccw);
  EXPECT_EQ(h.constrain, doc::HelixConstrain::Height);
  EXPECT_EQ(only<doc::Helix>(read_records(base + ";41|0")).turns, 0.001);
  EXPECT_EQ(only<doc::Helix>(read_records(base + ";41|1000")).turns, 500.0);
  auto turned = only<doc::Helix>(read_records(base + ";41|2;42|1.5;290|0;280|5"));
  EXPECT_EQ(turned.height, 3.0);
  EXPECT_FALSE(turned.ccw);
  EXPECT_EQ(turned.constrain, doc::HelixConstrain::Height);
  // Without its own part every value takes its default.
  auto bare = only<doc::Helix>(read_records("0|HELIX"));
  EXPECT_EQ(bare.turns, 1.0);
  EXPECT_EQ(bare.height, 0.0);
}

TEST(DxfSplines, WrittenFlagsAndGroups) {
  geom::Spline open;
  open.degree = 3;
  open.knots = {0, 0, 0, 0, 1, 1, 1, 1};
  open.control = {{0, 0}, {1, 1}, {2, 0}, {3, 1}};
  auto tags = written(open);
  std::vector<std::pair<int, std::string>> head(tags.begin(), tags.begin() + 5);
  EXPECT_EQ(head, (std::vector<std::pair<int, std::string>>{{70, "8"}, {71, "3"}, {72, "8"}, {73, "4"}, {74, "0"}}));
  EXPECT_EQ(std::count_if(tags.begin(), tags.end(), [](auto& t) { return t.first == 40; }), 8);
  EXPECT_EQ(std::count_if(tags.begin(), tags.end(), [](auto& t) { return t.first == 41; }), 0);
  struct Case {
    bool closed;
    std::vector<double> knots;
    bool rational;
    const char* flags;
  };
  for (const Case& c : {Case{true, {}, false, "9"}, Case{true, {0, 0}, false, "11"},
                        Case{true, {0, 0, 0, 0, 1, 1, 1, 1}, false, "9"}, Case{true, {0, 1, 2, 3, 4, 5, 6, 7}, false, "11"},
                        Case{false, {}, true, "12"}}) {
    geom::Spline s = open;
    s.closed = c.closed;
    s.knots = c.knots;
    if (c.rational) s.weights = {1, 2, 1, 1};
    EXPECT_EQ(written(s).front().second, c.flags);
  }
}

TEST(DxfSplines, SplinesAndHelicesComeBackAsWritten) {
  geom::Spline rational;
  rational.degree = 2;
  rational.knots = {0, 0, 0, 1, 1, 1};
  rational.control = {{0, 0}, {1, 1}, {2, 0}};
  rational.weights = {1, 0.5, 1};
  geom::Spline fitted = geom::Spline::clamped_uniform({{0, 0}, {1, 2}, {3, 3}, {5, 1}}, 3);
  fitted.fit = {{0, 0}, {2, 2.5}, {5, 1}};
  fitted.fit_opts.start_tangent = geom::Vec2{1, 0};
  // Centre, base and top radius, height, turns, start angle, clockwise, turns kept.
  doc::Helix helix{{1, 2, 3}, 2, 2, 10, 4, 0.5, false, doc::HelixConstrain::Turns};
  doc::Drawing d = doc::Drawing::new_();
  std::uint64_t h = 0x100;
  for (doc::EntityKind k : {doc::EntityKind{rational}, doc::EntityKind{fitted}, doc::EntityKind{helix}})
    d.model.insert(doc::Entity{doc::Handle(h++), {}, std::move(k)});
  for (const auto& diff : io::test::model_round_trip_diffs(d)) ADD_FAILURE() << diff;
}
