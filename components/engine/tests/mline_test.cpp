// MLINE: the settings it starts with, its questions, the multiline it adds and the mline operation.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/mline.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

const doc::MLine* last_mline(const Session& s) {
  const doc::MLine* out = nullptr;
  for (const auto& e : test::drawing(s).model)
    if (const auto* m = doc::kind_as<doc::MLine>(*e)) out = m;
  return out;
}

std::vector<geom::Vec2> vertices(const doc::MLine& m) {
  std::vector<geom::Vec2> out;
  for (const auto& v : m.vertices) out.push_back(v.p.xy());
  return out;
}

void set_header(Session& s, const char* name, doc::HeaderValue v) { (*s.active_document_mut())->header.set(name, v); }

}  // namespace

TEST(MLine, DefaultsFromTheHeader) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, doc::HeaderValue>> header;
    doc::MLineJustification j;
    double scale;
  };
  const Case cases[] = {
      {"new drawing", {}, doc::MLineJustification::Top, 1.0},
      {"metric", {{"MEASUREMENT", std::int64_t{1}}}, doc::MLineJustification::Top, 20.0},
      {"scale text", {{"CMLSCALE", " 2.5 "}}, doc::MLineJustification::Top, 2.5},
      {"scale unreadable", {{"CMLSCALE", "abc"}}, doc::MLineJustification::Top, 1.0},
      {"scale a point", {{"CMLSCALE", geom::Vec3{1, 2, 3}}}, doc::MLineJustification::Top, 1.0},
      {"bottom", {{"CMLJUST", std::int64_t{2}}}, doc::MLineJustification::Bottom, 1.0},
      {"unknown code", {{"CMLJUST", std::int64_t{7}}}, doc::MLineJustification::Top, 1.0},
  };
  for (const Case& c : cases) {
    Session s = test::session_with_drawing();
    for (const auto& [name, value] : c.header) set_header(s, name, value);
    const auto [j, scale] = cmd::mline_defaults(s);
    EXPECT_EQ(j, c.j) << c.what;
    EXPECT_DOUBLE_EQ(scale, c.scale) << c.what;
  }
  EXPECT_EQ(cmd::parse_mline_justification(" ZERO "), doc::MLineJustification::Zero);
  EXPECT_EQ(cmd::parse_mline_justification("middle"), std::nullopt);
}

