#include <gtest/gtest.h>

#include <numbers>

#include "engine/keywords.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;

TEST(KeywordMatch, KeysPrefixesAndOrder) {
  const std::vector<std::string> kws = {"Save", "Restore", "Delete", "Join", "SIngle", "?", "2", "3", "4"};
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"s", "Save"}, {"si", "SIngle"}, {"sin", "SIngle"}, {"sa", "Save"}, {"j", "Join"},
      {"?", "?"},    {"2", "2"},       {"x", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [t, want] : cases) EXPECT_EQ(match_keyword_option(kws, t), want) << t;
  // An exact key of a later keyword wins over a prefix of an earlier one.
  EXPECT_EQ(match_keyword_option({"Endpoint", "EXit"}, "ex"), "EXit");
  EXPECT_EQ(parse_keyword_option("conVert to arc").key, "v");
  EXPECT_EQ(parse_keyword_option("eXit").key, "x");
  EXPECT_EQ(parse_keyword_option("?").key, "?");
}

TEST(AngleSettings, HeaderAndUcs) {
  Session none;
  EXPECT_EQ(none.angle_settings(), AngleSettings{});
  Session s = test::session_with_drawing();
  doc::Drawing& d = **s.active_document_mut();
  d.header.set("AUNITS", 3);
  d.header.set_text("ANGBASE", "0.5");
  d.header.set("ANGDIR", 2);
  const AngleSettings a = s.angle_settings();
  EXPECT_EQ(a.aunits, 3);
  EXPECT_EQ(a.angbase, 0.5);
  EXPECT_TRUE(a.clockwise);
  EXPECT_EQ(a.ucs_angle, 0.0);
}
