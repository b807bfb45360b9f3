#include <gtest/gtest.h>

#include <numbers>

#include <nlohmann/json.hpp>

#include "engine/cmd/file_settings.hpp"
#include "engine/sysvars.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

Json get(const Session& s, std::string_view name) {
  auto v = sysvars::getvar(s, name);
  return v ? *v : Json("<none>");
}

std::string set_error(Session& s, std::string_view name, const Json& v) {
  auto r = sysvars::setvar(s, name, v);
  return r ? std::string("ok") : r.error().fmt();
}

}  // namespace

TEST(SysvarValues, Coercions) {
  for (const char* ok : {"7", "-7", "true", "\" 12 \"", "\"+5\""})
    EXPECT_TRUE(sysvars::value_int(Json::parse(ok))) << ok;
  for (const char* bad : {"7.0", "\"7.0\"", "\"\"", "\"-\"", "\"1 2\"", "9223372036854775808"})
    EXPECT_FALSE(sysvars::value_int(Json::parse(bad))) << bad;
  EXPECT_EQ(sysvars::value_small_int(Json(1), 1), 1);
  EXPECT_FALSE(sysvars::value_small_int(Json(2), 1));
  EXPECT_FALSE(sysvars::value_small_int(Json(-1), 1));
  EXPECT_EQ(sysvars::value_flag(Json(5)), true);
  EXPECT_EQ(sysvars::value_flag(Json("0")), false);
  EXPECT_FALSE(sysvars::value_flag(Json(0.5)));
  EXPECT_EQ(sysvars::value_real(Json("1'6")), 18.0);
  EXPECT_EQ(sysvars::value_real(Json(2)), 2.0);
  EXPECT_FALSE(sysvars::value_real(Json("abc")));
  for (const char* ok : {"[1, 2]", R"({"x": 1, "y": 2})", "\"1,2\""})
    EXPECT_EQ(sysvars::value_point(Json::parse(ok)), (geom::Vec2{1, 2})) << ok;
  EXPECT_EQ(sysvars::value_point(Json(3)), (geom::Vec2{3, 3}));
  EXPECT_FALSE(sysvars::value_point(Json::parse("[1]")));
  EXPECT_FALSE(sysvars::value_point(Json::parse(R"([1, "a"])")));
  EXPECT_EQ(sysvars::value_osmode(Json("+4133")), 4133u);
  for (const char* bad : {"-1", "4133.0", "true", "\"+\""}) EXPECT_FALSE(sysvars::value_osmode(Json::parse(bad))) << bad;
  EXPECT_EQ(sysvars::value_whole(Json(3.0)), 3);
  EXPECT_FALSE(sysvars::value_whole(Json(3.5)));
  EXPECT_FALSE(sysvars::value_whole(Json(1e16)));

  EXPECT_EQ(sysvars::parse_angle_list("1;2;3;4;5;6;7;8;9;10")->size(), 10u);
  EXPECT_FALSE(sysvars::parse_angle_list("1;2;3;4;5;6;7;8;9;10;11"));
  EXPECT_FALSE(sysvars::parse_angle_list("30;abc"));
  EXPECT_EQ(sysvars::parse_angle_list(" 30 ; ; 45;")->size(), 2u);
  EXPECT_EQ(sysvars::format_angle_list({std::numbers::pi / 4, std::numbers::pi / 6}), "45;30");
  EXPECT_EQ(sysvars::format_angle_list({std::numbers::pi / 540}), "0.333333");
  EXPECT_TRUE(sysvars::check_unit_pair("GRIDUNIT", {0, 0}));
  EXPECT_FALSE(sysvars::check_unit_pair("SNAPUNIT", {0, 0}));
  EXPECT_TRUE(sysvars::check_unit_pair("SNAPUNIT", {0.5, 0.5}));
  EXPECT_EQ(sysvars::dwg_prefix("/home/a/plan.dwg"), "/home/a\\");
  EXPECT_EQ(sysvars::dwg_prefix("C:\\work\\plan.dwg"), "C:\\work\\");
  EXPECT_EQ(sysvars::dwg_prefix("plan.dwg"), "\\");
  EXPECT_EQ(sysvars::dwg_prefix(""), "");
}

