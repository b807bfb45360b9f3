#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

TEST(SelectSimilar, MatchesTypeAndTheModePropertiesOfShownObjects) {
  Session s = test::session_with_drawing();
  const auto wall = test::add_on_layer(s, "WALLS");
  const auto wall2 = test::add_on_layer(s, "walls");
  test::add_on_layer(s, "Other");
  doc::Common c;
  c.layer = "WALLS";
  const auto circle = *s.add_entity_in_space(std::nullopt, c, doc::Circle{{0, 0, 0}, 1});
  ASSERT_TRUE(s.run_command("layer.new", Json::parse(R"({"name": "Off", "on": false})")));
  const auto hidden = test::add_on_layer(s, "Off");

  auto r = s.run_command("selectsimilar", Json{{"handles", Json::array({wall.to_hex()})}});
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_EQ((*r)["message"], "2 found");
  EXPECT_EQ((*r)["handles"], Json::array({wall.to_hex(), wall2.to_hex()}));
  EXPECT_EQ(s.current()->selection, (std::vector<doc::Handle>{wall, wall2}));

  auto all_lines = s.run_command("selectsimilar", Json{{"handles", Json::array({hidden.to_hex()})}, {"mode", 0}});
  ASSERT_TRUE(all_lines) << all_lines.error().fmt();
  EXPECT_EQ((*all_lines)["selected"], 3);  // the template's own layer is off
  (void)circle;

  for (const Json& bad : {Json(256), Json(-1), Json(2.5)}) {
    auto e = s.run_command("selectsimilar", Json{{"handles", Json::array({wall.to_hex()})}, {"mode", bad}});
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().text, "`mode` must be a SELECTSIMILARMODE bit code from 0 to 255");
  }
  auto none = s.run_command("selectsimilar", Json{{"handles", Json::array()}});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().text, "select objects to match");
}
