#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "binary_body.hpp"
#include "quill_dxf/read.hpp"
#include "tag_print.hpp"

using namespace quill_dxf;
using quill_dxf::test::Body;

namespace {

DxfTags must_read(const Body& body, std::uint64_t limit = kDefaultTagLimit) {
  auto r = read_tags(body.file(), limit);
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message());
  return r ? *r : DxfTags{};
}

std::string read_error(std::string_view body, std::uint64_t limit = kDefaultTagLimit) {
  auto r = read_binary(body, limit);
  return r ? std::string("(read)") : r.error().message();
}

const DxfTags kFourTags{DxfTag::text(0, "SECTION"), DxfTag::text(2, "HEADER"), DxfTag::text(0, "ENDSEC"),
                        DxfTag::text(0, "EOF")};

// A header that sets the version and the code page, then one text value of raw bytes.
Body header_then_text(std::string_view version, std::string_view code_page, std::string_view bytes) {
  Body b;
  b.code2(9).z("$ACADVER").code2(1).z(version).code2(9).z(" $DWGCODEPAGE ").code2(3).z(code_page);
  b.code2(1).z(bytes);
  return b;
}

std::string last_text(const DxfTags& tags) { return tags.empty() ? "" : tags.back().value.to_text(); }

}  // namespace

TEST(ReadBinary, BothCodeLayouts) {
  Body two, one;
  two.code2(0).z("SECTION").code2(2).z("HEADER").code2(0).z("ENDSEC").code2(0).z("EOF");
  one.code1(0).z("SECTION").code1(2).z("HEADER").code1(0).z("ENDSEC").code1(0).z("EOF");
  EXPECT_EQ(must_read(two), kFourTags);
  EXPECT_EQ(must_read(one), kFourTags);
  // Nothing after the end-of-file tag is read; a body without one keeps what it has.
  EXPECT_EQ(must_read(Body(two).raw("\x01\x02garbage")), kFourTags);
  Body padded;
  padded.code2(0).z("SECTION").code2(2).z("HEADER").code2(0).z("ENDSEC").code2(0).z("EOF   ");
  EXPECT_EQ(must_read(Body(padded).raw(two.b)), kFourTags);  // blanks on the marker, then a copy
  EXPECT_EQ(must_read(Body().code2(0).z("SECTION")), (DxfTags{kFourTags[0]}));

  // One-byte layout: 255 escapes a two-byte code; code 70 is followed by a two-byte integer.
  Body escaped;
  escaped.code1(0).z("SECTION").code1(1084).z("X").code1(70).le(std::int16_t{-2}).code1(1071).le(std::int32_t{7});
  EXPECT_EQ(must_read(escaped), (DxfTags{kFourTags[0], DxfTag::text(1084, "X"), DxfTag::integer(70, -2),
                                         DxfTag::integer(1071, 7)}));
  // First byte 255 with an escaped code in 255..1071 means one-byte codes; outside it, two-byte codes
  // (FF FF is code -1, a text).
  EXPECT_EQ(must_read(Body().code1(1000).z("A")), (DxfTags{DxfTag::text(1000, "A")}));
  EXPECT_EQ(must_read(Body().code2(-1).z("A")), (DxfTags{DxfTag::text(-1, "A")}));
  EXPECT_EQ(must_read(Body().code2(8).z("0")), (DxfTags{DxfTag::text(8, "0")}));
}

TEST(ReadBinary, ValuesByKind) {
  const double inf = std::numeric_limits<double>::infinity();
  Body b;
  b.code2(10).real(-2.5).code2(11).real(inf).code2(12).real(std::nan("")).code2(70).le(std::uint16_t{40000});
  b.code2(90).le(std::int32_t{-7}).code2(160).le(std::int64_t{1} << 40).code2(290).le(std::uint8_t{2});
  b.code2(291).le(std::uint8_t{0}).code2(310).le(std::uint8_t{3}).raw("\x0a\xff\x10").code2(1004).le(std::uint8_t{0});
  b.code2(1).z("A\\U+00e9B").code2(999).z("  spaced  ");
  const DxfTags want{
      DxfTag::real(10, -2.5),       DxfTag::real(11, 0.0),          DxfTag::real(12, 0.0),
      DxfTag::integer(70, -25536),  DxfTag::integer(90, -7),        DxfTag::integer(160, std::int64_t{1} << 40),
      DxfTag::flag(290, true),      DxfTag::flag(291, false),       DxfTag::binary(310, "0AFF10"),
      DxfTag::binary(1004, ""),     DxfTag::text(1, "A\xC3\xA9" "B"), DxfTag::text(999, "  spaced  "),
  };
  EXPECT_EQ(must_read(b), want);
}

