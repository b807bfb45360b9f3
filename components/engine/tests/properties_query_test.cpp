#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

TEST(PropertiesQuery, CurrentPropertiesWithoutObjects) {
  Session s = test::session_with_drawing();
  {
    auto& h = (*s.active_document_mut())->header;
    h.remove("CLAYER");
    h.remove("TEXTSIZE");
    h.set("CELTSCALE", doc::HeaderValue(std::string(" 2.5 ")));
  }
  auto r = test::run(s, "properties", "{}");
  EXPECT_EQ(r["selection"], "No selection");
  EXPECT_EQ(r["layer"], "0");
  EXPECT_EQ(r["textHeight"], 0.2);
  EXPECT_EQ(r["linetypeScale"], 2.5);
  EXPECT_EQ(r.size(), 9u);
  EXPECT_EQ(r.begin().key(), "color");  // keys sorted by name
  EXPECT_EQ(test::run(s, "properties", R"({"handles": []})")["selection"], "No selection");

  struct Case {
    const char* var;
    std::int64_t value;
    const char* key;
    const char* shown;
  };
  for (const Case c : {Case{"CECOLOR", 7, "color", "White"}, Case{"CECOLOR", 0, "color", "ByBlock"},
                       Case{"CECOLOR", 256, "color", "ByLayer"}, Case{"CECOLOR", 42, "color", "Color 42"},
                       Case{"CELWEIGHT", 25, "lineweight", "0.25 mm"}, Case{"CELWEIGHT", -3, "lineweight", "Default"},
                       Case{"CELWEIGHT", 211, "lineweight", "2.11 mm"}, Case{"CELWEIGHT", 212, "lineweight", "ByLayer"}}) {
    (*s.active_document_mut())->header.set(c.var, c.value);
    EXPECT_EQ(test::run(s, "properties", "{}")[c.key], c.shown) << c.var << " " << c.value;
  }
  (*s.active_document_mut())->header.set("CELTSCALE", doc::HeaderValue(std::string("big")));
  EXPECT_EQ(test::run(s, "properties", "{}")["linetypeScale"], 1.0);
}

TEST(PropertiesQuery, SummariesOfNamedObjects) {
  Session s = test::session_with_drawing();
  const auto line = test::add(s, doc::Line{{0, 0, 0}, {0, -2, 0}});
  const auto arc = test::add(s, doc::Arc{{0, 0, 0}, 2.0, 0.0, 0.0});
  doc::LwPolyline square;
  square.vertices = {{{0, 0}}, {{2, 0}}, {{2, 2}}, {{0, 2}}};
  square.closed = true;
  const auto pl = test::add(s, square);
  const auto gone = test::add(s, doc::Circle{{0, 0, 0}, 1.0});
  ASSERT_TRUE(s.run_command("erase", Json{{"handles", Json::array({gone.to_hex()})}}));

  auto r = test::run(s, "properties",
                     Json{{"handles", Json::array({line.to_hex(), gone.to_hex(), arc.to_hex(), pl.to_hex()})}}.dump().c_str());
  ASSERT_EQ(r["count"], 3);
  const auto& l = r["objects"][0];
  EXPECT_EQ(l["type"], "Line");
  EXPECT_EQ(l["handle"], line.to_hex());
  EXPECT_DOUBLE_EQ(l["length"].get<double>(), 2.0);
  EXPECT_DOUBLE_EQ(l["angle"].get<double>(), 270.0);
  EXPECT_EQ(l["transparency"], "ByLayer");
  EXPECT_EQ(l["bounds"], Json::parse("[[0.0, -2.0], [0.0, 0.0]]"));
  EXPECT_FALSE(l.contains("annotative"));
  const auto& a = r["objects"][1];
  EXPECT_EQ(a["totalAngle"], 360.0);  // a sweep of nothing is a full turn
  const auto& p = r["objects"][2];
  EXPECT_EQ(p["type"], "Polyline");
  EXPECT_DOUBLE_EQ(p["length"].get<double>(), 8.0);
  EXPECT_DOUBLE_EQ(p["area"].get<double>(), 4.0);

  EXPECT_NE(test::error_of(s, "properties", R"({"handles": 5.5})").find("`handles` must be an array"), std::string::npos);
}
