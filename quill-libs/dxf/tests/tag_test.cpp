#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "quill_dxf/tag.hpp"

using namespace quill_dxf;

TEST(ValueKind, ByCodeRange) {
  struct Case {
    std::int32_t code;
    ValueKind want;
  };
  const Case cases[] = {
      {0, ValueKind::Text},     {10, ValueKind::Real},    {59, ValueKind::Real},   {60, ValueKind::Int16},
      {70, ValueKind::Int16},   {90, ValueKind::Int32},   {105, ValueKind::Text},  {140, ValueKind::Real},
      {160, ValueKind::Int64},  {290, ValueKind::Flag},   {310, ValueKind::Binary}, {330, ValueKind::Text},
      {420, ValueKind::Int32},  {999, ValueKind::Text},   {1004, ValueKind::Binary}, {1005, ValueKind::Text},
      {1010, ValueKind::Real},  {1070, ValueKind::Int16}, {1071, ValueKind::Int32}, {1072, ValueKind::Text},
      {-1, ValueKind::Text},    {469, ValueKind::Real},   {470, ValueKind::Text},
  };
  for (const auto& c : cases) EXPECT_EQ(value_kind(c.code), c.want) << c.code;
}

TEST(DxfValue, AsIntFromText) {
  struct Case {
    const char* text;
    std::int64_t want;
  };
  const Case cases[] = {
      {"  42 ", 42}, {"+7", 7},   {"-0012", -12}, {"12.7", 12}, {"-12.7", -12}, {"1e3", 1000}, {"abc", 0},
      {"-", 0},      {"inf", 0},  {"", 0},        {"+", 0},     {"99999999999999999999", 9223372036854775807LL},
      {"1,5", 0},    {"0x10", 0}, {".5", 0},      {"5.", 5},    {"\xC2\xA0" "3", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(DxfValue::text(c.text).as_int(), c.want) << c.text;
}

TEST(DxfValue, AsIntFromOtherKinds) {
  EXPECT_EQ(DxfValue::real(1e300).as_int(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(DxfValue::real(-1e300).as_int(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(DxfValue::real(std::nan("")).as_int(), 0);
  EXPECT_EQ(DxfValue::real(-2.9).as_int(), -2);
  EXPECT_EQ(DxfValue::flag(true).as_int(), 1);
  EXPECT_EQ(DxfValue::binary("0A").as_int(), 0);
}

TEST(DxfValue, AsF64) {
  EXPECT_EQ(DxfValue::text(" 2.5 ").as_f64(), 2.5);
  EXPECT_EQ(DxfValue::text("nan").as_f64(), 0.0);
  EXPECT_EQ(DxfValue::text("1e999").as_f64(), 0.0);
  EXPECT_EQ(DxfValue::text("1e-999").as_f64(), 0.0);
  EXPECT_EQ(DxfValue::text("-.25E+1").as_f64(), -2.5);
  EXPECT_EQ(DxfValue::integer(-3).as_f64(), -3.0);
  EXPECT_EQ(DxfValue::binary("0aff").as_f64(), 0.0);
  EXPECT_EQ(DxfValue::real(std::numeric_limits<double>::infinity()).as_f64(), 0.0);
}

TEST(DxfValue, ToText) {
  EXPECT_EQ(DxfValue::real(1e20).to_text(), "1.0E+20");
  EXPECT_EQ(DxfValue::real(-0.0).to_text(), "-0.0");
  EXPECT_EQ(DxfValue::flag(true).to_text(), "1");
  EXPECT_EQ(DxfValue::integer(-5).to_text(), "-5");
  EXPECT_EQ(DxfValue::binary("0aff").to_text(), "0aff");
  EXPECT_EQ(DxfValue::text(" a ").to_text(), " a ");
}

TEST(FormatReal, Forms) {
  struct Case {
    double x;
    const char* want;
  };
  const Case cases[] = {
      {1, "1.0"},
      {0.5, "0.5"},
      {-2.25, "-2.25"},
      {1e15, "1000000000000000.0"},
      {1e16, "1.0E+16"},
      {1.5e-11, "1.5E-11"},
      {1.2345e100, "1.2345E+100"},
      {1e-10, "0.0000000001"},
      {std::nan(""), "0.0"},
      {-std::numeric_limits<double>::infinity(), "0.0"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-1e-300, "-1.0E-300"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_real(c.x), c.want) << c.want;
  std::string buf = "x=";
  format_real(2.0, buf);
  EXPECT_EQ(buf, "x=2.0");
}