TEST(ReadBinary, Errors) {
  struct Case {
    std::string body;
    const char* want;
  };
  const Case cases[] = {
      {"", "not a DXF file"},
      {std::string("\x00", 1), "unexpected end of file"},           // half a two-byte code
      {std::string("\x00\x00SECTION", 9), "unexpected end of file"},  // text without its 0 byte
      {std::string("\x00SECTION\x00\xFF\x10", 12), "unexpected end of file"},  // escape without its code
      {Body().code2(40).raw("1234567").b, "unexpected end of file"},
      {Body().code2(310).le(std::uint8_t{5}).raw("abcd").b, "unexpected end of file"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error(c.body), c.want) << testing::PrintToString(c.body);
  // Only the sentinel.
  EXPECT_EQ(read_tags(kBinarySentinel, kDefaultTagLimit).error(), DxfReadError::not_dxf());
}

// A body cut anywhere, in either layout and inside every kind of value, gives the tags before the cut
// when it falls between tags and otherwise "unexpected end of file": never a value made of missing bytes.
TEST(ReadBinary, TruncatedAtEveryByte) {
  for (const bool one_byte : {true, false}) {
    Body b;
    std::vector<std::size_t> ends;
    auto tag = [&](std::int16_t code) -> Body& {
      if (!b.b.empty()) ends.push_back(b.b.size());  // where the previous tag ended
      return one_byte ? b.code1(code) : b.code2(code);
    };
    tag(0).z("SECTION");
    tag(10).real(1.5);
    tag(70).le(std::int16_t{3});
    tag(90).le(std::int32_t{4});
    tag(160).le(std::int64_t{5});
    tag(290).le(std::uint8_t{1});
    tag(310).le(std::uint8_t{2}).raw("\x01\x02");
    tag(1071).le(std::int32_t{6});
    tag(1).z("text");
    ends.push_back(b.b.size());
    auto full = read_binary(b.b, kDefaultTagLimit);
    ASSERT_TRUE(full) << one_byte;
    ASSERT_EQ(full->size(), ends.size());
    for (std::size_t cut = 1; cut < b.b.size(); ++cut) {
      auto r = read_binary(std::string_view(b.b).substr(0, cut), kDefaultTagLimit);
      auto at = std::find(ends.begin(), ends.end(), cut);
      if (at == ends.end()) {
        ASSERT_FALSE(r) << one_byte << " cut " << cut;
        EXPECT_EQ(r.error(), DxfReadError::unexpected_eof()) << one_byte << " cut " << cut;
      } else {
        ASSERT_TRUE(r) << one_byte << " cut " << cut;
        EXPECT_EQ(*r, DxfTags(full->begin(), full->begin() + (at - ends.begin() + 1))) << cut;
      }
    }
  }
}

TEST(ReadBinary, TagLimit) {
  Body four;
  four.code2(0).z("A").code2(0).z("B").code2(0).z("C").code2(0).z("D");
  auto r = read_tags(four.file(), 3);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(),
            "drawing too large: 4 DXF group codes, more than the 3 Vellmore reads (set VELLMORE_MAX_DXF_TAGS to "
            "read more)");
  EXPECT_EQ(must_read(four, 4).size(), 4u);
  // The end-of-file tag counts like any other.
  EXPECT_FALSE(read_tags(Body(four).code2(0).z("EOF").file(), 4));
}

TEST(ReadBinary, TextsFollowVersionAndCodePage) {
  struct Case {
    const char* version;
    const char* code_page;
    std::string bytes;
    const char* want;
  };
  const Case cases[] = {
      {"AC1015", "ANSI_1251", "\xC0\xC1", "\xD0\x90\xD0\x91"},  // "АБ"
      {"AC1021", "ANSI_1251", "\xC0\xC1", "\xC3\x80\xC3\x81"},  // "ÀÁ": later versions are UTF-8 or windows-1252
      {"AC1015", "ANSI_1251", "\xC3\xA9", "\xD0\x93\xC2\xA9"},  // a code page text is not taken as UTF-8
      {"AC1032", "ANSI_1251", "\xC3\xA9", "\xC3\xA9"},
      {"AC1015", "ANSI_9999", "\xE9", "\xC3\xA9"},              // unknown code page: windows-1252
      {"AC1015", "ANSI_932", "\x82\xA0", "\xE3\x81\x82"},       // "あ"
  };
  for (const auto& c : cases)
    EXPECT_EQ(last_text(must_read(header_then_text(c.version, c.code_page, c.bytes))), c.want)
        << c.version << " " << c.code_page;

  // Texts before $DWGCODEPAGE are read as UTF-8 or windows-1252; "$ACADVER" is matched as written.
  Body before;
  before.code2(1).z("\xC0").code2(9).z("$acadver").code2(1).z("AC1021").code2(9).z("$DWGCODEPAGE");
  before.code2(3).z("ANSI_1251").code2(1).z("\xC0");
  auto tags = must_read(before);
  EXPECT_EQ(tags.front().value.to_text(), "\xC3\x80");
  EXPECT_EQ(last_text(tags), "\xD0\x90");

  BinaryTextState state;
  EXPECT_EQ(decode_binary_text(state, 9, " $DWGCODEPAGE\t"), " $DWGCODEPAGE\t");
  EXPECT_EQ(state.expect, BinaryTextState::Expect::DwgCodePage);
  decode_binary_text(state, 8, "ANSI_1251");  // any other text in between ends the expectation
  EXPECT_EQ(state.code_page, std::nullopt);
}

