// The MTEXT inline-code kit: tokens, parameters, stacked text and Unicode escapes.
#include <gtest/gtest.h>

#include "quill_dxf/mtext.hpp"

using quill_dxf::MTextToken;
using quill_dxf::MTextTokenizer;
using K = quill_dxf::MTextTokenKind;

namespace {

std::vector<MTextToken> tokens(std::string_view s, bool stack_escapes = false) {
  MTextTokenizer t(s, stack_escapes);
  std::vector<MTextToken> out;
  while (auto tok = t.next_token()) out.push_back(*tok);
  return out;
}

}  // namespace

TEST(MTextTokenizer, Kinds) {
  auto t = tokens("{\\fArial|b1|i0|c0|p34;Bold} text\\P");
  ASSERT_EQ(t.size(), 13u);
  EXPECT_EQ(t[0].kind, K::GroupOpen);
  EXPECT_EQ(t[1], (MTextToken{K::ParamCode, 'f', "Arial|b1|i0|c0|p34"}));
  EXPECT_EQ(t[2], (MTextToken{K::Char, 'B', {}}));
  EXPECT_EQ(t[6].kind, K::GroupClose);
  EXPECT_EQ(t[7], (MTextToken{K::Char, ' ', {}}));
  EXPECT_EQ(t[12], (MTextToken{K::Code, 'P', {}}));

  struct Case {
    const char* text;
    MTextToken first;
    std::size_t count;
  };
  for (const Case& c : {Case{"\\H2.5x;", {K::ParamCode, 'H', "2.5x"}, 1}, Case{"\\Q15", {K::ParamCode, 'Q', "15"}, 1},
                        Case{"\\\\", {K::Code, '\\', {}}, 1}, Case{"\\{", {K::Code, '{', {}}, 1},
                        Case{"\\~", {K::Code, '~', {}}, 1}, Case{"\\s", {K::OtherCode, 's', {}}, 1},
                        Case{"\\X", {K::OtherCode, 'X', {}}, 1}, Case{"\\U+0041", {K::OtherCode, 'U', {}}, 6},
                        Case{"a\\", {K::Char, 'a', {}}, 1}, Case{"\xC3\xA9", {K::Char, U'\u00E9', {}}, 1}}) {
    auto got = tokens(c.text);
    ASSERT_EQ(got.size(), c.count) << c.text;
    EXPECT_EQ(got[0], c.first) << c.text;
  }
}

TEST(MTextTokenizer, StacksAndTheirEscapes) {
  auto on = tokens("\\S1\\;2^3;", true);
  ASSERT_EQ(on.size(), 1u);
  EXPECT_EQ(on[0], (MTextToken{K::Stack, 'S', "1\\;2^3"}));
  EXPECT_EQ(quill_dxf::split_stack(on[0].param), (quill_dxf::StackedText{"1;2", "3", U'^'}));
  auto off = tokens("\\S1\\;2^3;", false);
  ASSERT_EQ(off.size(), 5u);
  EXPECT_EQ(off[0].param, "1\\");
  EXPECT_EQ(off[1], (MTextToken{K::Char, '2', {}}));

  struct Case {
    const char* param;
    quill_dxf::StackedText want;
  };
  for (const Case& c : {Case{"1/2", {"1", "2", U'/'}}, Case{"a#b/c", {"a", "b/c", U'#'}}, Case{"abc", {"abc", "", {}}},
                        Case{"1\\/2", {"1/2", "", {}}}, Case{"x^y\\", {"x", "y", U'^'}}})
    EXPECT_EQ(quill_dxf::split_stack(c.param), c.want) << c.param;
}

TEST(MTextTokenizer, UnicodeEscapes) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : {Case{"\\U+0041\\U+005C", "A\\\\"}, Case{"\\U+D83D\\U+DE00", "\xF0\x9F\x98\x80"},
                        Case{"\\U+D83Dx", "\xEF\xBF\xBDx"}, Case{"\\U+DE00", "\xEF\xBF\xBD"},
                        Case{"\\\\U+0041", "\\\\U+0041"}, Case{"\\U+00G1", "\\U+00G1"}, Case{"plain", "plain"},
                        Case{"\\U+007B", "\\{"}, Case{"\\M+9ABCD", "\xEF\xBF\xBD"}, Case{"end\\", "end\\"}})
    EXPECT_EQ(quill_dxf::decode_mtext_unicode(c.in), c.out) << c.in;
  auto decoded = quill_dxf::decode_mtext_unicode("\\U+0041\\U+005C");
  auto t = tokens(decoded);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[1], (MTextToken{K::Code, '\\', {}}));
}