TEST(MLine, CommandAsksAndDraws) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.run_script("mline"));
  EXPECT_EQ(s.history.back(), "Current settings: Justification = Top, Scale = 1.00, Style = STANDARD");
  // Justification: a bad word asks again; z gives Zero and is written to CMLJUST.
  ASSERT_TRUE(s.input_line(input::Keyword{"Justification"}));
  ASSERT_TRUE(s.input_line(input::Text{"middle"}));
  EXPECT_EQ(s.history.back(), "Enter Top, Zero or Bottom.");
  EXPECT_EQ(s.current_prompt()->message, "Enter justification type");
  ASSERT_TRUE(s.input_line(input::Text{"z"}));
  EXPECT_EQ(s.history.back(), "Current settings: Justification = Zero, Scale = 1.00, Style = STANDARD");
  EXPECT_EQ(test::drawing(s).header.int_or("CMLJUST", -1), 1);
  // Scale: too large or unreadable asks again; a negative scale is taken.
  ASSERT_TRUE(s.input_line(input::Keyword{"Scale"}));
  ASSERT_TRUE(s.input_line(input::Text{"1e13"}));
  EXPECT_EQ(s.history.back(), "Requires a number.");
  ASSERT_TRUE(s.input_line(input::Text{"-2"}));
  EXPECT_DOUBLE_EQ(test::drawing(s).header.real_or("CMLSCALE", 0), -2.0);
  // Style: ? lists, an unknown name is refused, the stored name is written.
  ASSERT_TRUE(s.input_line(input::Keyword{"STyle"}));
  ASSERT_TRUE(s.input_line(input::Text{"?"}));
  EXPECT_EQ(s.history.back(), "Loaded multiline styles: STANDARD");
  ASSERT_TRUE(s.input_line(input::Text{"nosuch"}));
  EXPECT_EQ(s.history.back(), "Cannot find multiline style \"nosuch\".");
  ASSERT_TRUE(s.input_line(input::Text{" standard "}));
  EXPECT_EQ(test::drawing(s).header.text_or("CMLSTYLE", ""), "STANDARD");
  // Points: a repeated pick counts once, Close needs three points, Undo takes the last back.
  for (geom::Vec2 p : {geom::Vec2{0, 0}, geom::Vec2{0, 0}, geom::Vec2{10, 0}}) ASSERT_TRUE(s.input_line(input::Point{p}));
  ASSERT_TRUE(s.input_line(input::Keyword{"Close"}));
  ASSERT_TRUE(s.active_command);
  ASSERT_TRUE(s.input_line(input::Point{{10, 10}}));
  ASSERT_TRUE(s.input_line(input::Point{{20, 10}}));
  ASSERT_TRUE(s.input_line(input::Keyword{"Undo"}));
  ASSERT_TRUE(s.input_line(input::Keyword{"Close"}));
  EXPECT_FALSE(s.active_command);
  const doc::MLine* m = last_mline(s);
  ASSERT_TRUE(m);
  EXPECT_EQ(vertices(*m), (std::vector<geom::Vec2>{{0, 0}, {10, 0}, {10, 10}}));
  EXPECT_TRUE(m->closed);
  EXPECT_EQ(m->justification, doc::MLineJustification::Zero);
  EXPECT_DOUBLE_EQ(m->scale, -2.0);
  EXPECT_EQ(m->style, "STANDARD");
  ASSERT_EQ(s.current()->undo.size(), 1u);

  // The next MLINE starts with the remembered settings; Enter with one point cancels without drawing.
  ASSERT_TRUE(s.run_script("ml 5,5"));
  EXPECT_NE(std::find(s.history.begin(), s.history.end(),
                      "Current settings: Justification = Zero, Scale = -2.00, Style = STANDARD"),
            s.history.end());
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(test::drawing(s).model.size(), 1u);
}

TEST(MLine, OperationArgumentsAndRefusals) {
  struct Case {
    const char* args;
    std::vector<geom::Vec2> want;  // empty: the error
    const char* error = nullptr;
  };
  const Case cases[] = {
      {R"({"points": [[0,0],[0,0],[1,0]]})", {{0, 0}, {1, 0}}},
      {R"({"points": [[0,0],[1,0]], "closed": true, "justification": 1})", {{0, 0}, {1, 0}}},
      {R"({"points": [[0,0],[1,0]], "justification": "middle"})", {}, "justification must be top, zero or bottom"},
      {R"({"points": [[0,0],[1,0]], "scale": 2e12})", {}, "scale is out of range"},
      {R"({"points": [[0,0]]})", {}, "need 2 or more distinct points"},
      {R"({"points": "x"})", {}, "`points` (2 or more) is required"},
  };
  for (const Case& c : cases) {
    Session s = test::session_with_drawing();
    auto r = s.run_command("mline", Json::parse(c.args));
    if (c.error) {
      ASSERT_FALSE(r) << c.args;
      EXPECT_EQ(r.error().fmt(), std::string("invalid parameters for `mline`: ") + c.error) << c.args;
      EXPECT_TRUE(test::drawing(s).model.empty()) << c.args;
      continue;
    }
    ASSERT_TRUE(r) << c.args << ": " << r.error().fmt();
    ASSERT_TRUE(last_mline(s)) << c.args;
    EXPECT_EQ(vertices(*last_mline(s)), c.want) << c.args;
    EXPECT_FALSE(last_mline(s)->closed) << c.args;
    EXPECT_FALSE(test::drawing(s).header.get("CMLJUST")) << c.args;
  }
  Session s = test::session_with_drawing();
  auto r = s.run_command("mline", Json::parse(R"({"points": [[0,0],[1,0]], "style": "nosuch"})"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().fmt(), "Cannot find multiline style \"nosuch\".");
}
