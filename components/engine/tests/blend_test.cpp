#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/cmd/modify2/blend.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;
using geom::Vec2;

namespace {

const doc::Spline& spline_of(const Session& s, const Json& reply) {
  return std::get<doc::Spline>(test::drawing(s).model.get(*doc::Handle::parse_hex(reply["handle"].get<std::string>()))->kind);
}

}  // namespace

TEST(Blend, EndsDirectionsAndContinuity) {
  Session s = test::session_with_drawing();
  const auto l1 = test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}});
  const auto l2 = test::add(s, doc::Line{{20, 5, 0}, {30, 5, 0}});
  // l1 picked near its end (10, 0), l2 near its start (20, 5): w = |(10,0) - (20,5)|.
  auto r = s.run_command("blend", Json::parse(fmt::format(R"({{"h1": "{}", "p1": [9, 0], "h2": {}, "p2": [21, 5]}})",
                                                          l1.to_hex(), l2.value)));
  ASSERT_TRUE(r) << r.error().fmt();
  const double w = std::hypot(10.0, 5.0);
  auto sp = spline_of(s, *r);
  ASSERT_EQ(sp.control.size(), 4u);
  EXPECT_EQ(sp.degree, 3u);
  EXPECT_EQ(sp.control[0], (Vec2{10, 0}));
  EXPECT_NEAR(sp.control[1].x, 10 + w / 3, 1e-12);
  EXPECT_NEAR(sp.control[2].x, 20 - w / 3, 1e-12);  // leaves l2's start backwards along it
  EXPECT_EQ(sp.control[3], (Vec2{20, 5}));

  r = s.run_command("blend", Json::parse(fmt::format(R"({{"h1": "{}", "p1": [9, 0], "h2": "{}", "p2": [21, 5], "continuity": "SMOOTH"}})",
                                                     l1.to_hex(), l2.to_hex())));
  ASSERT_TRUE(r);
  sp = spline_of(s, *r);
  ASSERT_EQ(sp.control.size(), 6u);
  EXPECT_NEAR(sp.control[2].x, 10 + 2 * w / 5, 1e-12);

  const auto circle = test::add(s, doc::Circle{{50, 50, 0}, 2});
  struct Err {
    std::string args;
    const char* text;
  };
  const Err errs[] = {
      {fmt::format(R"({{"h1": "{}", "p1": [52, 50], "h2": "{}", "p2": [9, 0]}})", circle.to_hex(), l1.to_hex()),
       "Select an open line, arc, polyline, ellipse arc or spline."},
      {fmt::format(R"({{"h1": "{}", "p1": [9, 0], "h2": "{}", "p2": [9.5, 0]}})", l1.to_hex(), l1.to_hex()),
       "The ends coincide."},
      {R"({"h1": -1, "p1": [0, 0]})", "invalid parameters for `blend`: `h1` is required"},
      {fmt::format(R"({{"h1": "{}", "h2": "{}", "p2": [0, 0]}})", l1.to_hex(), l2.to_hex()),
       "invalid parameters for `blend`: `p1` ([x, y]) is required"},
  };
  for (const auto& e : errs) {
    const auto res = s.run_command("blend", Json::parse(e.args));
    ASSERT_FALSE(res) << e.args;
    EXPECT_EQ(res.error().fmt(), e.text);
  }
}

TEST(Blend, InteractivePicks) {
  Session s = test::session_with_drawing();
  test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}});
  test::add(s, doc::Line{{20, 5, 0}, {30, 5, 0}});
  test::add(s, doc::Circle{{50, 50, 0}, 2});
  ASSERT_TRUE(s.submit_line("blend"));
  EXPECT_EQ(s.history.back(), "Continuity = Tangent");
  ASSERT_TRUE(s.input_line(input::Point{{52, 50}}));
  EXPECT_EQ(s.history.back(), "Select an open curve.");
  ASSERT_TRUE(s.input_line(input::Point{{100, 100}}));
  EXPECT_EQ(s.history.back(), "*Invalid selection*");
  ASSERT_TRUE(s.input_line(input::Keyword{"CONtinuity"}));
  EXPECT_EQ(s.current_prompt()->message, "Enter continuity");
  ASSERT_TRUE(s.input_line(input::Keyword{"Smooth"}));
  ASSERT_TRUE(s.input_line(input::Point{{9, 0}}));
  EXPECT_EQ(s.current_prompt()->message, "Select second point");
  ASSERT_TRUE(s.input_line(input::Point{{21, 5}}));
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(test::drawing(s).model.count(), 4u);
}
