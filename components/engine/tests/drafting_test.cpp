#include <gtest/gtest.h>

#include <numbers>

#include <nlohmann/json.hpp>

#include "engine/cmd/drafting.hpp"
#include "engine/session.hpp"
#include "engine/sysvars.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

using test::error_of;
using test::run;

TEST(Drafting, TogglesSetOrFlip) {
  Session s = test::session_with_drawing();
  EXPECT_EQ(run(s, "ortho", R"({"on": true})"), Json::parse(R"({"on": true, "message": "<Ortho on>"})"));
  EXPECT_EQ(run(s, "ortho", R"({"on": true})")["on"], true);
  EXPECT_EQ(run(s, "ortho", R"({"on": "yes"})")["on"], false);
  EXPECT_EQ(run(s, "ortho", "null")["on"], true);
  EXPECT_EQ(run(s, "otrack", "{}")["message"], "<Object Snap Tracking off>");
  EXPECT_EQ(s.settings.autosnap(), 45u);
  EXPECT_EQ(s.current()->revision, 6u);
  EXPECT_TRUE(s.current()->undo.empty());  // settings are not drawing changes
}

TEST(Drafting, ObjectSnapModes) {
  Session s = test::session_with_drawing();
  s.settings.osmode = 37;
  const Json off = run(s, "osnap", "{}");
  EXPECT_EQ(off, Json::parse(R"({"on": false, "osmode": 16421, "modes": ["Endpoint", "Center", "Intersection"],
                                 "message": "<Osnap off>"})"));
  EXPECT_EQ(run(s, "osnap", "{}")["osmode"], 37);
  struct Case {
    const char* args;
    std::uint32_t osmode;
  };
  const Case cases[] = {
      {R"({"modes": ["endpoint", "MID", "ce", "x"]})", 3},
      {R"({"modes": []})", 0},
      {R"({"osmode": 16384})", 16384},
      {R"({"osmode": 49155})", 16387},
      {R"({"osmode": -1})", 16387},
      {R"({"osmode": "3", "on": false})", 16387},
      {R"({"on": true})", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(run(s, "osnap", c.args)["osmode"], c.osmode) << c.args;
}

TEST(Drafting, IsometricDrafting) {
  Session s = test::session_with_drawing();
  EXPECT_EQ(run(s, "isodraft", R"({"plane": "  TOP "})"),
            Json::parse(R"({"on": true, "plane": "Top", "snapstyl": 1, "snapisopair": 1, "message": "<Isodraft Top>"})"));
  EXPECT_EQ(run(s, "isodraft", R"({"plane": "o"})")["message"], "<Isodraft off>");
  EXPECT_EQ(s.settings.isoplane, 1);
  EXPECT_EQ(run(s, "isodraft", R"({"plane": "left", "on": false})")["on"], true);
  EXPECT_EQ(error_of(s, "isodraft", R"({"plane": "x"})"),
            "invalid parameters for `isodraft`: `plane` is left, top, right or orthographic");
  EXPECT_TRUE(s.settings.isodraft);
  EXPECT_EQ(run(s, "isoplane", "{}")["message"], "<Isoplane Top>");
  EXPECT_EQ(run(s, "isoplane", R"({"plane": "r"})")["plane"], "Right");
  EXPECT_EQ(run(s, "isoplane", "{}")["message"], "<Isoplane Left>");
  EXPECT_EQ(error_of(s, "isoplane", R"({"plane": "ortho"})"), "invalid parameters for `isoplane`: `plane` is left, top or right");
}

TEST(Drafting, GetvarAndSetvar) {
  Session s = test::session_with_drawing();
  EXPECT_EQ(run(s, "getvar", R"({"name": "osmode"})"), Json::parse(R"({"name": "OSMODE", "value": 4133})"));
  EXPECT_EQ(error_of(s, "getvar", R"({"name": "nosuch"})"), "invalid parameters for `getvar`: unknown variable `nosuch`");
  EXPECT_EQ(error_of(s, "getvar", "{}"), "invalid parameters for `getvar`: `name` is required");
  EXPECT_EQ(error_of(s, "setvar", R"({"name": "osmode"})"), "invalid parameters for `setvar`: `value` is required");
  EXPECT_EQ(error_of(s, "setvar", R"({"value": 1})"), "invalid parameters for `setvar`: `name` is required");
  EXPECT_EQ(run(s, "setvar", R"({"name": "orthomode", "value": 1})"), Json::parse(R"({"name": "ORTHOMODE", "value": 1})"));
  EXPECT_TRUE(s.settings.orthomode);
  EXPECT_EQ(error_of(s, "setvar", R"({"name": "dwgname", "value": 1})"), "invalid parameters for `setvar`: DWGNAME is read-only");
}

TEST(Drafting, SetvarCommandRefusals) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.submit_line("setvar"));
  ASSERT_TRUE(s.input_line(input::Text{"nosuch"}));
  EXPECT_EQ(s.history.back(), "Unknown variable NOSUCH. Type SETVAR ? to list variables.");
  EXPECT_FALSE(s.active_command);
  ASSERT_TRUE(s.submit_line("setvar"));
  ASSERT_TRUE(s.input_line(input::Text{" dwgname "}));
  EXPECT_EQ(s.history.back(), "DWGNAME = Drawing1 (read only)");
  ASSERT_TRUE(s.submit_line("set"));
  const std::size_t mark = s.history.size();
  ASSERT_TRUE(s.input_line(input::Keyword{"?"}));
  const auto listed = test::printed_since(s, mark);
  ASSERT_EQ(listed.size(), sysvars::list_all(s).size());
  EXPECT_EQ(listed.front(), "ACADLSPASDOC 0");
}

