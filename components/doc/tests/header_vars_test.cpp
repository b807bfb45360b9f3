#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "doc/header_vars.hpp"

using namespace doc;

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

TEST(HeaderVars, NamesAreNormalised) {
  HeaderVars h;
  h.set("$$$lunits", 3);
  ASSERT_NE(h.get("LUnits"), nullptr);
  EXPECT_EQ(h.int_or("$LUNITS", 0), 3);
  EXPECT_EQ(h.entries().begin()->first, "LUNITS");
  // A "$" inside the name stays, and non-ASCII letters keep their case.
  h.set("a$b", 1);
  EXPECT_NE(h.get("A$B"), nullptr);
  h.set("\xC3\xA9t\xC3\xA9", 1);  // été
  EXPECT_EQ(h.get("\xC3\x89T\xC3\x89"), nullptr);
  EXPECT_NE(h.get("\xC3\xA9T\xC3\xA9"), nullptr);
}

TEST(HeaderVars, SetReplacesWhateverKind) {
  HeaderVars h;
  h.set("CLAYER", 5);
  h.set_text("clayer", "Walls");
  ASSERT_NE(h.get("CLAYER"), nullptr);
  EXPECT_EQ(h.get("CLAYER")->kind(), HeaderValue::Kind::Text);
  EXPECT_EQ(h.size(), 1u);
}

TEST(HeaderVars, RemoveTakesTheStoredNameExactly) {
  HeaderVars h;
  h.set("dimasz", 0.25);
  EXPECT_FALSE(h.remove("dimasz"));
  EXPECT_FALSE(h.remove("$DIMASZ"));
  auto v = h.remove("DIMASZ");
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, HeaderValue(0.25));
  EXPECT_EQ(h.get("DIMASZ"), nullptr);
}

TEST(HeaderVars, TypedReads) {
  struct Case {
    const char* what;
    HeaderValue value;
    std::int64_t want_int;   // int_or with default -99
    double want_real;        // real_or with default -99.0
    std::string want_text;   // text_or with default "dflt"
  };
  const Case cases[] = {
      {"int", HeaderValue(7), 7, 7.0, "dflt"},
      {"real half up", HeaderValue(2.5), 3, 2.5, "dflt"},
      {"real half down", HeaderValue(-2.5), -3, -2.5, "dflt"},
      {"huge real saturates", HeaderValue(1e300), std::numeric_limits<std::int64_t>::max(), 1e300, "dflt"},
      {"huge negative real saturates", HeaderValue(-1e300), std::numeric_limits<std::int64_t>::min(), -1e300, "dflt"},
      {"NaN", HeaderValue(kNaN), -99, -99.0, "dflt"},
      {"infinity", HeaderValue(kInf), -99, -99.0, "dflt"},
      {"padded digits", HeaderValue(" 42 "), 42, 42.0, " 42 "},
      {"decimal text", HeaderValue("4.0"), -99, 4.0, "4.0"},
      {"plus sign", HeaderValue("+7"), 7, 7.0, "+7"},
      {"sign alone", HeaderValue("-"), -99, -99.0, "-"},
      {"empty text", HeaderValue(""), -99, -99.0, ""},
      {"exponent text", HeaderValue("1e3"), -99, 1000.0, "1e3"},
      {"too big for 64 bits", HeaderValue("99999999999999999999"), -99, 1e20, "99999999999999999999"},
      {"inf text", HeaderValue("inf"), -99, -99.0, "inf"},
      {"point", HeaderValue(geom::Vec3{1, 2, 3}), -99, -99.0, "dflt"},
  };
  for (const auto& c : cases) {
    HeaderVars h;
    h.set("V", c.value);
    EXPECT_EQ(h.int_or("V", -99), c.want_int) << c.what;
    EXPECT_EQ(h.real_or("V", -99.0), c.want_real) << c.what;
    EXPECT_EQ(h.text_or("V", "dflt"), c.want_text) << c.what;
  }
  HeaderVars empty;
  EXPECT_EQ(empty.int_or("V", 5), 5);
  EXPECT_EQ(empty.real_or("V", 0.5), 0.5);
  EXPECT_EQ(empty.text_or("V", "x"), "x");
}

TEST(HeaderValue, AsRealHandsOnNonFiniteValues) {
  EXPECT_TRUE(std::isinf(*HeaderValue("inf").as_real()));
  EXPECT_TRUE(std::isnan(*HeaderValue("NaN").as_real()));
  EXPECT_TRUE(std::isnan(*HeaderValue(kNaN).as_real()));
  EXPECT_EQ(HeaderValue(std::int64_t{3}).as_real(), 3.0);
  EXPECT_FALSE(HeaderValue("abc").as_real());
  EXPECT_FALSE(HeaderValue(geom::Vec3{}).as_real());
}

