#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

TEST(TableMleaderStyles, TableStylesAreCreatedChangedAndListed) {
  Session s = test::session_with_drawing();
  const auto before = test::drawing(s).table_styles.size();
  for (const char* listing : {"{}", R"({"name": "   "})", "null"}) {
    auto r = test::run(s, "tablestyle", listing);
    EXPECT_EQ(r["styles"].size(), before) << listing;
  }
  auto r = test::run(s, "tablestyle", R"({"name": " Grid ", "textHeight": 0, "margin": 0, "title": 1})");
  const doc::TableStyle& grid = test::drawing(s).table_styles.back();
  EXPECT_EQ(grid.name, "Grid");
  EXPECT_DOUBLE_EQ(grid.text_height, 0.18);
  EXPECT_DOUBLE_EQ(grid.margin, 0.0);
  EXPECT_TRUE(grid.title);
  EXPECT_TRUE(grid.header);
  EXPECT_TRUE(grid.cell_styles.empty());
  EXPECT_EQ(r["current"], "Grid");
  EXPECT_EQ(r["styles"].back()["name"], "Grid");
  EXPECT_EQ(s.current()->undo.back().label, "Table Style...");
  test::run(s, "tablestyle", R"({"name": "grid", "textHeight": 0.25, "header": false, "current": false})");
  EXPECT_DOUBLE_EQ(test::drawing(s).table_styles.back().text_height, 0.25);
  EXPECT_FALSE(test::drawing(s).table_styles.back().header);
  EXPECT_EQ(test::drawing(s).header.text_or("CTABLESTYLE", ""), "Grid");
  // Cell styles are set by their own operation; until it exists the call says so instead of succeeding.
  EXPECT_NE(test::error_of(s, "tablestyle", R"({"name": "Grid", "cellStyle": {"name": "Data"}})").find("tablestyle.cellstyle"),
            std::string::npos);
}

TEST(TableMleaderStyles, MultileaderStyles) {
  Session s = test::session_with_drawing();
  test::run(s, "mleaderstyle", R"({"name": "Callout", "arrowSize": 0, "landingGap": 0, "textHeight": 0, "textStyle": "Nowhere"})");
  const doc::MLeaderStyle* st = &test::drawing(s).mleader_styles.back();
  EXPECT_EQ(st->name, "Callout");
  EXPECT_DOUBLE_EQ(st->arrow_size, 0.0);
  EXPECT_DOUBLE_EQ(st->landing_gap, 0.0);
  EXPECT_DOUBLE_EQ(st->text_height, 0.18);
  EXPECT_EQ(st->text_style, "Nowhere");
  auto r = test::run(s, "mleaderstyle", R"({"name": "CALLOUT", "dogleg": 1, "annotative": true})");
  st = &test::drawing(s).mleader_styles.back();
  EXPECT_EQ(st->name, "Callout");
  EXPECT_DOUBLE_EQ(st->dogleg, 1.0);
  EXPECT_TRUE(st->annotative);
  EXPECT_EQ(r["current"], "CALLOUT");
  test::run(s, "mleaderstyle", R"({"name": "Other", "current": false})");
  EXPECT_EQ(test::drawing(s).header.text_or("CMLEADERSTYLE", ""), "CALLOUT");
}
