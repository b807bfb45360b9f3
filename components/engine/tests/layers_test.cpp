#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {
const doc::Layer& layer(const Session& s, const char* name) { return *test::drawing(s).layer(name); }
}  // namespace

TEST(LayerTools, FreezeTheLayersOfObjectsButNeverTheCurrentOne) {
  Session s = test::session_with_drawing();
  const auto a = test::add_on_layer(s, "Walls");
  const auto b = test::add_on_layer(s, "Doors");
  test::add_on_layer(s, "Walls");
  (*s.active_document_mut())->header.set("CLAYER", "doors");
  s.set_selection({a, b});
  auto r = s.run_command("layfrz", Json::object());
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_EQ(*r, Json::parse(R"({"layers": ["Doors", "Walls"]})"));
  EXPECT_TRUE(layer(s, "Walls").frozen);
  EXPECT_FALSE(layer(s, "Doors").frozen);
  EXPECT_TRUE(s.current()->selection.empty());
  EXPECT_EQ(s.current()->undo.back().label, "Freeze Layer");

  ASSERT_TRUE(s.run_command("layoff", Json::parse(R"({"handles": ["101"]})")));
  EXPECT_FALSE(layer(s, "Doors").on);
  ASSERT_TRUE(s.run_command("laylck", Json::parse(R"({"handle": 256})")));
  EXPECT_TRUE(layer(s, "Walls").locked);
  ASSERT_TRUE(s.run_command("layon", nullptr));
  ASSERT_TRUE(s.run_command("laythw", nullptr));
  EXPECT_TRUE(layer(s, "Doors").on);
  EXPECT_FALSE(layer(s, "Walls").frozen);

  auto bad = s.run_command("layulk", Json::parse(R"({"handles": "101"})"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().fmt(), "invalid parameters for `layulk`: `handles` must be an array of object handles, got \"101\"");
  auto empty = s.run_command("layulk", Json::object());
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, Json::parse(R"({"layers": []})"));
}