TEST(Sysvars, ProfileVariablesCheckClampAndRead) {
  Session s = test::session_with_drawing();
  struct Case {
    const char* name;
    Json value;
    Json read;  // null: refused with the invalid-value message
  };
  const Case cases[] = {
      {" osmode ", Json(4133), Json(4133)}, {"OSMODE", Json(4133.0), nullptr},  {"OSMODE", Json(-1), nullptr},
      {"OSMODE", Json(32768), nullptr},     {"OSMODE", Json("1 2"), nullptr},   {"OSMODE", Json("+37"), Json(37)},
      {"PICKBOX", Json(80), Json(50.0)},    {"PICKBOX", Json(-3), Json(0.0)},   {"APERTURE", Json(0.2), Json(1.0)},
      {"MAXARRAY", Json(5), Json(100)},     {"GRIDMAJOR", Json(7.9), Json(7)},  {"PICKDRAG", Json(1), nullptr},
      {"PICKDRAG", Json(2), Json(2)},       {"AUTOSNAP", Json(63), Json(61)},   {"AUTOSNAP", Json(64), nullptr},
      {"SELECTIONCYCLING", Json(-2), Json(-2)}, {"ANNOAUTOSCALE", Json(-1), Json(-4)},
      {"POLARADDANG", Json("30;45; ;"), Json("30;45")},
      {"POLARADDANG", Json("1;2;3;4;5;6;7;8;9;10;11"), nullptr},
      {"POLARANG", Json(0), nullptr},       {"POLARANG", Json(45), Json(45.0)}, {"ORTHOMODE", Json(true), Json(1)},
      {"ORTHOMODE", Json(0.5), nullptr},    {"ZOOMFACTOR", Json(2), nullptr},   {"QPMODE", Json(7), Json(1)},
      {"SNAPISOPAIR", Json("2"), Json(2)},  {"POLARDIST", Json(1e12), nullptr}, {"ATTREQ", Json(2), nullptr},
      {"OBJECTISOLATIONMODE", Json(0), Json(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(" ") + c.value.dump());
    const Json before = get(s, c.name);
    auto r = sysvars::setvar(s, c.name, c.value);
    if (c.read.is_null()) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().kind, CommandError::Kind::InvalidParams);
      EXPECT_EQ(get(s, c.name), before);
    } else {
      ASSERT_TRUE(r) << r.error().fmt();
      EXPECT_EQ(get(s, c.name), c.read);
    }
  }
  EXPECT_EQ(set_error(s, "osmode", Json(-1)), "invalid parameters for `setvar`: invalid value for OSMODE");
  EXPECT_EQ(set_error(s, "ATTREQ", Json(2)), "invalid parameters for `setvar`: invalid value for ATTREQ (0 or 1)");
  EXPECT_EQ(set_error(s, "OBJECTISOLATIONMODE", Json(1)),
            "OBJECTISOLATIONMODE 1 (isolation saved with the drawing) is not available yet");
}

TEST(Sysvars, ProcessWideValues) {
  Session s;
  const auto saved = sysvars::process_values();
  EXPECT_EQ(set_error(s, "SAVETIME", Json(600.4)), "ok");
  EXPECT_EQ(get(s, "SAVETIME"), Json(600));
  EXPECT_NE(set_error(s, "SAVETIME", Json(601)), "ok");
  EXPECT_NE(set_error(s, "SAVETIME", Json(-1)), "ok");
  EXPECT_EQ(set_error(s, "FONTALT", Json("simplex")), "ok");
  EXPECT_EQ(get(s, "FONTALT"), Json("simplex"));
  EXPECT_NE(set_error(s, "FONTALT", Json(1)), "ok");
  sysvars::set_process_values(saved);
}

TEST(Sysvars, ReadOnlyAndComputed) {
  Session s = test::session_with_drawing();
  EXPECT_EQ(set_error(s, "dwgname", Json("x")), "invalid parameters for `setvar`: DWGNAME is read-only");
  EXPECT_EQ(set_error(s, "CPLOTSTYLE", Json("x")), "invalid parameters for `setvar`: CPLOTSTYLE is read-only");
  EXPECT_EQ(set_error(s, "CANNOSCALEVALUE", Json(1)), "invalid parameters for `setvar`: CANNOSCALEVALUE is read-only");
  EXPECT_TRUE(sysvars::is_read_only(" ctab "));
  EXPECT_FALSE(sysvars::is_read_only("CANNOSCALEVALUE"));
  EXPECT_EQ(get(s, "DWGNAME"), Json("Drawing1"));
  EXPECT_EQ(get(s, "CTAB"), Json("Model"));
  EXPECT_EQ(get(s, "TILEMODE"), Json(1));
  EXPECT_EQ(get(s, "EXTMIN"), Json::parse("[null, null, 0.0]"));
  EXPECT_EQ(get(s, "HANDSEED"), Json("100"));
  EXPECT_EQ(get(s, "UNDOCTL"), Json(1 + 4 + 16 + 32));
  EXPECT_EQ(get(s, "DBMOD"), Json(0));
  EXPECT_EQ(get(s, "PLATFORM"), Json("windows"));
  EXPECT_EQ(get(s, "CANNOSCALEVALUE"), Json(1.0));
  EXPECT_EQ(get(s, "CMDACTIVE"), Json(0));
  ASSERT_TRUE(s.submit_line("line"));
  EXPECT_EQ(get(s, "CMDNAMES"), Json("LINE"));

  Session none;
  EXPECT_EQ(get(none, "EXTMIN"), Json("<none>"));
  EXPECT_EQ(get(none, "CTAB"), Json(""));
  EXPECT_EQ(get(none, "TILEMODE"), Json(0));
  EXPECT_EQ(set_error(none, "LUNITS", Json(2)), "no active document");
  EXPECT_EQ(set_error(none, "ATTREQ", Json(0)), "ok");
  EXPECT_EQ(get(none, "ATTREQ"), Json(0));
}

