// OVERKILL: duplicates, overlapping lines and arcs, polyline vertices, its options and refusals.
#include <gtest/gtest.h>

#include <numbers>

#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

constexpr double kPi = std::numbers::pi;

doc::Line line(double x0, double y0, double x1, double y1) { return doc::Line{{x0, y0, 0}, {x1, y1, 0}}; }

doc::Handle add_on(Session& s, const char* layer, doc::EntityKind k) {
  doc::Common c;
  c.layer = layer;
  return *s.add_entity_in_space(std::nullopt, c, std::move(k));
}

}  // namespace

TEST(Overkill, DuplicatesOverlapsAndSegments) {
  struct Case {
    const char* what;
    std::vector<doc::EntityKind> objects;
    Json args;
    std::array<std::uint64_t, 3> counts;  // duplicates, overlapping, segments
    std::vector<doc::EntityKind> left;
  };
  const doc::EntityKind lwp = doc::LwPolyline{{{{0, 0}, 0, 0, 0}, {{5, 0}, 0, 0, 0}, {{10, 0}, 0, 0, 0}}};
  const Case cases[] = {
      {"equal lines", {line(0, 0, 10, 0), line(0, 0, 10, 0)}, Json::object(), {1, 0, 0}, {line(0, 0, 10, 0)}},
      {"reversed line", {line(0, 0, 10, 0), line(10, 0, 0, 0)}, Json::object(), {0, 1, 0}, {line(0, 0, 10, 0)}},
      {"within tolerance", {line(0, 0, 10, 0), line(0, 0, 10, 5e-7)}, Json::object(), {1, 0, 0}, {line(0, 0, 10, 0)}},
      {"tolerance 0", {line(0, 0, 10, 0), line(0, 0, 10, 5e-7)}, Json{{"tolerance", 0}}, {0, 0, 0},
       {line(0, 0, 10, 0), line(0, 0, 10, 5e-7)}},
      {"partial overlap", {line(0, 0, 10, 0), line(5, 0, 15, 0)}, Json::object(), {0, 1, 0}, {line(0, 0, 15, 0)}},
      {"partial overlap off", {line(0, 0, 10, 0), line(5, 0, 15, 0)}, Json{{"partialOverlap", false}}, {0, 0, 0},
       {line(0, 0, 10, 0), line(5, 0, 15, 0)}},
      {"end to end off", {line(0, 0, 10, 0), line(10, 0, 20, 0)}, Json::object(), {0, 0, 0},
       {line(0, 0, 10, 0), line(10, 0, 20, 0)}},
      {"end to end on", {line(0, 0, 10, 0), line(10, 0, 20, 0)}, Json{{"endToEnd", true}}, {0, 1, 0}, {line(0, 0, 20, 0)}},
      {"inside", {line(0, 0, 10, 0), line(3, 0, 5, 0)}, Json{{"partialOverlap", false}}, {0, 1, 0}, {line(0, 0, 10, 0)}},
      {"opposite directions", {line(0, 0, 10, -10 / std::sqrt(3.0)), line(15, -15 / std::sqrt(3.0), 5, -5 / std::sqrt(3.0))},
       // The longer reach along the later line's axis starts at its start: it owns and takes the other in.
       Json::object(), {0, 1, 0}, {line(15, -15 / std::sqrt(3.0), 0, 0)}},
      {"circle and arc", {doc::Circle{{0, 0, 0}, 5}, doc::Arc{{0, 0, 0}, 5, 0, 1}}, Json::object(), {0, 1, 0},
       {doc::Circle{{0, 0, 0}, 5}}},
      {"two arcs make a circle",
       {doc::Arc{{0, 0, 0}, 5, 0, 200 * kPi / 180}, doc::Arc{{0, 0, 0}, 5, kPi, 2 * kPi}}, Json::object(), {0, 1, 0},
       {doc::Circle{{0, 0, 0}, 5}}},
      {"polyline vertex on the chord", {lwp}, Json::object(), {0, 0, 1},
       {doc::LwPolyline{{{{0, 0}, 0, 0, 0}, {{10, 0}, 0, 0, 0}}}}},
      {"plines off", {lwp}, Json{{"plines", false}}, {0, 0, 0}, {lwp}},
      {"nothing examined", {line(0, 0, 10, 0), line(0, 0, 10, 0)}, Json{{"handles", Json::array()}}, {0, 0, 0},
       {line(0, 0, 10, 0), line(0, 0, 10, 0)}},
  };
  for (const Case& c : cases) {
    Session s = test::session_with_drawing();
    for (const auto& o : c.objects) test::add(s, o);
    auto r = s.run_command("overkill", c.args);
    ASSERT_TRUE(r) << c.what << ": " << r.error().fmt();
    EXPECT_EQ((*r)["duplicates"], c.counts[0]) << c.what;
    EXPECT_EQ((*r)["overlapping"], c.counts[1]) << c.what;
    EXPECT_EQ((*r)["segments"], c.counts[2]) << c.what;
    EXPECT_EQ((*r)["deleted"], c.counts[0] + c.counts[1]) << c.what;
    std::vector<doc::EntityKind> left;
    for (const auto& e : test::drawing(s).model) left.push_back(e->kind);
    ASSERT_EQ(left.size(), c.left.size()) << c.what;
    for (std::size_t i = 0; i < left.size(); ++i) {
      if (const auto* l = std::get_if<doc::Line>(&c.left[i])) {
        const auto& got = std::get<doc::Line>(left[i]);
        EXPECT_NEAR((got.a.xy() - l->a.xy()).length(), 0, 1e-9) << c.what;
        EXPECT_NEAR((got.b.xy() - l->b.xy()).length(), 0, 1e-9) << c.what;
      } else {
        EXPECT_EQ(left[i], c.left[i]) << c.what;
      }
    }
  }
}