TEST(Drafting, JsonValueText) {
  EXPECT_EQ(cmd::json_value_to_text(Json("abc")), "abc");
  EXPECT_EQ(cmd::json_value_to_text(Json::parse(R"([1, "a", [2, 3]])")), "1,a,2,3");
  EXPECT_EQ(cmd::json_value_to_text(Json::parse(R"({"x": 1})")), R"({"x":1})");
  EXPECT_EQ(cmd::json_value_to_text(Json(nullptr)), "null");
}

TEST(Drafting, IsometricCommands) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.submit_line("isodraft"));
  EXPECT_EQ(s.prompt_text(), "ISODRAFT Drafting mode? [Orthographic/Left/Top/Right] <Left>:");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(s.history.back(), "<Isodraft Left>");
  EXPECT_TRUE(s.settings.isodraft);
  ASSERT_TRUE(s.submit_line("isoplane"));
  EXPECT_EQ(s.prompt_text(), "ISOPLANE Isometric plane? [Left/Top/Right] <Top>:");
  ASSERT_TRUE(s.input_line(input::Text{"x"}));
  EXPECT_EQ(s.history.back(), "invalid parameters for `isoplane`: `plane` is left, top, right or orthographic");
  ASSERT_TRUE(s.input_line(input::Keyword{"Right"}));
  EXPECT_EQ(s.history.back(), "<Isoplane Right>");
  EXPECT_FALSE(s.active_command);
}

TEST(Drafting, AnnotationVisibility) {
  Session s = test::session_with_drawing();
  EXPECT_EQ(run(s, "annovisible.toggle", "{}"), Json::parse(R"({"annoallvisible": 0})"));
  EXPECT_EQ(run(s, "annovisible.toggle", "{}")["annoallvisible"], 1);
  EXPECT_EQ(run(s, "annovisible.current", "{}")["annoallvisible"], 0);
  EXPECT_EQ(run(s, "annovisible.all", "{}")["annoallvisible"], 1);
  EXPECT_EQ(test::drawing(s).header.int_or("ANNOALLVISIBLE", -1), 1);
  EXPECT_EQ(s.current()->undo.back().label, "All Scales");
}

TEST(Drafting, DsettingsAppliesWhatPassesItsChecks) {
  Session s = test::session_with_drawing();
  struct Case {
    const char* args;
    double polarang_deg;
    std::uint32_t gridmajor;
  };
  const Case cases[] = {
      {R"({"polarang": 45})", 45, 5},  {R"({"polarang": 0})", 45, 5},   {R"({"polarang": -10})", 45, 5},
      {R"({"gridmajor": 0})", 45, 1},  {R"({"gridmajor": 250})", 45, 100}, {R"({"gridmajor": 7.5})", 45, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ASSERT_TRUE(s.run_command("dsettings", Json::parse(c.args)));
    EXPECT_NEAR(s.settings.polarang, c.polarang_deg * std::numbers::pi / 180, 1e-12);
    EXPECT_EQ(s.settings.gridmajor, c.gridmajor);
  }
  auto r = s.run_command("dsettings", Json::parse(R"({"snapunit": [0, 1], "gridunit": [2, 0]})"));
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["snapunit"], Json::parse(R"({"x": 0.5, "y": 0.5})"));
  EXPECT_EQ((*r)["gridunit"], Json::parse(R"({"x": 2.0, "y": 0.0})"));

  Session none;
  EXPECT_EQ(none.run_command("dsettings", Json::parse(R"({"snapunit": [1, 1], "polarang": 30})")).error(),
            CommandError::no_document());
  EXPECT_NEAR(none.settings.polarang, std::numbers::pi / 2, 1e-12);
  EXPECT_DOUBLE_EQ(none.units_per_pixel(), 0.0125);
  EXPECT_TRUE(none.run_command("sysvars", nullptr)->contains("OSMODE"));
}

TEST(Drafting, UcsAngleOfTheSnapshot) {
  Session s = test::session_with_drawing();
  auto& h = (*s.active_document_mut())->header;
  struct Case {
    geom::Vec3 x, y;
    double angle;
  };
  const double c = std::cos(std::numbers::pi / 6), sn = std::sin(std::numbers::pi / 6);
  const Case cases[] = {
      {{c, sn, 0}, {-sn, c, 0}, std::numbers::pi / 6},
      {{c, -sn, 0}, {sn, c, 0}, 11 * std::numbers::pi / 6},
      {{1, 0, 0}, {0, -1, 0}, 0.0},   // mirrored
      {{1, 0, 0.5}, {0, 1, 0}, 0.0},  // tilted
      {{1, -0.0, 0}, {0.0, 1, 0}, 0.0},
  };
  for (const Case& k : cases) {
    h.set("UCSXDIR", k.x);
    h.set("UCSYDIR", k.y);
    EXPECT_NEAR(s.drafting().ucs_angle, k.angle, 1e-12);
    EXPECT_LT(s.drafting().ucs_angle, 2 * std::numbers::pi);
  }
}
