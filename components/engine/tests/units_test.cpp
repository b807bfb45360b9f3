#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "doc/header_vars.hpp"
#include "engine/lisp/point_text.hpp"
#include "engine/units.hpp"

using namespace engine;
using units::ParsedAngle;

namespace {
constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

TEST(Units, FormatFixedRoundsHalfAwayFromZeroOnFifteenDigits) {
  struct Case {
    double v;
    int decimals;
    const char* text;
  };
  const Case cases[] = {{2.5, 0, "3"},         {-0.5, 0, "-1"},      {1.005, 2, "1.01"},  {0.125, 2, "0.13"},
                        {123.456, 2, "123.46"}, {9.995, 2, "10.00"}, {0.006, 2, "0.01"},  {-0.001, 2, "0.00"},
                        {-2.25, 1, "-2.3"},     {0.0, 3, "0.000"},   {1e20, 0, "100000000000000000000"},
                        {0.0004, 2, "0.00"}};
  for (const Case& c : cases) EXPECT_EQ(units::format_fixed(c.v, c.decimals), c.text) << c.v;
  EXPECT_EQ(units::format_fixed(std::nan(""), 2), "NaN");
  EXPECT_EQ(units::format_fixed(-kInf, 2), "-inf");
}

TEST(Units, FormatDistanceInEveryMode) {
  struct Case {
    double v;
    int lunits, luprec;
    const char* text;
  };
  const Case cases[] = {
      {30.5, 1, 4, "3.0500E+01"}, {30.5, 2, 4, "30.5000"},     {30.5, 3, 4, "2'-6.5000\""},  {30.5, 4, 4, "2'-6 1/2\""},
      {30.5, 5, 4, "30 1/2"},     {30.5, 9, 4, "30.5000"},     {1234.5678, 1, 4, "1.2346E+03"}, {-0.00123, 1, 2, "-1.23E-03"},
      {9.999, 1, 2, "1.00E+01"},  {0, 1, 2, "0.00E+00"},       {1e100, 1, 2, "1.00E+100"},    {30.5, 3, 0, "2'-7\""},
      {11.99995, 3, 4, "1'-0.0000\""}, {-30.5, 3, 2, "-2'-6.50\""}, {30.3, 4, 4, "2'-6 5/16\""},
      {30.3, 4, 8, "2'-6 77/256\""}, {0.0625, 4, 2, "0'-0\""},  {0, 4, 4, "0'-0\""},          {-2.75, 5, 2, "-2 3/4"},
      {3, 5, 4, "3"},             {-0.001, 3, 2, "-0'-0.00\""}, {-0.001, 2, 2, "0.00"},        {2, 2, 12, "2.00000000"},
      {2, 2, -3, "2"},            {-0.0, 4, 2, "0'-0\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(units::format_distance(c.v, c.lunits, c.luprec), c.text) << c.v << " " << c.lunits << " " << c.luprec;
  for (int mode = 1; mode <= 5; ++mode) {
    EXPECT_EQ(units::format_distance(std::nan(""), mode, 2), "0");
    EXPECT_EQ(units::format_distance(kInf, mode, 2), "0");
  }
}

TEST(Units, FormatDmsAndAngles) {
  struct Dms {
    double deg;
    int q;
    const char* text;
  };
  const Dms dms[] = {{45.5042, 0, "46d"},          {45.5042, 2, "45d30'"}, {45.5042, 4, "45d30'15\""},
                     {45.5042, 6, "45d30'15.12\""}, {12.34567, 8, "12d20'44.4120\""}, {359.99999, 3, "0d0'0\""}};
  for (const Dms& c : dms) EXPECT_EQ(units::format_dms(c.deg, c.q), c.text) << c.deg << " " << c.q;

  struct Angle {
    double rad;
    int aunits, auprec;
    const char* text;
  };
  const Angle angles[] = {
      {45 * kDeg, 0, 4, "45.0000"}, {-45 * kDeg, 0, 0, "315"},     {720.5 * kDeg, 0, 2, "0.50"},
      {359.996 * kDeg, 0, 2, "0.00"}, {45 * kDeg, 2, 4, "50.0000g"}, {45 * kDeg, 3, 4, "0.7854r"},
      {6.2831849, 3, 4, "0.0000r"}, {6.28318, 3, 4, "6.2832r"},     {135.25 * kDeg, 4, 2, "N 45d15' W"},
      {0, 4, 0, "N 90d E"},         {0, 4, 2, "E"},                 {90 * kDeg, 4, 4, "N"},
      {270 * kDeg, 4, 4, "S"},      {300.75 * kDeg, 4, 4, "S 30d45'0\" E"}, {kInf, 3, 2, "0.00r"},
      {45.5042 * kDeg, 1, 4, "45d30'15\""}, {399.9996 * 0.9 * kDeg, 2, 2, "0.00g"}, {45 * kDeg, 7, 12, "45.00000000"},
  };
  for (const Angle& c : angles)
    EXPECT_EQ(units::format_angle(c.rad, c.aunits, c.auprec), c.text) << c.rad << " " << c.aunits << " " << c.auprec;
}

TEST(Units, ParseDistance) {
  struct Case {
    const char* text;
    std::optional<double> v;
  };
  const Case cases[] = {{"12.5", 12.5},  {"5'", 60},      {"5'6", 66},     {"5'-6\"", 66},  {"5'6 1/2\"", 66.5},
                        {"-5'6\"", -66}, {"- 5'6", -66},  {"6 1/2", 6.5},  {"13/2", 6.5},   {"6.5\"\"", 6.5},
                        {"1e3", 1000},   {"+2", 2},       {" -3 ", -3},    {"5'6 1/2", 66.5}, {"5'-6", 66},
                        {"5'6-1/2\"", {}}, {"2 -3/4", {}}, {"--5", {}},     {"3/0", {}},     {"inf", {}},
                        {"1'2'3", {}},   {"", {}},        {"\"", {}},      {"nan", {}},     {"1 2 3", {}},
                        {"1,5", {}},     {"1e999", {}},   {"1e-999", 0.0}};
  for (const Case& c : cases) EXPECT_EQ(units::parse_distance(c.text), c.v) << c.text;
}

TEST(Units, ParseAngles) {
  auto plain = [](double deg) { return ParsedAngle{ParsedAngle::Kind::Plain, deg * kDeg}; };
  auto compass = [](double deg) { return ParsedAngle{ParsedAngle::Kind::Compass, deg * kDeg}; };
  struct Case {
    const char* text;
    std::optional<ParsedAngle> aunits0, aunits2;
  };
  const Case cases[] = {
      {"45", plain(45), plain(40.5)},
      {"100g", plain(90), plain(90)},
      {"10 g", plain(9), plain(9)},
      {"1.5r", ParsedAngle{ParsedAngle::Kind::Plain, 1.5}, ParsedAngle{ParsedAngle::Kind::Plain, 1.5}},
      {"N", compass(90), compass(90)},
      {"n45d30'e", compass(44.5), compass(44.5)},
      {"s 30 e", compass(300), compass(300)},
      {"N45d30'15\"W", compass(90 + 45 + 30 / 60.0 + 15 / 3600.0), compass(90 + 45 + 30 / 60.0 + 15 / 3600.0)},
      {"N95E", std::nullopt, std::nullopt},
      {"45d30'15\"", plain(45 + 30 / 60.0 + 15 / 3600.0), plain(45 + 30 / 60.0 + 15 / 3600.0)},
      {"-45d30'", plain(-45.5), plain(-45.5)},
      {"45d61'", std::nullopt, std::nullopt},
      {"ne", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (auto [aunits, want] : {std::pair{0, c.aunits0}, std::pair{2, c.aunits2}}) {
      const auto got = units::parse_angle(c.text, aunits);
      ASSERT_EQ(got.has_value(), want.has_value());
      if (got) {
        EXPECT_EQ(got->kind, want->kind);
        EXPECT_NEAR(got->radians, want->radians, 1e-12);
      }
    }
  }
  EXPECT_EQ(units::parse_dms("12"), 12.0);
  EXPECT_EQ(units::parse_dms("12d30'"), 12.5);
  EXPECT_FALSE(units::parse_dms("12d-1'"));
}

TEST(Units, AngleInputAppliesBaseDirectionAndUcs) {
  const AngleSettings turned{0, 90 * kDeg, 0, true};
  struct Case {
    const char* text;
    std::optional<double> deg;
  };
  const Case cases[] = {{"45", 45}, {"N", 0}, {"<<45", 45}, {"<<N", {}}, {"<<<N", 90}, {"<45", {}}, {"x", {}}};
  for (const Case& c : cases) {
    const auto got = units::parse_angle_input(turned, c.text);
    ASSERT_EQ(got.has_value(), c.deg.has_value()) << c.text;
    if (got) {
      EXPECT_NEAR(*got, *c.deg * kDeg, 1e-12) << c.text;
    }
  }
  EXPECT_NEAR(*units::parse_angle_input(AngleSettings{2, 0, 30 * kDeg, false}, "50"), 75 * kDeg, 1e-12);

  doc::HeaderVars h;
  h.set("AUNITS", std::int64_t{3});
  h.set("ANGBASE", std::string(" 0.5 "));
  h.set("ANGDIR", std::int64_t{1});
  EXPECT_EQ(units::angle_settings_from_header(h), (AngleSettings{3, 0.5, 0, true}));
  h.set("ANGBASE", geom::Vec3{1, 2, 3});
  EXPECT_EQ(units::angle_settings_from_header(h).angbase, 0.0);
  EXPECT_EQ(units::angle_settings_from_header(doc::HeaderVars{}), AngleSettings{});
}

TEST(Units, TypedCoordinates) {
  const geom::Vec2 last{10, 10};
  const AngleSettings plain{};
  Ucs shifted;
  shifted.origin = {100, 0, 0};
  shifted.x_axis = {0, 1, 0};
  shifted.y_axis = {-1, 0, 0};
  struct Case {
    const char* text;
    const Ucs* frame;
    std::optional<geom::Vec2> p;
  };
  const Ucs world = Ucs::world();
  const Case cases[] = {
      {"3,4", &world, geom::Vec2{3, 4}},
      {"3,4,5", &world, geom::Vec2{3, 4}},
      {"3,4,z", &world, std::nullopt},
      {"1'6,2", &world, geom::Vec2{18, 2}},
      {"@3,4", &world, geom::Vec2{13, 14}},
      {"@", &world, geom::Vec2{10, 10}},
      {"@5<90", &world, geom::Vec2{10, 15}},
      {"5<0", &world, geom::Vec2{5, 0}},
      {"#2,2", &world, geom::Vec2{2, 2}},
      {"1,2", &shifted, geom::Vec2{98, 1}},
      {"*1,2", &shifted, geom::Vec2{1, 2}},
      {"@*1,2", &shifted, geom::Vec2{11, 12}},
      {"@1,2", &shifted, geom::Vec2{8, 11}},
      {"3", &world, std::nullopt},
      {"1,2,3,4", &world, std::nullopt},
      {"a,b", &world, std::nullopt},
      {"1e308,1e308", &world, geom::Vec2{1e308, 1e308}},
      {"@1e308,0", &world, geom::Vec2{1e308, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = lisp::parse_point_text(c.text, last, plain, *c.frame);
    ASSERT_EQ(got.has_value(), c.p.has_value());
    if (got) {
      EXPECT_NEAR(got->x, c.p->x, 1e-9 * std::max(1.0, std::abs(c.p->x)));
      EXPECT_NEAR(got->y, c.p->y, 1e-9 * std::max(1.0, std::abs(c.p->y)));
    }
  }
  // A result that overflows is no point.
  EXPECT_FALSE(lisp::parse_point_text("@1e308,0", {1e308, 0}, plain, world));
  // Polar angles follow the drawing's angle units.
  const auto grads = lisp::parse_point_text("@2<100", {0, 0}, AngleSettings{2, 0, 0, false}, world);
  ASSERT_TRUE(grads);
  EXPECT_NEAR(grads->x, 0, 1e-12);
  EXPECT_NEAR(grads->y, 2, 1e-12);
  const auto rp = lisp::relative_polar("@5<90", plain);
  ASSERT_TRUE(rp);
  EXPECT_EQ(rp->distance, 5);
  EXPECT_FALSE(lisp::relative_polar("5<90", plain));
}
