#include <algorithm>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

const doc::HeaderValue* var(const Session& s, const char* name) { return test::drawing(s).header.get(name); }

}  // namespace

TEST(DrawingSettings, PointStyle) {
  Session s = test::session_with_drawing();
  test::run(s, "ddptype", R"({"pdmode": 35})");
  EXPECT_EQ(*var(s, "PDMODE")->if_int(), 35);
  for (const char* bad : {"5", "31", "37", "101", "-1", "3.0", "\"3\""})
    EXPECT_NE(test::error_of(s, "ddptype", (std::string(R"({"pdmode": )") + bad + "}").c_str())
                  .find("`pdmode` must be 0..4, plus 32 and/or 64"),
              std::string::npos)
        << bad;
  test::run(s, "ddptype", R"({"pdsize": -5})");
  EXPECT_EQ(*var(s, "PDSIZE")->if_real(), -5.0);
  EXPECT_EQ(*var(s, "PDMODE")->if_int(), 35);
  EXPECT_TRUE(test::run(s, "ddptype", R"({"pdsize": "big"})").is_null());
  EXPECT_EQ(*var(s, "PDSIZE")->if_real(), -5.0);
}

TEST(DrawingSettings, UnitsClampAndReadBack) {
  Session s = test::session_with_drawing();
  (*s.active_document_mut())->header.set_text("LUNITS", "3");
  (*s.active_document_mut())->header.remove("INSUNITS");
  auto r = test::run(s, "units", "{}");
  EXPECT_EQ(r["lunits"], 3);
  EXPECT_EQ(r["insunits"], 1);
  r = test::run(s, "-units", R"({"insunits": 30, "luprec": -1, "aunits": 2, "lunits": "4", "auprec": 1.0})");
  EXPECT_EQ(r, Json::parse(R"({"lunits": 3, "luprec": 0, "aunits": 2, "auprec": 0, "insunits": 24})"));
  test::run(s, "units", R"({"lunits": 9})");
  EXPECT_EQ(*var(s, "LUNITS")->if_int(), 5);
}

TEST(DrawingSettings, LimitsThicknessLinetypeScaleAndLineweight) {
  Session s = test::session_with_drawing();
  test::run(s, "limits", R"({"min": "10,10", "max": [5, 2]})");  // kept as given, even upside down
  EXPECT_EQ(*var(s, "LIMMIN")->if_point(), (geom::Vec3{10, 10, 0}));
  EXPECT_EQ(*var(s, "LIMMAX")->if_point(), (geom::Vec3{5, 2, 0}));
  EXPECT_EQ(test::run(s, "thickness", R"({"thickness": -1e12})")["thickness"], -1e12);
  EXPECT_EQ(*var(s, "THICKNESS")->if_real(), -1e12);
  EXPECT_EQ(test::run(s, "ltscale", R"({"scale": 0.5})")["message"], "Regenerating model.");
  EXPECT_EQ(*var(s, "LTSCALE")->if_real(), 0.5);

  struct Case {
    const char* args;
    std::int64_t stored;
  };
  for (const Case c : {Case{R"({"lineweight": "BYBLOCK"})", -2}, Case{R"({"lineweight": "ByLayer"})", -1},
                       Case{R"({"lineweight": "default"})", -3}, Case{R"({"lineweight": 0.254})", 25},
                       Case{R"({"lineweight": 2.5})", 211}, Case{R"({"lineweight": -1})", 0}}) {
    test::run(s, "lweight", c.args);
    EXPECT_EQ(*var(s, "CELWEIGHT")->if_int(), c.stored) << c.args;
  }

  struct Refusal {
    const char* id;
    const char* args;
    const char* message;
  };
  const Refusal refusals[] = {
      {"limits", R"({"max": [1, 1]})", "`min` ([x, y]) is required"},
      {"limits", R"({"min": [0, 0], "max": "x"})", "`max` ([x, y]) is required"},
      {"thickness", "{}", "`thickness` (number) is required"},
      {"thickness", R"({"thickness": 1.5e12})", "thickness is out of range (-1e12 to 1e12)"},
      {"ltscale", R"({"scale": "2"})", "`scale` (number) is required"},
      {"ltscale", R"({"scale": 0})", "scale must be positive"},
      {"lweight", "{}", "`lineweight` is required"},
      {"lweight", R"({"lineweight": "by layer"})", "bad lineweight"},
      {"lweight", R"({"lineweight": null})", "bad lineweight"},
  };
  const auto undo = s.current()->undo.size();
  for (const auto& r : refusals) EXPECT_NE(test::error_of(s, r.id, r.args).find(r.message), std::string::npos) << r.args;
  EXPECT_EQ(s.current()->undo.size(), undo);
  EXPECT_EQ(*var(s, "LTSCALE")->if_real(), 0.5);
}

TEST(DrawingSettings, LtscaleAndThicknessCommandsAskAgainUntilUsable) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.submit_line("ltscale"));
  ASSERT_TRUE(s.current_prompt());
  EXPECT_EQ(s.current_prompt()->message, "Enter new linetype scale factor");
  ASSERT_TRUE(s.run_script("0\nx\n2.5\nthickness\nabc\n1e13\n-3\n"));
  EXPECT_EQ(*var(s, "LTSCALE")->if_real(), 2.5);
  EXPECT_EQ(*var(s, "THICKNESS")->if_real(), -3.0);
  const auto& h = s.history;
  EXPECT_EQ(std::count(h.begin(), h.end(), "Requires a positive number."), 2);
  EXPECT_NE(std::find(h.begin(), h.end(), "Regenerating model."), h.end());
  EXPECT_NE(std::find(h.begin(), h.end(), "Requires a number."), h.end());
  EXPECT_NE(std::find(h.begin(), h.end(), "Requires a value between -1e12 and 1e12."), h.end());

  // The default shown is the present value with four decimals; Enter keeps it.
  ASSERT_TRUE(s.submit_line("ltscale"));
  EXPECT_EQ(s.current_prompt()->default_value, "2.5000");
  ASSERT_TRUE(s.run_script("\n"));
  EXPECT_EQ(*var(s, "LTSCALE")->if_real(), 2.5);
}
