#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "svg/write.hpp"

using namespace svg;

TEST(SvgWrite, Numbers) {
  struct Case { double v; std::uint16_t d; const char* want; };
  const Case cases[] = {{1.25, 1, "1.2"},   {2.5, 0, "2"},    {0.1, 3, "0.100"},
                        {std::numeric_limits<double>::infinity(), 3, "0.000"},
                        {std::nan(""), 0, "0"}, {-0.0001, 2, "-0.00"}, {-0.0, 1, "-0.0"},
                        {1e20, 2, "100000000000000000000.00"}, {-12.345, 2, "-12.35"}};
  for (const auto& c : cases) EXPECT_EQ(to_string({c.v, c.d}), c.want) << c.v;
}

TEST(SvgWrite, Attributes) {
  std::string tag = "<svg";
  write::attribute(tag, "title", "a\"b&c");
  EXPECT_EQ(tag, "<svg title=\"a&quot;b&amp;c\"");
  std::string t2;
  write::attribute(t2, "x", "\t\n\r<>\x01\xEF\xBF\xBE\xF0\x9F\x98\x80 ok");
  EXPECT_EQ(t2, " x=\"&#9;&#10;&#13;&lt;&gt;\xF0\x9F\x98\x80 ok\"");
}