TEST(HeaderValue, ToJson) {
  EXPECT_EQ(HeaderValue(256).to_json().dump(), "256");
  EXPECT_EQ(HeaderValue(0.5).to_json().dump(), "0.5");
  EXPECT_EQ(HeaderValue(kNaN).to_json().dump(), "null");
  EXPECT_EQ(HeaderValue("Walls").to_json().dump(), "\"Walls\"");
  auto p = HeaderValue(geom::Vec3{1, 2, 0}).to_json();
  EXPECT_EQ(p.dump(), R"({"x":1.0,"y":2.0,"z":0.0})");
  EXPECT_TRUE(p["x"].is_number_float());
  EXPECT_TRUE(HeaderValue(geom::Vec3{kInf, 0, 0}).to_json()["x"].is_null());
}

TEST(HeaderVars, SavedView) {
  struct Case {
    const char* what;
    std::optional<HeaderValue> ctr, size;
    std::optional<SavedView> want;
  };
  const geom::Vec3 c{100, 50, 7};
  const Case cases[] = {
      {"text size", c, HeaderValue("300"), SavedView{{100, 50}, 300}},
      {"int size", c, HeaderValue(300), SavedView{{100, 50}, 300}},
      {"zero size", c, HeaderValue(0.0), std::nullopt},
      {"tiny size", c, HeaderValue(1e-10), std::nullopt},
      {"infinite size", c, HeaderValue(kInf), std::nullopt},
      {"point size", c, HeaderValue(c), std::nullopt},
      {"no size", c, std::nullopt, std::nullopt},
      {"centre as text", HeaderValue("100,50"), HeaderValue(300), std::nullopt},
      {"centre not finite", geom::Vec3{kNaN, 0, 0}, HeaderValue(300), std::nullopt},
      {"no centre", std::nullopt, HeaderValue(300), std::nullopt},
  };
  for (const auto& k : cases) {
    HeaderVars h;
    if (k.ctr) h.set("VIEWCTR", *k.ctr);
    if (k.size) h.set("VIEWSIZE", *k.size);
    EXPECT_EQ(h.view(), k.want) << k.what;
  }
}

TEST(HeaderVars, FormatLengths) {
  const double values[] = {1.23456};
  struct Case {
    std::optional<HeaderValue> luprec;
    const char* want;
  };
  const Case cases[] = {
      {std::nullopt, "2.4691"},
      {HeaderValue(6), "2.469120"},
      {HeaderValue(-3), "2"},
      {HeaderValue(12), "2.46912000"},
      {HeaderValue("2"), "2.47"},
      {HeaderValue(geom::Vec3{}), "2.4691"},
  };
  for (const auto& c : cases) {
    HeaderVars h;
    if (c.luprec) h.set("LUPREC", *c.luprec);
    auto out = HeaderVars::format_lengths(values, 2.0, h);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], c.want);
  }
  // Exact binary value rounds: 0.125 is a true tie and goes to the even digit; 2.675 is below the tie.
  HeaderVars h;
  h.set("LUPREC", 2);
  const double more[] = {0.125, 0.375, 2.675};
  EXPECT_EQ(HeaderVars::format_lengths(more, 1.0, h), (std::vector<std::string>{"0.12", "0.38", "2.67"}));
}

TEST(HeaderVars, NewDrawingDefaults) {
  const HeaderVars base = HeaderVars::defaults();
  EXPECT_EQ(base.size(), 33u);
  EXPECT_EQ(base.text_or("ACADVER", ""), "AC1032");
  EXPECT_EQ(base.get("CECOLOR")->kind(), HeaderValue::Kind::Int);
  EXPECT_EQ(base.int_or("CECOLOR", 0), 256);
  EXPECT_EQ(base.int_or("CELWEIGHT", 0), -1);
  EXPECT_EQ(base.get("CELTSCALE")->kind(), HeaderValue::Kind::Real);
  EXPECT_EQ(*base.get("SNAPUNIT")->if_point(), (geom::Vec3{0.5, 0.5, 0}));
  EXPECT_EQ(base.text_or("CANNOSCALE", ""), "1:1");

  const HeaderVars imp = HeaderVars::new_drawing();
  EXPECT_EQ(imp.size(), 42u);
  EXPECT_EQ(imp.int_or("MEASUREMENT", -1), 0);
  EXPECT_EQ(imp.int_or("INSUNITS", -1), 1);
  EXPECT_EQ(imp.real_or("TEXTSIZE", 0), 0.2);
  ASSERT_NE(imp.get("CHAMFERA"), nullptr);
  EXPECT_EQ(*imp.get("CHAMFERA"), HeaderValue(0.0));
  EXPECT_EQ(*imp.get("LIMMAX")->if_point(), (geom::Vec3{12, 9, 0}));

  const HeaderVars met = HeaderVars::new_metric_drawing();
  EXPECT_EQ(met.size(), 40u);
  EXPECT_EQ(met.int_or("MEASUREMENT", -1), 1);
  EXPECT_EQ(met.int_or("INSUNITS", -1), 4);
  EXPECT_EQ(met.real_or("TEXTSIZE", 0), 2.5);
  EXPECT_EQ(met.get("CHAMFERA"), nullptr);
  EXPECT_EQ(met.get("CHAMFERB"), nullptr);
  EXPECT_EQ(*met.get("LIMMAX")->if_point(), (geom::Vec3{420, 297, 0}));
  EXPECT_EQ(HeaderVars::metric_defaults(), met);
}
