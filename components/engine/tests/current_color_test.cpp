#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/props/set.hpp"
#include "engine/props.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

TEST(CurrentColor, ColorOperationStoresIndexAndTrueColours) {
  Session s = test::session_with_drawing();
  // Each change replaces the drawing, so the header is read afresh every time.
  auto cecolor = [&] { return props::current_color_text(test::drawing(s).header); };
  auto var = [&](const char* name) { return test::drawing(s).header.int_or(name, -1); };
  test::run(s, "color", R"({"color": "255,0,0"})");
  // Pure red equals palette entry 1 (and others further on): the lowest index wins.
  EXPECT_EQ(var("CECOLOR"), 1);
  EXPECT_EQ(var("CECOLOR_RGB"), 255 * 65536);
  EXPECT_EQ(cecolor(), "RGB:255,0,0");
  EXPECT_EQ(s.new_entity_props().color, doc::Color::from_rgb({255, 0, 0}));

  test::run(s, "color", R"({"color": 256})");
  EXPECT_EQ(var("CECOLOR"), 256);
  EXPECT_EQ(var("CECOLOR_RGB"), -1);
  test::run(s, "color", R"({"color": "blue"})");
  EXPECT_EQ(cecolor(), "5");
  test::run(s, "color", R"({"color": 0})");
  EXPECT_EQ(cecolor(), "BYBLOCK");

  for (const char* bad : {R"({"color": 257})", R"({"color": -1})", R"({"color": 7.0})", R"({"color": "nope"})", "{}"})
    EXPECT_NE(test::error_of(s, "color", bad).find("`color` is required"), std::string::npos) << bad;
  EXPECT_EQ(cecolor(), "BYBLOCK");
}

TEST(CurrentColor, TextFormReadsTheHeader) {
  doc::HeaderVars h;
  EXPECT_EQ(props::current_color_text(h), "BYLAYER");
  h.set("CECOLOR", std::int64_t{300});
  EXPECT_EQ(props::current_color_text(h), "BYLAYER");
  h.set("CECOLOR", std::int64_t{0});
  EXPECT_EQ(props::current_color_text(h), "BYBLOCK");
  h.set("CECOLOR_RGB", std::int64_t{16744448});
  EXPECT_EQ(props::current_color_text(h), "RGB:255,128,0");
  EXPECT_EQ(props::nearest_index_color({255, 255, 255}), 7);
}

TEST(CurrentColor, TransparencyValues) {
  using props::set::parse_transparency;
  EXPECT_EQ(parse_transparency(Json(90)), doc::Transparency::from_percent(90));
  EXPECT_FALSE(parse_transparency(Json(90.4)));
  EXPECT_EQ(parse_transparency(Json("45%")), doc::Transparency::from_percent(45));
  EXPECT_EQ(parse_transparency(Json(" 45.6 ")), doc::Transparency::from_percent(46));
  EXPECT_FALSE(parse_transparency(Json("45 %")));
  EXPECT_EQ(parse_transparency(Json("ByBlock")), doc::Transparency::by_block());
  EXPECT_EQ(parse_transparency(Json("bylayer")), doc::Transparency::by_layer());
  EXPECT_FALSE(parse_transparency(Json(-1)));
  EXPECT_FALSE(parse_transparency(Json(true)));
}
