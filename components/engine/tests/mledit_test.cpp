// MLEDIT: the tools on one multiline and on two, by operation and command, and multilines exploded.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

// A centred STANDARD multiline (elements at +0.5 and -0.5) through the points.
doc::Handle add_mline(Session& s, const std::vector<geom::Vec2>& pts, double scale = 1.0) {
  Json points = Json::array();
  for (auto p : pts) points.push_back({p.x, p.y});
  auto r = s.run_command("mline", Json{{"points", points}, {"justification", "zero"}, {"scale", scale}});
  return *doc::Handle::parse_hex((*r)["handle"].get<std::string>());
}

const doc::MLine& mline(const Session& s, doc::Handle h) {
  return std::get<doc::MLine>(test::drawing(s).entity(h)->kind);
}

// Every cut as (vertex, element, start, end).
std::vector<std::array<double, 4>> cuts(const Session& s, doc::Handle h) {
  std::vector<std::array<double, 4>> out;
  const auto& m = mline(s, h);
  for (std::size_t i = 0; i < m.vertices.size(); ++i)
    for (const auto& c : m.vertices[i].cuts) out.push_back({double(i), double(c.element), c.start, c.end});
  return out;
}

std::vector<geom::Vec2> points(const Session& s, doc::Handle h) {
  std::vector<geom::Vec2> out;
  for (const auto& v : mline(s, h).vertices) out.push_back(v.p.xy());
  return out;
}

CmdResult<Json> run_mledit(Session& s, const std::string& args) { return s.run_command("mledit", Json::parse(args)); }

}  // namespace

TEST(MLEdit, VerticesCutsAndWelds) {
  Session s = test::session_with_drawing();
  const doc::Handle h = add_mline(s, {{0, 0}, {10, 0}});
  const std::string hx = h.to_hex();
  const auto run = [&](const std::string& rest) { return run_mledit(s, fmt::format(R"({{"handle": "{}", {}}})", hx, rest)); };

  ASSERT_TRUE(run(R"("tool": "ca", "p1": [2,0], "p2": [8,0])"));
  ASSERT_TRUE(run(R"("tool": "CA", "p1": [6,0], "p2": [8,0])"));
  // The new vertex at 5 keeps [2, 8] where it was and takes [6, 8] as [1, 3].
  ASSERT_TRUE(run(R"("tool": "av", "point": [5,0.2])"));
  EXPECT_EQ(points(s, h), (std::vector<geom::Vec2>{{0, 0}, {5, 0}, {10, 0}}));
  EXPECT_EQ(cuts(s, h), (std::vector<std::array<double, 4>>{{0, 0, 2, 8}, {0, 1, 2, 8}, {1, 0, 1, 3}, {1, 1, 1, 3}}));
  auto there = run(R"("tool": "av", "point": [0,0])");
  ASSERT_FALSE(there);
  EXPECT_EQ(there.error().fmt(), "A vertex is already there.");

  // Welding the first segment leaves the part of [2, 8] past its end; welding into a gap keeps the rest.
  ASSERT_TRUE(run(R"("tool": "wa", "p1": [2,0], "p2": [5,0])"));
  EXPECT_EQ(cuts(s, h), (std::vector<std::array<double, 4>>{{0, 0, 5, 8}, {0, 1, 5, 8}, {1, 0, 1, 3}, {1, 1, 1, 3}}));
  ASSERT_TRUE(run(R"("tool": "wa", "p1": [6,0], "p2": [7,0])"));
  EXPECT_EQ(cuts(s, h), (std::vector<std::array<double, 4>>{{0, 0, 5, 8}, {0, 1, 5, 8}, {1, 0, 2, 3}, {1, 1, 2, 3}}));

  // Deleting the middle vertex drops its gaps and those of the vertex before it.
  ASSERT_TRUE(run(R"("tool": "dv", "point": [5,1])"));
  EXPECT_EQ(points(s, h), (std::vector<geom::Vec2>{{0, 0}, {10, 0}}));
  EXPECT_TRUE(cuts(s, h).empty());
  auto few = run(R"("tool": "dv", "point": [0,0])");
  ASSERT_FALSE(few);
  EXPECT_EQ(few.error().fmt(), "The multiline has too few vertices to delete one.");

  // Cutting one element past the segment's end stops at the end.
  ASSERT_TRUE(run(R"("tool": "cs", "p1": [2,0.4], "p2": [20,0])"));
  EXPECT_EQ(cuts(s, h), (std::vector<std::array<double, 4>>{{0, 0, 2, 10}}));
  EXPECT_EQ(s.current()->undo.size(), 8u);
}

