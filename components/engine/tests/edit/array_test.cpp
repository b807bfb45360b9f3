#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "doc/cow.hpp"
#include "engine/cmd/arrays/array.hpp"
#include "engine/session.hpp"
#include "edit_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;
using test::error_of;
using test::run;

namespace {

void expect_near(const std::vector<geom::Vec2>& got, const std::vector<geom::Vec2>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
  }
}

std::string hex(doc::Handle h) { return h.to_hex(); }

}  // namespace

TEST(ArrayCreate, RectangularAssociativeAndPlain) {
  for (const bool associative : {true, false}) {
    SCOPED_TRACE(associative);
    Session s = test::session_with_drawing();
    const doc::Handle a = test::add(s, doc::Line{{0, 0, 0}, {1, 0, 0}});
    const doc::Handle b = test::add(s, doc::Line{{0, 1, 0}, {1, 1, 0}});
    const Json args{{"handles", {hex(a), hex(b)}}, {"rows", 3}, {"cols", 4}, {"base", {1, 1}},
                    {"associative", associative}};
    const Json r = run(s, "arrayrect", args.dump().c_str());
    EXPECT_EQ(r["created"], 22);
    const doc::Drawing& d = test::drawing(s);
    if (associative) {
      EXPECT_EQ(d.model.count(), 1u);
      const auto& ref = std::get<doc::Insert>(d.entity(*doc::Handle::parse_hex(r["handle"].get<std::string>()))->kind);
      const auto holder = d.block(ref.block);
      ASSERT_TRUE(holder && holder->array);
      EXPECT_EQ(holder->entities.count(), 12u);
      const auto source = d.block(holder->array->source);
      ASSERT_TRUE(source);
      const auto& moved = std::get<doc::Line>((*source->entities.begin())->kind);
      EXPECT_EQ(moved.a, (doc::Vec3{-1, -1, 0}));
      // Exploding gives every item's objects where the array shows them.
      const auto pieces = array::explode_reference(d, *d.entity(*doc::Handle::parse_hex(r["handle"].get<std::string>())));
      ASSERT_TRUE(pieces);
      EXPECT_EQ(pieces->size(), 24u);
    } else {
      EXPECT_EQ(d.model.count(), 24u);
    }
    EXPECT_EQ(s.current()->undo.back().label, "Rectangular Array");
  }
  Session s = test::session_with_drawing();
  test::add(s, doc::Point{});
  s.set_selection({doc::Handle{0x100}});
  run(s, "arrayrect", R"({"handles": ["100"], "rows": 1, "cols": 2, "levels": 2, "associative": false})");
  EXPECT_EQ(s.history.back(), "Levels need an associative array; the copies are made on one level.");
}

TEST(ArrayCreate, PolarItemsSpreadOverTheFillAngle) {
  struct Case {
    double fill;
    std::vector<double> degrees;
  };
  const Case cases[] = {{360, {0, 90, 180, 270}}, {180, {0, 60, 120, 180}}, {-180, {0, -60, -120, -180}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fill);
    Session s = test::session_with_drawing();
    const doc::Handle p = test::add(s, doc::Point{{10, 0, 0}});
    const Json args{{"handles", {hex(p)}}, {"center", {0, 0}}, {"count", 4}, {"angle", c.fill}, {"rotate", false},
                    {"associative", false}, {"base", {10, 0}}};
    EXPECT_EQ(run(s, "arraypolar", args.dump().c_str())["created"], 3);
    std::vector<geom::Vec2> want;
    for (double deg : c.degrees) {
      const double r = deg * M_PI / 180;
      want.push_back({10 * std::cos(r), 10 * std::sin(r)});
    }
    expect_near(test::model_points(s), want);
  }
}

TEST(ArrayCreate, PathArrayAlongALine) {
  Session s = test::session_with_drawing();
  const doc::Handle path = test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}});
  const doc::Handle p = test::add(s, doc::Point{{0, 1, 0}});
  const Json args{{"type", "path"}, {"handles", {hex(p), hex(path)}}, {"path", hex(path)}, {"count", 3}};
  EXPECT_EQ(run(s, "array", args.dump().c_str())["handles"].size(), 2u);
  expect_near(test::model_points(s), {{0, 1}, {5, 1}, {10, 1}});
  EXPECT_EQ(error_of(s, "arraypath", Json{{"handles", {hex(p)}}, {"path", hex(p)}}.dump().c_str()),
            "Select a line, arc, circle, polyline, ellipse or spline as the path.");
  EXPECT_EQ(error_of(s, "arraypath", R"({"handles": []})"), "invalid parameters for `arraypath`: `path` (handle) is required");
}

TEST(ArrayCreate, RefusalsAndLimits) {
  Session s = test::session_with_drawing();
  const doc::Handle p = test::add(s, doc::Point{});
  const std::string h = hex(p);
  struct Case {
    std::string op;
    Json args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"arrayrect", {{"handles", {h}}, {"rows", 0}}, "invalid parameters for `arrayrect`: `rows` must be a whole number of at least 1"},
      {"arrayrect", {{"handles", {h}}, {"cols", 2.0}}, "invalid parameters for `arrayrect`: `cols` must be a whole number of at least 1"},
      {"arrayrect", {{"handles", {h}}, {"rows", 1000}, {"cols", 1000}},
       "The array would create 1000000 objects; the limit is 100000 (MAXARRAY). Use fewer items or select fewer objects."},
      {"arrayrect", {{"handles", {h}}, {"keyPoint", "x"}}, "invalid parameters for `arrayrect`: `keyPoint` must be a point [x, y]"},
      {"arraypolar", {{"handles", {h}}, {"center", {0, 0}}, {"angle", 0}},
       "Requires a fill angle between -360 and 360 degrees (not 0)."},
      {"arraypolar", {{"handles", {"FFFF"}}, {"center", {0, 0}}},
       "No objects to array (objects on locked layers are left out)."},
      {"array", {{"type", "spiral"}}, "invalid parameters for `array`: `type` must be \"rectangular\", \"polar\" or \"path\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    EXPECT_EQ(error_of(s, c.op.c_str(), c.args.dump().c_str()), c.error);
  }
  EXPECT_EQ(test::drawing(s).model.count(), 1u);
}

TEST(ArrayServices, CentreNestingAndKeyPoint) {
  EXPECT_EQ(array::center_of({{-1e308, 0}, {1e308, 2}}), (geom::Vec2{0, 1}));
  EXPECT_EQ(array::center_of(geom::Extents{}), (geom::Vec2{0, 0}));

  doc::Drawing d = doc::Drawing::new_();
  doc::Block self = doc::Block::new_("Self");
  doc::Insert in;
  in.block = "Self";
  self.entities.insert(doc::Entity{doc::Handle{0x900}, {}, in});
  d.blocks["Self"] = std::make_shared<doc::Block>(std::move(self));
  std::map<std::string, std::uint32_t> memo;
  EXPECT_EQ(array::nesting_depth(d, {doc::Entity{doc::Handle{0x901}, {}, in}}, memo, 0), 17u);

  Session s = test::session_with_drawing();
  const doc::Handle a = test::add(s, doc::Line{{0, 0, 0}, {4, 0, 0}});
  const doc::Handle b = test::add(s, doc::Line{{4, 2, 0}, {8, 2, 0}});
  // (4, 1) is as near to (4, 0) as to (4, 2): the first met wins.
  EXPECT_EQ(*array::key_point(test::drawing(s), {a, b}, {4, 1}), (geom::Vec2{4, 0}));
  EXPECT_FALSE(array::key_point(test::drawing(s), {}, {4, 1}));
}