TEST(Overkill, PropertiesLocksAssociationsAndArguments) {
  Session s = test::session_with_drawing();
  add_on(s, "A", line(0, 0, 10, 0));
  add_on(s, "B", line(0, 0, 10, 0));
  EXPECT_EQ((*s.run_command("overkill", Json::object()))["deleted"], 0);
  EXPECT_EQ((*s.run_command("overkill", Json{{"ignore", {"LAYER"}}}))["deleted"], 1);

  // A locked layer's objects are neither deleted nor make others go.
  Session k = test::session_with_drawing();
  add_on(k, "Locked", line(0, 0, 10, 0));
  add_on(k, "Locked", line(0, 0, 10, 0));
  for (auto& l : (*k.active_document_mut())->layers)
    if (l.name == "Locked") l.locked = true;
  EXPECT_EQ((*k.run_command("overkill", Json::object()))["deleted"], 0);

  // A dimension's object survives even when its copy comes first.
  Session a = test::session_with_drawing();
  test::add(a, line(0, 0, 10, 0));
  const doc::Handle kept = test::add(a, line(0, 0, 10, 0));
  doc::Dimension dim;
  dim.assoc.push_back({"defpt", kept, {}});
  test::add(a, dim);
  auto r = a.run_command("overkill", Json::object());
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_EQ((*r)["duplicates"], 1);
  EXPECT_TRUE(test::drawing(a).entity(kept));
  EXPECT_EQ((*r)["message"], "1 duplicate(s) deleted\n0 overlapping object(s) or segment(s) deleted");

  const std::pair<Json, const char*> bad[] = {
      {Json{{"ignore", {"Colour"}}}, "`ignore`: unknown property \"Colour\""},
      {Json{{"ignore", "color"}}, "`ignore` must be a list of property names, got \"color\""},
      {Json{{"tolerance", 2000000}}, "tolerance must be a number from 0 to 1000000"},
      {Json{{"tolerance", "1"}}, "`tolerance` must be a number"},
      {Json{{"endToEnd", 1}}, "`endToEnd` must be true or false"},
  };
  for (const auto& [args, error] : bad) {
    auto e = s.run_command("overkill", args);
    ASSERT_FALSE(e) << args.dump();
    EXPECT_EQ(e.error().fmt(), std::string("invalid parameters for `overkill`: ") + error) << args.dump();
  }
}

TEST(Overkill, CommandSelectsSetsOptionsAndReports) {
  Session s = test::session_with_drawing();
  const auto a = test::add(s, line(0, 0, 10, 0));
  const auto b = test::add(s, line(10, 0, 20, 0));
  ASSERT_TRUE(s.run_script("overkill"));
  ASSERT_TRUE(s.input_line(input::Handles{{a, b}}));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(s.current_prompt()->message, "Enter an option to change");
  ASSERT_TRUE(s.input_line(input::Text{"bogus"}));
  EXPECT_EQ(s.history.back(), "Invalid option keyword.");
  ASSERT_TRUE(s.input_line(input::Keyword{"tOlerance"}));
  ASSERT_TRUE(s.input_line(input::Text{"abc"}));
  EXPECT_EQ(s.history.back(), "Requires a number.");
  ASSERT_TRUE(s.input_line(input::Text{"0.001"}));
  ASSERT_TRUE(s.input_line(input::Keyword{"Endtoend"}));
  ASSERT_TRUE(s.input_line(input::Text{"y"}));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(s.history.back(), "1 overlapping object(s) or segment(s) deleted");
  EXPECT_EQ(test::drawing(s).model.size(), 1u);
  ASSERT_EQ(s.current()->undo.size(), 1u);
  EXPECT_EQ(s.current()->undo.back().label, "Delete Duplicate Objects");
}