TEST(Sysvars, DrawingSettingsAndTheTable) {
  Session s = test::session_with_drawing();
  struct Case {
    const char* name;
    Json value;
    Json read;  // a text starting "invalid": the expected message
  };
  const Case cases[] = {
      {"LUNITS", Json(4), Json(4)},
      {"LUNITS", Json(6), Json("invalid value for LUNITS")},
      {"LUPREC", Json("3.0"), Json(3)},
      {"ANGBASE", Json(-90), Json(270.0)},
      {"SNAPUNIT", Json::parse("[0.25, 2]"), Json::parse("[0.25, 2.0]")},
      {"SNAPUNIT", Json(0), Json("invalid value for SNAPUNIT")},
      {"GRIDUNIT", Json(0), Json::parse("[0.0, 0.0]")},
      {"CECOLOR", Json("red"), Json("1")},
      {"CECOLOR", Json(0), Json("BYBLOCK")},
      {"CECOLOR", Json("nocolour"), Json("invalid value for CECOLOR")},
      {"CECOLOR", Json(256), Json("BYLAYER")},
      {"CECOLOR", Json("RGB:1,2,3"), Json("RGB:1,2,3")},
      {"CECOLOR", Json("rgb:10,20,30"), Json("RGB:10,20,30")},
      {"CECOLOR", Json("rgb:red"), Json("invalid value for CECOLOR")},
      {"CECOLOR", Json(7.0), Json("invalid value for CECOLOR")},
      {"CONSTRAINTINFER", Json(1), Json(1)},
      {"POLYSIDES", Json(2), Json("invalid value for POLYSIDES (3 to 1024)")},
      {"POLYSIDES", Json(6.0), Json(6)},
      {"LWDEFAULT", Json(21),
       Json("invalid value for LWDEFAULT (0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100)")},
      {"DONUTOD", Json(0), Json("invalid value for DONUTOD (a number above 0)")},
      {"DONUTID", Json(0), Json(0.0)},
      {"CHAMFERA", Json(-1), Json("invalid value for CHAMFERA (a number of at least 0)")},
      {"HPANG", Json(450), Json(90.0)},
      {"HPANG", Json(-90), Json(270.0)},
      {"HPNAME", Json(" ansi31 "), Json("ANSI31")},
      {"HPNAME", Json("NOPE"), Json("invalid value for HPNAME (a hatch pattern name)")},
      {"INSNAME", Json("door"), Json("door")},
      {"INSNAME", Json("."), Json("")},
      {"INSNAME", Json("   "), Json("invalid value for INSNAME (a name, or . for none)")},
      {"INSNAME", Json(std::string(256, 'a')), Json("invalid value for INSNAME (a name, or . for none)")},
      {"CMLSCALE", Json("2'"), Json(24.0)},
      {"CANNOSCALE", Json("1:2"), Json("1:2")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(" ") + c.value.dump());
    auto r = sysvars::setvar(s, c.name, c.value);
    if (c.read.is_string() && c.read.get<std::string>().starts_with("invalid")) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().fmt(), "invalid parameters for `setvar`: " + c.read.get<std::string>());
    } else {
      ASSERT_TRUE(r) << r.error().fmt();
      EXPECT_EQ(get(s, c.name), c.read);
    }
  }
  EXPECT_TRUE(s.current()->dirty());
  EXPECT_EQ(get(s, "DBMOD"), Json(1));
  EXPECT_EQ(s.new_entity_props().color, doc::Color::from_rgb({10, 20, 30}));
  EXPECT_EQ(get(s, "CENTEREXE"), Json(0.12));
  EXPECT_EQ(set_error(s, "CANNOSCALE", Json("7:13")),
            "invalid parameters for `setvar`: `7:13` is not an annotation scale of this drawing");
  EXPECT_EQ(get(s, "CANNOSCALEVALUE"), Json(0.5));
  Session metric;
  doc::Drawing d = doc::Drawing::new_();
  d.header.set("MEASUREMENT", 1);
  d.header.set_text("OFFSETDIST", "abc");
  metric.add_document("M", std::move(d));
  EXPECT_EQ(get(metric, "CENTEREXE"), Json(3.5));
  EXPECT_EQ(get(metric, "OFFSETDIST"), Json(-1.0));
}

