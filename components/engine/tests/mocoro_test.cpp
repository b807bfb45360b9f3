#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/cmd/modify2/mocoro.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

doc::Handle add_point(Session& s, double x, double y, std::string layer = "0") {
  doc::Common c;
  c.layer = std::move(layer);
  auto h = s.add_entity_in_space(std::nullopt, c, doc::Point{{x, y, 0}});
  EXPECT_TRUE(h);
  return *h;
}

doc::Vec3 point_at(const Session& s, const std::string& hex) {
  return std::get<doc::Point>(test::drawing(s).model.get(*doc::Handle::parse_hex(hex))->kind).p;
}

}  // namespace

TEST(Mocoro, OperationSequenceAndErrors) {
  Session s = test::session_with_drawing();
  const auto p = add_point(s, 1, 1);
  s.set_selection({p});
  const auto r = s.run_command(
      "mocoro", Json::parse(R"({"base": [0, 0], "ops": [{"copy": [10, 0]}, {"move": [5, 5]}, {"copy": [5, 10]}]})"));
  ASSERT_TRUE(r) << r.error().fmt();
  ASSERT_EQ((*r)["handles"].size(), 2u);
  EXPECT_EQ(point_at(s, (*r)["handles"][0]), (doc::Vec3{11, 1, 0}));
  EXPECT_EQ(std::get<doc::Point>(test::drawing(s).model.get(p)->kind).p, (doc::Vec3{6, 6, 0}));
  EXPECT_EQ(point_at(s, (*r)["handles"][1]), (doc::Vec3{6, 11, 0}));

  struct Err {
    const char* args;
    const char* text;
  };
  const Err errs[] = {
      {R"({"base": [0,0], "ops": [{"rotate": 90, "move": [1,1]}]})",
       "invalid parameters for `mocoro`: `ops[0]`: one of {move|copy|base: [x,y]} | {rotate: degrees} | {scale: factor}"},
      {R"({"base": [0,0], "ops": [{"scale": 0}]})", "invalid parameters for `mocoro`: `ops[0]`: `scale` is a factor above zero"},
      {R"({"base": [0,0], "ops": [{"move": [1,1]}, {"Move": [1,1]}]})",
       "invalid parameters for `mocoro`: `ops[1]`: unknown option (move, copy, rotate, scale, base)"},
      {R"({"base": [0,0], "ops": 3})", "invalid parameters for `mocoro`: `ops` (array) is required"},
      {R"({"ops": []})", "invalid parameters for `mocoro`: `base` ([x, y]) is required"},
  };
  for (const auto& e : errs) {
    const auto res = s.run_command("mocoro", Json::parse(e.args));
    ASSERT_FALSE(res) << e.args;
    EXPECT_EQ(res.error().fmt(), e.text);
  }
  Json many = Json::parse(R"({"base": [0,0]})");
  many["ops"] = Json::array();
  for (int i = 0; i < 10001; ++i) many["ops"].push_back(Json{{"base", {0, 0}}});
  EXPECT_EQ(s.run_command("mocoro", many).error().fmt(), "invalid parameters for `mocoro`: at most 10000 `ops`");
  many["ops"].erase(many["ops"].size() - 1);
  EXPECT_TRUE(s.run_command("mocoro", many));
}

TEST(Mocoro, LockedTargetsAndInteractiveUndo) {
  Session s = test::session_with_drawing();
  const auto p = add_point(s, 1, 0, "Locked");
  for (auto& l : (*s.active_document_mut())->layers)
    if (l.name == "Locked") l.locked = true;
  doc::Vec2 base{0, 0};
  const auto copies = mocoro::apply_op(s, {p}, base, mocoro::Copy{{0, 5}});
  ASSERT_TRUE(copies);
  EXPECT_EQ(copies->size(), 1u);  // locked objects are still copied
  ASSERT_TRUE(mocoro::apply_op(s, {p}, base, mocoro::Move{{3, 3}}));
  EXPECT_EQ(s.history.back(), "1 object was on a locked layer.");
  EXPECT_EQ(base, (doc::Vec2{0, 0}));

  Session t = test::session_with_drawing();
  const auto q = add_point(t, 1, 0);
  t.set_selection({q});
  ASSERT_TRUE(t.submit_line("mocoro"));
  ASSERT_TRUE(t.active_command);
  EXPECT_EQ(t.current_prompt()->message, "Specify base point");
  ASSERT_TRUE(t.input_line(input::Point{{0, 0}}));
  ASSERT_TRUE(t.input_line(input::Keyword{"Undo"}));
  EXPECT_EQ(t.history.back(), "Nothing to undo.");
  ASSERT_TRUE(t.input_line(input::Keyword{"Rotate"}));
  ASSERT_TRUE(t.input_line(input::Point{{0, 7}}));  // straight above: 90 degrees counter-clockwise
  auto at = std::get<doc::Point>(test::drawing(t).model.get(q)->kind).p;
  EXPECT_NEAR(at.x, 0, 1e-12);
  EXPECT_NEAR(at.y, 1, 1e-12);
  ASSERT_TRUE(t.input_line(input::Keyword{"Undo"}));
  EXPECT_EQ(std::get<doc::Point>(test::drawing(t).model.get(q)->kind).p, (doc::Vec3{1, 0, 0}));
  ASSERT_TRUE(t.input_line(input::Keyword{"Scale"}));
  ASSERT_TRUE(t.input_line(input::Text{"abc"}));
  EXPECT_EQ(t.history.back(), "Requires a positive number.");
  ASSERT_TRUE(t.input_line(input::Text{"2"}));
  ASSERT_TRUE(t.input_line(input::Keyword{"eXit"}));
  EXPECT_FALSE(t.active_command);
  EXPECT_EQ(std::get<doc::Point>(test::drawing(t).model.get(q)->kind).p, (doc::Vec3{2, 0, 0}));
}