TEST(MLEdit, CrossingsTeesAndCorners) {
  struct Case {
    const char* tool;
    std::vector<std::array<double, 4>> cuts1, cuts2;
    std::vector<geom::Vec2> points1;
  };
  const std::vector<geom::Vec2> whole = {{0, 0}, {10, 0}};
  const Case cases[] = {
      {"cc", {{0, 0, 4.5, 5.5}, {0, 1, 4.5, 5.5}}, {}, whole},
      {"oc", {{0, 0, 4.5, 5.5}, {0, 1, 4.5, 5.5}}, {{0, 0, 4.5, 5.5}, {0, 1, 4.5, 5.5}}, whole},
      {"mc", {{0, 0, 4.5, 5.5}, {0, 1, 4.5, 5.5}}, {{0, 0, 4.5, 5.5}, {0, 1, 4.5, 5.5}}, whole},
      // The stem picked before the other multiline ends at its near outer line.
      {"ct", {}, {}, {{0, 0}, {4.5, 0}}},
      {"ot", {}, {{0, 0, 4.5, 5.5}}, {{0, 0}, {4.5, 0}}},
      {"mt", {}, {{0, 0, 4.5, 5.5}}, {{0, 0}, {4.5, 0}}},
  };
  for (const Case& c : cases) {
    Session s = test::session_with_drawing();
    const doc::Handle h1 = add_mline(s, whole);
    const doc::Handle h2 = add_mline(s, {{5, -5}, {5, 5}});
    auto r = run_mledit(s, fmt::format(R"({{"tool": "{}", "first": "{}", "p1": [1,0], "second": "{}", "p2": [5,4]}})", c.tool,
                                 h1.to_hex(), h2.to_hex()));
    ASSERT_TRUE(r) << c.tool << ": " << r.error().fmt();
    EXPECT_EQ(cuts(s, h1), c.cuts1) << c.tool;
    EXPECT_EQ(cuts(s, h2), c.cuts2) << c.tool;
    EXPECT_EQ(points(s, h1), c.points1) << c.tool;
  }

  // A corner of two matching multilines joins them; different scales leave two trimmed pieces.
  for (double scale2 : {1.0, 2.0}) {
    Session s = test::session_with_drawing();
    const doc::Handle h1 = add_mline(s, whole);
    const doc::Handle h2 = add_mline(s, {{12, 2}, {12, 10}}, scale2);
    auto r = run_mledit(s, fmt::format(R"({{"tool": "cj", "first": "{}", "p1": [1,0], "second": "{}", "p2": [12,9]}})",
                                 h1.to_hex(), h2.to_hex()));
    ASSERT_TRUE(r) << r.error().fmt();
    if (scale2 == 1.0) {
      EXPECT_EQ(points(s, h1), (std::vector<geom::Vec2>{{0, 0}, {12, 0}, {12, 10}}));
      EXPECT_FALSE(test::drawing(s).entity(h2));
    } else {
      EXPECT_EQ(points(s, h1), (std::vector<geom::Vec2>{{0, 0}, {12, 0}}));
      EXPECT_EQ(points(s, h2), (std::vector<geom::Vec2>{{12, 0}, {12, 10}}));
    }
  }

  Session s = test::session_with_drawing();
  const doc::Handle h1 = add_mline(s, whole);
  const doc::Handle h2 = add_mline(s, {{0, 3}, {10, 3}});
  const doc::Handle closed = add_mline(s, {{20, 0}, {30, 0}, {30, 10}});
  ASSERT_TRUE(s.run_command("mledit", Json{{"tool", "av"}, {"handle", closed.to_hex()}, {"point", {25, 5}}}));
  const std::string h1x = h1.to_hex(), h2x = h2.to_hex();
  const std::vector<std::pair<std::string, std::string>> refusals = {
      {R"({"tool": "cj", "first": ")" + h1x + R"(", "p1": [1,0], "second": ")" + h2x + R"(", "p2": [1,3]})",
       "The multilines are parallel."},
      {R"({"tool": "cc", "first": ")" + h1x + R"(", "p1": [1,0], "second": ")" + h1x + R"(", "p2": [1,3]})",
       "Select two different multilines."},
      {R"({"tool": "xx"})", "invalid parameters for `mledit`: `tool` must be one of CC OC MC CT OT MT CJ AV DV CS CA WA"},
      {R"({"tool": "cs", "handle": ")" + h1x + R"(", "p1": [1,0]})", "invalid parameters for `mledit`: `p2` ([x, y]) is required"},
      {R"({"tool": "mt", "first": "zz"})", "invalid parameters for `mledit`: `first` (multiline handle) is required"},
  };
  for (const auto& [args, error] : refusals) {
    auto r = run_mledit(s, args);
    ASSERT_FALSE(r) << args;
    EXPECT_EQ(r.error().fmt(), error) << args;
  }
}

TEST(MLEdit, CommandAndExplode) {
  Session s = test::session_with_drawing();
  const doc::Handle h = add_mline(s, {{0, 0}, {10, 0}});
  ASSERT_TRUE(s.run_script("mledit"));
  ASSERT_TRUE(s.input_line(input::Text{"zz"}));
  EXPECT_EQ(s.history.back(), "Enter one of CC OC MC CT OT MT CJ AV DV CS CA WA.");
  ASSERT_TRUE(s.input_line(input::Text{"ca"}));
  EXPECT_EQ(s.current_prompt()->message, "Select mline");
  ASSERT_TRUE(s.input_line(input::Point{{50, 50}}));
  EXPECT_EQ(s.history.back(), "Select a multiline.");
  ASSERT_TRUE(s.input_line(input::Point{{2, 0.5}}));
  EXPECT_EQ(s.current_prompt()->message, "Select second point");
  ASSERT_TRUE(s.input_line(input::Point{{4, 0}}));
  EXPECT_EQ(cuts(s, h), (std::vector<std::array<double, 4>>{{0, 0, 2, 4}, {0, 1, 2, 4}}));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);

  // Exploded: the element pieces either side of the gaps, as lines.
  auto r = s.run_command("explode", Json{{"handles", {h.to_hex()}}});
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_EQ((*r)["handles"].size(), 4u);
  for (const auto& e : test::drawing(s).model) EXPECT_TRUE(doc::kind_as<doc::Line>(*e));
}
