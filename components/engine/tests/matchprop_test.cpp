#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/props/matchprop.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {
doc::Line seg(double y) { return {{0, y, 0}, {1, y, 0}}; }
Json hex(std::initializer_list<doc::Handle> hs) {
  Json a = Json::array();
  for (auto h : hs) a.push_back(h.to_hex());
  return a;
}
const doc::Entity& ent(const Session& s, doc::Handle h) { return *test::drawing(s).entity(h); }
}  // namespace

TEST(Matchprop, OperationCopiesChosenProperties) {
  Session s = test::session_with_drawing();
  doc::Common red;
  red.color = doc::Color::from_index(1);
  red.layer = "Walls";
  const auto src = *s.add_entity_in_space(std::nullopt, red, seg(0));
  const auto a = test::add(s, seg(1));
  (*s.active_document_mut())->ensure_layer("Locked");
  for (auto& l : (*s.active_document_mut())->layers)
    if (l.name == "Locked") l.locked = true;
  doc::Common locked;
  locked.layer = "Locked";
  const auto b = *s.add_entity_in_space(std::nullopt, locked, seg(2));

  auto r = s.run_command("matchprop", {{"source", src.to_hex()}, {"targets", hex({src, a, b})}, {"properties", {"LAyer"}}});
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_EQ(*r, (Json{{"changed", 1}}));
  EXPECT_EQ(ent(s, a).common.layer, "Walls");
  EXPECT_EQ(ent(s, a).common.color, doc::Color::by_layer());
  ASSERT_TRUE(s.run_command("matchprop", {{"source", src.to_hex()}, {"targets", hex({a})}, {"properties", {{"layer", false}}}}));
  EXPECT_EQ(ent(s, a).common.color, doc::Color::from_index(1));
  EXPECT_EQ(ent(s, b).common.layer, "Locked");

  const std::pair<Json, const char*> bad[] = {
      {Json::object(), "`source` (object handle) is required"},
      {{{"source", src.to_hex()}, {"properties", {"colour"}}}, "unknown property `colour` (known: color, layer, linetype"},
      {{{"source", src.to_hex()}, {"properties", {1}}}, "`properties` holds names, got 1"},
      {{{"source", src.to_hex()}, {"properties", {{"layer", 1}}}}, "`properties.layer` must be true or false"},
      {{{"source", src.to_hex()}, {"properties", 5}}, "`properties` must be a list of names or {name: bool}, got 5"},
      {{{"source", "FFFFF"}, {"targets", hex({a})}}, "no such source object"},
  };
  for (const auto& [args, message] : bad) {
    auto e = s.run_command("matchprop", args);
    ASSERT_FALSE(e) << args;
    EXPECT_NE(e.error().fmt().find(message), std::string::npos) << e.error().fmt();
  }
}

TEST(Matchprop, KindRules) {
  Session s = test::session_with_drawing();
  doc::Text t;
  t.style = "Standard";
  t.height = 3;
  t.width_factor = 0.8;
  const auto text = test::add(s, t);
  doc::MText m;
  m.height = 1;
  m.width = 7;
  const auto mtext = test::add(s, m);
  ASSERT_TRUE(s.run_command("matchprop", {{"source", text.to_hex()}, {"targets", hex({mtext})}}));
  EXPECT_DOUBLE_EQ(std::get<doc::MText>(ent(s, mtext).kind).height, 3);
  EXPECT_DOUBLE_EQ(std::get<doc::MText>(ent(s, mtext).kind).width, 7);

  doc::LwPolyline p;
  p.const_width = 0;
  p.vertices = {{{0, 0}, 0, 1, 1}, {{1, 0}}};
  const auto thin = test::add(s, p);
  doc::LwPolyline q = p;
  q.const_width = 2;
  const auto wide = test::add(s, q);
  const auto other = test::add(s, p);
  ASSERT_TRUE(s.run_command("matchprop", {{"source", thin.to_hex()}, {"targets", hex({other})}}));
  EXPECT_DOUBLE_EQ(std::get<doc::LwPolyline>(ent(s, other).kind).vertices[0].start_width, 1);
  ASSERT_TRUE(s.run_command("matchprop", {{"source", wide.to_hex()}, {"targets", hex({other})}}));
  EXPECT_DOUBLE_EQ(std::get<doc::LwPolyline>(ent(s, other).kind).vertices[0].start_width, 0);
  EXPECT_DOUBLE_EQ(std::get<doc::LwPolyline>(ent(s, other).kind).const_width, 2);
}

TEST(Matchprop, InteractiveSettings) {
  Session s = test::session_with_drawing();
  doc::Common red;
  red.color = doc::Color::from_index(1);
  const auto src = *s.add_entity_in_space(std::nullopt, red, seg(0));
  const auto a = test::add(s, seg(1));
  ASSERT_TRUE(s.submit_line("matchprop"));
  EXPECT_EQ(s.current_prompt()->message, "Select source object");
  ASSERT_TRUE(s.input_line(input::Handles{{src}}));
  EXPECT_EQ(s.history.back().rfind("Current active settings: Color Layer", 0), 0u);
  ASSERT_TRUE(s.input_line(input::Keyword{"Settings"}));
  ASSERT_TRUE(s.input_line(input::Text{"none"}));
  EXPECT_EQ(s.history.back(), "Current active settings: None");
  ASSERT_TRUE(s.input_line(input::Text{"c"}));
  EXPECT_EQ(s.history.back(), "Invalid option keyword.");
  ASSERT_TRUE(s.input_line(input::Keyword{"LType"}));
  EXPECT_EQ(s.history.back(), "Current active settings: Ltype");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  ASSERT_TRUE(s.input_line(input::Handles{{a}}));
  EXPECT_EQ(ent(s, a).common.color, doc::Color::by_layer());
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);
  // The operation does not use the session's settings.
  ASSERT_TRUE(s.run_command("matchprop", {{"source", src.to_hex()}, {"targets", hex({a})}}));
  EXPECT_EQ(ent(s, a).common.color, doc::Color::from_index(1));
}
