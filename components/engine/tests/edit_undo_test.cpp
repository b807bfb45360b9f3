// Every operation of the property and transform commands is one undo step that puts the drawing back
// exactly and that redo restores exactly.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

TEST(EditUndo, EachOperationUndoesAndRedoesExactly) {
  Session s = test::session_with_drawing();
  const auto a = test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}});
  const auto b = test::add(s, doc::Circle{{5, 5, 0}, 2});
  doc::Dimension dim;
  const auto d = test::add(s, dim);
  const Json both = Json::array({a.to_hex(), b.to_hex()});
  const std::pair<const char*, Json> ops[] = {
      {"move", {{"handles", both}, {"delta", {1, 2}}}},
      {"copy", {{"handles", both}, {"delta", {0, 20}}, {"count", 2}}},
      {"rotate", {{"handles", both}, {"base", {0, 0}}, {"angle", 30}}},
      {"scale", {{"handles", both}, {"base", {0, 0}}, {"factor", 2}}},
      {"mirror", {{"handles", both}, {"p1", {0, 0}}, {"p2", {0, 1}}, {"erase", true}}},
      {"stretch", {{"window", {{-100, -100}, {5, 100}}}, {"delta", {3, 0}}}},
      {"properties.set", {{"handles", both}, {"color", 3}, {"layer", "New"}}},
      {"properties.set", {{"handles", Json::array({d.to_hex()})}, {"DIMTXT", 0.3}, {"prefix", "R"}}},
      {"chprop", {{"handles", both}, {"ltscale", 2}}},
      {"matchprop", {{"source", a.to_hex()}, {"targets", Json::array({b.to_hex()})}}},
      {"draworder", {{"handles", Json::array({a.to_hex()})}, {"order", "front"}}},
      {"texttofront", Json::object()},
      {"rename", {{"table", "linetype"}, {"from", "Continuous"}, {"to", "Solid"}}},
      {"linetype", {{"load", "DASHED"}}},
      {"erase", {{"handles", both}}},
      {"oops", Json::object()},
  };
  for (const auto& [id, args] : ops) {
    SCOPED_TRACE(id);
    const DrawingPtr before = s.current()->drawing;
    auto r = s.run_command(id, args);
    if (!r) {
      // A refusal changes nothing and leaves no step.
      EXPECT_EQ(s.current()->drawing, before) << r.error().fmt();
      continue;
    }
    const DrawingPtr after = s.current()->drawing;
    if (after == before) continue;
    ASSERT_TRUE(s.undo_one());
    EXPECT_EQ(s.current()->drawing, before);
    ASSERT_TRUE(s.redo_one());
    EXPECT_EQ(s.current()->drawing, after);
  }
}
