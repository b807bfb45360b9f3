#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "quill_dxf/read.hpp"
#include "quill_dxf/scan.hpp"
#include "tag_print.hpp"

using namespace quill_dxf;

namespace {

using Step = TagScanner::Step;

// Every tag of `text` up to the scanner's stop, and the stop.
std::pair<std::vector<TagView>, Step> scan_all(std::string_view text) {
  TagScanner scan(text);
  std::vector<TagView> out;
  TagView tag;
  Step s;
  while ((s = scan.next(tag)) == Step::Tag) out.push_back(tag);
  return {out, s};
}

}  // namespace

TEST(TagScanner, ViewsPointIntoTheBuffer) {
  const std::string text = "\xEF\xBB\xBF  0\r\nLINE\r\n 10\n1.5\r  8\r\nWALLS  \r\n";
  auto [tags, stop] = scan_all(text);
  EXPECT_EQ(stop, Step::End);
  ASSERT_EQ(tags.size(), 3u);
  EXPECT_EQ(tags[0].code, 0);
  EXPECT_EQ(tags[0].value, "LINE");
  EXPECT_EQ(tags[1].code, 10);
  EXPECT_EQ(tags[1].kind(), ValueKind::Real);
  EXPECT_EQ(tags[2].value, "WALLS  ");  // the line as it stands: trimming is the converter's choice
  for (const TagView& t : tags) {
    EXPECT_GE(t.value.data(), text.data());
    EXPECT_LE(t.value.data() + t.value.size(), text.data() + text.size());
  }
  EXPECT_EQ(tags[1].decode(), DxfValue::real(1.5));
}

TEST(TagScanner, CodeLinesAndStops) {
  struct Case {
    const char* text;
    std::vector<std::int32_t> codes;
    Step stop;
    std::uint64_t line;  // line() at the stop, for BadGroupCode
  };
  const Case cases[] = {
      {"0\nA\n\n  \n2\nB\n", {0, 2}, Step::End, 0},         // blank lines between tags
      {"-5\nA\n+7\nB\n  999\nC\n", {-5, 7, 999}, Step::End, 0},  // signs and blanks
      {"\t1\nA\n", {1}, Step::End, 0},                        // a tab takes the general path
      {"000000001\nA\n", {1}, Step::End, 0},                  // nine digits, still a code
      {"0\nA\n2147483648\nB\n", {0}, Step::BadGroupCode, 3},  // past 32 bits
      {"0\nA\nX1\nB\n", {0}, Step::BadGroupCode, 3},
      {"0\nA\n\n1 2\nB\n", {0}, Step::BadGroupCode, 4},
      {"0\nA\n2", {0}, Step::UnexpectedEof, 0},
      {"0\nA\n2\n", {0}, Step::UnexpectedEof, 0},
      {"", {}, Step::End, 0},
  };
  for (const Case& c : cases) {
    TagScanner scan(c.text);
    TagView tag;
    std::vector<std::int32_t> codes;
    Step s;
    while ((s = scan.next(tag)) == Step::Tag) codes.push_back(tag.code);
    EXPECT_EQ(codes, c.codes) << c.text;
    EXPECT_EQ(s, c.stop) << c.text;
    EXPECT_EQ(scan.next(tag), c.stop) << c.text;  // a stop is final
    if (s == Step::BadGroupCode) {
      EXPECT_EQ(scan.line(), c.line) << c.text;
    }
  }
}

TEST(TagScanner, AgreesWithTheTagReader) {
  // The views, decoded, are exactly the tags that read_tags gives for the same text.
  const char* texts[] = {
      "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLINE\r\n 10\r\n1e3\r\n 20\r\n+2.5\r\n 30\r\n junk \r\n"
      " 62\r\n7.6\r\n 70\r\n99999999\r\n290\r\n2\r\n310\r\nA1b\r\n  1\r\nx\\U+00e9y\r\n 40\r\n1e400\r\n"
      "  0\r\nENDSEC\r\n  0\r\nEOF\r\n",
      "0\nA\n10\n-.5\n11\n5.\n12\nnan\n13\n-inf\n14\n 3.25 \n",
  };
  for (const char* text : texts) {
    auto want = read_tags(text, kDefaultTagLimit);
    ASSERT_TRUE(want.has_value()) << text;
    auto [views, stop] = scan_all(text);
    EXPECT_EQ(stop, Step::End);
    DxfTags got;
    for (const TagView& v : views) got.push_back({v.code, v.decode()});
    EXPECT_EQ(got, *want) << text;
  }
}

TEST(TagScanner, RealLines) {
  struct Case {
    const char* line;
    double want;
  };
  const Case cases[] = {{"1.5", 1.5},   {"-2", -2.0},  {"+2", 2.0},    {" 3 ", 3.0},     {"1e-320", 1e-320},
                        {"1e400", 0.0}, {"inf", 0.0},  {"nan", 0.0},   {"1e", 0.0},      {"", 0.0},
                        {"0x10", 0.0},  {".5", 0.5},   {"5.", 5.0},    {"1,5", 0.0},     {"--1", 0.0}};
  for (const Case& c : cases) EXPECT_EQ(real_from_line(c.line), c.want) << c.line;
}