TEST(Sysvars, HeaderPathKeepsTheKindAndDimVariablesOverrideTheStyle) {
  Session s = test::session_with_drawing();
  EXPECT_EQ(set_error(s, "  myvar ", Json("12")), "ok");
  EXPECT_EQ(get(s, "MYVAR"), Json(12));
  EXPECT_EQ(set_error(s, "MYVAR", Json("abc")), "invalid parameters for `setvar`: invalid value for MYVAR");
  EXPECT_EQ(set_error(s, "MYVAR", Json(3.0)), "ok");
  EXPECT_EQ(get(s, "MYVAR"), Json(3));
  EXPECT_NE(set_error(s, "MYVAR", Json(3.5)), "ok");
  EXPECT_EQ(set_error(s, "REALVAR", Json(" 1.5 ")), "ok");
  EXPECT_EQ(get(s, "REALVAR"), Json(1.5));
  EXPECT_EQ(set_error(s, "TEXTVAR", Json("abc")), "ok");
  EXPECT_EQ(get(s, "TEXTVAR"), Json("abc"));
  EXPECT_EQ(set_error(s, "TEXTVAR", Json(7)), "ok");
  EXPECT_EQ(get(s, "TEXTVAR"), Json("7"));
  EXPECT_EQ(set_error(s, "PTVAR", Json::parse("[1, 2]")), "ok");
  EXPECT_EQ(get(s, "PTVAR"), Json::parse(R"({"x": 1.0, "y": 2.0, "z": 0.0})"));
  EXPECT_NE(set_error(s, "NULLVAR", nullptr), "ok");

  const Json style_scale = get(s, "DIMSCALE");
  ASSERT_TRUE(style_scale.is_number());
  EXPECT_EQ(set_error(s, "DIMSCALE", Json(2)), "ok");
  EXPECT_EQ(get(s, "DIMSCALE"), Json(2.0));
  EXPECT_EQ(test::drawing(s).header.get("DIMSCALE")->kind(), doc::HeaderValue::Kind::Real);
  EXPECT_EQ(test::drawing(s).dim_style("Standard")->scale, style_scale.get<double>());
  EXPECT_EQ(get(s, "NOSUCHVAR"), Json("<none>"));
}

// The autosave folder and the new-drawing template are the very values their modules read.
TEST(Sysvars, AutosaveFolderAndTemplateReachTheirModules) {
  Session s;
  struct Case {
    const char* name;
    Json value;
    const char* stored;  // what the module holds afterwards; nullptr: refused
  };
  const Case cases[] = {
      {"SAVEFILEPATH", Json("  /tmp/autosave  "), "/tmp/autosave"},
      {"SAVEFILEPATH", Json(3), nullptr},
      {"QNEWTEMPLATE", Json(" /tmp/a.dxf "), "/tmp/a.dxf"},
      {"QNEWTEMPLATE", Json(" . "), ""},
      {"QNEWTEMPLATE", Json(true), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.dump());
    const std::string before = c.name == std::string("SAVEFILEPATH") ? autosave::save_file_path() : qnew::template_path();
    const bool ok = set_error(s, c.name, c.value) == "ok";
    EXPECT_EQ(ok, c.stored != nullptr);
    const std::string now = c.name == std::string("SAVEFILEPATH") ? autosave::save_file_path() : qnew::template_path();
    EXPECT_EQ(now, c.stored ? std::string(c.stored) : before);
    EXPECT_EQ(get(s, c.name), Json(now));
  }
  autosave::set_save_file_path("");
  qnew::set_template("");
}

TEST(SysVars, ListingHoldsDeclaredAndDimensionVariables) {
  Session s = test::session_with_drawing();
  const auto all = sysvars::list_all(s);
  for (const char* name : {"ATTREQ", "POLYSIDES", "DIMSCALE", "DIMJOGANG"}) EXPECT_TRUE(all.contains(name)) << name;
}
