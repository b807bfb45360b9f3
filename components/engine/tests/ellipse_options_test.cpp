// ELLIPSE's included angle and isocircles, by command and by the ellipse operation.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kHalfMajor = 1.224744871391589;
constexpr double kIsoRatio = 0.5773502691896258;

// Center, major axis, ratio, start and end of the last ellipse.
std::vector<double> last_ellipse(const Session& s) {
  std::vector<double> out;
  for (const auto& e : test::drawing(s).model)
    if (const auto* el = doc::kind_as<doc::Ellipse>(*e))
      out = {el->center.x, el->center.y, el->major.x, el->major.y, el->ratio, el->start, el->end};
  return out;
}

void expect_near(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << what << " at " << i;
}

std::vector<double> iso(double degrees, double radius) {
  const double a = degrees * kPi / 180;
  return {0, 0, std::cos(a) * kHalfMajor * radius, std::sin(a) * kHalfMajor * radius, kIsoRatio, 0, 2 * kPi};
}

}  // namespace

TEST(EllipseOptions, IsocirclesInEachPlane) {
  struct Case {
    const char* what;
    std::uint8_t plane;  // the session's current plane
    const char* script;  // empty: the operation below
    const char* args;
    std::vector<double> want;
  };
  const Case cases[] = {
      {"top, radius", 1, "ellipse i 0,0 1", nullptr, iso(180, 1)},
      {"top, diameter", 1, "ellipse i 0,0 d 2", nullptr, iso(180, 1)},
      {"top, picked point on the 30 degree axis", 1, "ellipse i 0,0 0.8660254037844387,0.5", nullptr, iso(180, 1)},
      {"left", 0, "ellipse i 0,0 1", nullptr, iso(120, 1)},
      {"right", 2, "ellipse i 0,0 2", nullptr, iso(240, 2)},
      {"operation, current plane", 2, nullptr, R"({"isocircle": {"center": [0,0], "radius": 1}})", iso(240, 1)},
      {"operation, named plane", 2, nullptr, R"({"isocircle": {"center": [0,0], "diameter": 2, "plane": "Top"}})",
       iso(180, 1)},
  };
  for (const Case& c : cases) {
    Session s = test::session_with_drawing();
    s.settings.isodraft = true;
    s.settings.isoplane = c.plane;
    if (c.script) {
      ASSERT_TRUE(s.run_script(c.script)) << c.what;
      EXPECT_FALSE(s.active_command) << c.what;
    } else {
      auto r = s.run_command("ellipse", Json::parse(c.args));
      ASSERT_TRUE(r) << c.what << ": " << r.error().fmt();
      EXPECT_TRUE(r->contains("plane")) << c.what;
    }
    expect_near(last_ellipse(s), c.want, c.what);
    EXPECT_EQ(s.current()->undo.size(), 1u) << c.what;
  }

  Session s = test::session_with_drawing();
  for (const auto& [args, error] : std::vector<std::pair<const char*, const char*>>{
           {R"({"isocircle": 5})", "`isocircle` is required"},
           {R"({"isocircle": {"center": [0,0], "radius": 1, "plane": "front"}})",
            "an isocircle's `plane` is left, top or right"},
           {R"({"isocircle": {"center": [0,0], "radius": 0}})",
            "the isocircle needs a finite center and a positive radius"}}) {
    auto r = s.run_command("ellipse", Json::parse(args));
    ASSERT_FALSE(r) << args;
    EXPECT_EQ(r.error().fmt(), std::string("invalid parameters for `ellipse`: ") + error) << args;
  }
  // Without isometric drafting the first prompt offers no Isocircle.
  ASSERT_TRUE(s.run_script("ellipse"));
  EXPECT_FALSE(s.current_prompt()->has_keyword("Isocircle"));
}

TEST(EllipseOptions, IncludedAngleEndsTheArc) {
  struct Case {
    const char* script;
    std::vector<double> want;
  };
  const Case cases[] = {
      {"ellipse a c 0,0 2,0 1 0 i 90", {0, 0, 2, 0, 0.5, 0, kPi / 2}},
      {"ellipse a c 0,0 2,0 1 0 i 0,-1", {0, 0, 2, 0, 0.5, 0, 3 * kPi / 2}},
  };
  for (const Case& c : cases) {
    Session s = test::session_with_drawing();
    ASSERT_TRUE(s.run_script(c.script)) << c.script;
    EXPECT_FALSE(s.active_command) << c.script;
    expect_near(last_ellipse(s), c.want, c.script);
  }
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.run_script("ellipse a c 0,0 2,0 1 0 i"));
  EXPECT_EQ(s.current_prompt()->message, "Specify included angle for arc");
  ASSERT_TRUE(s.input_line(input::Text{"abc"}));
  EXPECT_EQ(s.history.back(), "Requires an angle.");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);
  expect_near(last_ellipse(s), {0, 0, 2, 0, 0.5, 0, kPi}, "Enter draws the half ellipse");
}