TEST(ReadBinary, MixedMultiByteTextsReadTwice) {
  // "\xC3\xA9" is valid UTF-8 ("é") but also two half-width katakana in Shift_JIS; "\x82\xA0" is not UTF-8.
  Body b = header_then_text("AC1015", "ANSI_932", "\xC3\xA9");
  b.code2(1).z("\x82\xA0");
  auto tags = must_read(b);
  ASSERT_GE(tags.size(), 2u);
  EXPECT_EQ(tags[tags.size() - 2].value.to_text(), "\xEF\xBE\x83\xEF\xBD\xA9");  // "ﾃｩ"
  EXPECT_EQ(tags.back().value.to_text(), "\xE3\x81\x82");

  // With only UTF-8 texts the first pass stands.
  EXPECT_EQ(last_text(must_read(header_then_text("AC1015", "ANSI_932", "\xC3\xA9"))), "\xC3\xA9");
  BinaryTextState state;
  ASSERT_TRUE(parse_binary(b.b, kDefaultTagLimit, state));
  EXPECT_TRUE(state.saw_utf8 && state.saw_other);
}

TEST(ReadBinary, AbsurdCodes) {
  struct Case {
    std::string body;
    DxfTags want;
  };
  const Case cases[] = {
      {Body().code2(32767).z("x").b, {DxfTag::text(32767, "x")}},
      {Body().code2(0).z("A").code2(-32768).z("x").b, {DxfTag::text(0, "A"), DxfTag::text(-32768, "x")}},
      // The layout is told from the first bytes only: 00 80 opens a one-byte body.
      {Body().code2(-32768).z("x").b, {DxfTag::text(0, "\xE2\x82\xAC" "x")}},
      {Body().code1(0).z("A").code1(-32768).z("x").b, {DxfTag::text(0, "A"), DxfTag::text(-32768, "x")}},
      {Body().code1(0).z("A").code1(254).z("x").b, {DxfTag::text(0, "A"), DxfTag::text(254, "x")}},
      {Body().code2(1071).le(std::int32_t{-1}).code2(1070).le(std::int16_t{-1}).b,
       {DxfTag::integer(1071, -1), DxfTag::integer(1070, -1)}},
      {std::string(4, '\0'), {}},  // code 0 with an empty text, then half a code
      {Body().code2(1004).le(std::uint8_t{255}).raw(std::string(254, 'x')).b, {}},
  };
  for (const auto& c : cases) {
    auto r = read_binary(c.body, kDefaultTagLimit);
    if (c.want.empty()) {
      ASSERT_FALSE(r) << testing::PrintToString(c.body);
      EXPECT_EQ(r.error(), DxfReadError::unexpected_eof());
    } else {
      ASSERT_TRUE(r) << testing::PrintToString(c.body) << r.error().message();
      EXPECT_EQ(*r, c.want);
    }
  }
}

// Random damage to a valid body: every result is tags or a reader error, never a crash or overread.
TEST(ReadBinary, DamagedBodies) {
  Body b;
  b.code2(0).z("SECTION").code2(2).z("HEADER").code2(9).z("$DWGCODEPAGE").code2(3).z("ANSI_932");
  b.code2(1).z("\xC3\xA9").code2(1).z("\x82\xA0").code2(10).real(1.0).code2(70).le(std::int16_t{1});
  b.code2(310).le(std::uint8_t{4}).raw("\x01\x02\x03\x04").code2(1071).le(std::int32_t{9}).code2(0).z("EOF");
  std::uint64_t seed = 0x9E3779B97F4A7C15ULL;
  auto next = [&] { return seed = seed * 6364136223846793005ULL + 1442695040888963407ULL, seed >> 33; };
  for (int round = 0; round < 3000; ++round) {
    std::string s = b.b;
    for (int k = 0, n = 1 + static_cast<int>(next() % 4); k < n; ++k) s[next() % s.size()] = static_cast<char>(next());
    if (round % 3 == 0) s.resize(next() % s.size());
    auto r = read_binary(s, 64);
    if (!r) {
      EXPECT_NE(r.error().kind, DxfReadError::Kind::BadGroupCode);
    }
  }
}
