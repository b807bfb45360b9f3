#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "doc/cow.hpp"
#include "engine/session.hpp"
#include "../test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;
using test::error_of;
using test::run;

namespace {

std::vector<geom::Vec2> marks(const Session& s, const Json& result) {
  std::vector<geom::Vec2> out;
  for (const auto& h : result["handles"]) {
    const auto e = test::drawing(s).entity(*doc::Handle::parse_hex(h.get<std::string>()));
    if (const auto* p = std::get_if<doc::Point>(&e->kind)) out.push_back({p->p.x, p->p.y});
    if (const auto* i = std::get_if<doc::Insert>(&e->kind)) out.push_back({i->insert.x, i->insert.y});
  }
  return out;
}

}  // namespace

TEST(DivideMeasure, MarksAlongTheCurve) {
  Session s = test::session_with_drawing();
  const std::string line = test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}}).to_hex();
  const std::string circle = test::add(s, doc::Circle{{0, 0, 0}, 2}).to_hex();
  struct Case {
    const char* op;
    Json args;
    std::vector<geom::Vec2> want;
  };
  const std::vector<Case> cases = {
      {"divide", {{"handle", line}, {"segments", 2}}, {{5, 0}}},
      {"divide", {{"handle", circle}, {"segments", 4}}, {{2, 0}, {0, 2}, {-2, 0}, {0, -2}}},
      {"measure", {{"handle", line}, {"length", 2.5}}, {{2.5, 0}, {5, 0}, {7.5, 0}}},
      {"measure", {{"handle", line}, {"length", 10}}, {}},
      {"measure", {{"handle", line}, {"length", 4}, {"from", {9, 0}}}, {{6, 0}, {2, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    const auto got = marks(s, run(s, c.op, c.args.dump().c_str()));
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.want[i].x, 1e-9);
      EXPECT_NEAR(got[i].y, c.want[i].y, 1e-9);
    }
  }
}

TEST(DivideMeasure, RefusalsAndAlignedBlocks) {
  Session s = test::session_with_drawing();
  const std::string line = test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}}).to_hex();
  const std::string point = test::add(s, doc::Point{}).to_hex();
  const std::string circle = test::add(s, doc::Circle{{0, 0, 0}, 2}).to_hex();
  const std::size_t before = test::drawing(s).model.count();
  struct Case {
    const char* op;
    Json args;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"divide", {{"handle", line}, {"segments", 2.0}}, "invalid parameters for `divide`: `segments` (2..32767) is required"},
      {"divide", {{"handle", line}, {"segments", 1}}, "invalid parameters for `divide`: segments must be 2..32767"},
      {"divide", {{"handle", line}, {"segments", 32768}}, "invalid parameters for `divide`: segments must be 2..32767"},
      {"divide", {{"handle", point}, {"segments", 3}}, "Cannot divide/measure that object."},
      {"divide", {{"handle", line}, {"segments", 3}, {"block", "Nope"}}, "Block \"Nope\" not found."},
      {"measure", {{"handle", line}, {"length", 0}}, "invalid parameters for `measure`: length must be positive (and not tiny)"},
      {"measure", {{"handle", line}, {"length", -1}}, "invalid parameters for `measure`: length must be positive (and not tiny)"},
      {"measure", {{"handle", line}, {"length", 1e-4}}, "invalid parameters for `measure`: length must be positive (and not tiny)"},
      {"measure", {{"handle", line}}, "invalid parameters for `measure`: `length` (number) is required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    EXPECT_EQ(error_of(s, c.op, c.args.dump().c_str()), c.error);
  }
  EXPECT_EQ(test::drawing(s).model.count(), before);

  doc::Drawing& d = doc::make_mut(s.current()->drawing);
  d.blocks["Tick"] = std::make_shared<doc::Block>(doc::Block::new_("Tick"));
  for (const bool align : {true, false}) {
    const Json r = run(s, "divide", Json{{"handle", circle}, {"segments", 4}, {"block", "Tick"}, {"align", align}}.dump().c_str());
    const auto& top = std::get<doc::Insert>(test::drawing(s).entity(*doc::Handle::parse_hex(r["handles"][1].get<std::string>()))->kind);
    EXPECT_NEAR(top.rotation, align ? M_PI : 0.0, 1e-9);
  }

  ASSERT_TRUE(s.submit_line("divide"));
  ASSERT_TRUE(s.input_line(input::Point{{5, 0}}));
  ASSERT_TRUE(s.submit_typed_line("2.5"));
  EXPECT_EQ(s.history.back(), "Requires an integer between 2 and 32767.");
  EXPECT_EQ(s.prompt_text(), "DIVIDE Enter the number of segments or [Block]:");
  const std::size_t count = test::drawing(s).model.count();
  ASSERT_TRUE(s.submit_typed_line("5"));
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(test::drawing(s).model.count(), count + 4);
  EXPECT_EQ(s.current()->undo.back().label, "Divide");
}
