#include <gtest/gtest.h>

#include <algorithm>

#include <bit>
#include <cmath>
#include <limits>

#include "binary_body.hpp"
#include "quill_dxf/read.hpp"
#include "quill_dxf/write.hpp"
#include "tag_print.hpp"

using namespace quill_dxf;
using quill_dxf::test::Body;

namespace {

// The bytes written after the sentinel.
std::string body_of(const DxfTags& tags, const TextMode& mode = TextMode::utf8()) {
  std::string bytes = write_binary(tags, mode);
  EXPECT_TRUE(bytes.starts_with(kBinarySentinel));
  return bytes.substr(kBinarySentinel.size());
}

}  // namespace

TEST(WriteBinary, SectionsWithTwoByteCodes) {
  const DxfTags tags{DxfTag::text(0, "SECTION"), DxfTag::text(2, "ENTITIES"), DxfTag::text(0, "ENDSEC"),
                     DxfTag::text(0, "EOF")};
  EXPECT_EQ(body_of(tags), Body().code2(0).z("SECTION").code2(2).z("ENTITIES").code2(0).z("ENDSEC").code2(0).z("EOF").b);
  EXPECT_EQ(write_binary({}, TextMode::utf8()), kBinarySentinel);
}

// Every value is stored in the width of its code's kind, whatever kind the tag holds.
TEST(WriteBinary, ValuesConvertedToTheCodesWidth) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    DxfTag tag;
    std::string want;
  };
  const Case cases[] = {
      {DxfTag::text(40, " 2.5 "), Body().code2(40).real(2.5).b},
      {DxfTag::text(40, "x"), Body().code2(40).real(0.0).b},
      {DxfTag::integer(10, 3), Body().code2(10).real(3.0).b},
      {DxfTag::flag(11, true), Body().code2(11).real(1.0).b},
      {DxfTag::real(12, nan), Body().code2(12).real(0.0).b},
      {DxfTag::binary(13, "AB"), Body().code2(13).real(0.0).b},
      {DxfTag::integer(70, 70000), Body().code2(70).le(std::int16_t{32767}).b},
      {DxfTag::integer(70, -70000), Body().code2(70).le(std::int16_t{-32768}).b},
      {DxfTag::integer(70, 65535), Body().code2(70).raw("\xFF\xFF").b},
      {DxfTag::integer(70, 40000), Body().code2(70).le(std::uint16_t{40000}).b},
      {DxfTag::real(70, 12.9), Body().code2(70).le(std::int16_t{12}).b},
      {DxfTag::text(70, "-3"), Body().code2(70).le(std::int16_t{-3}).b},
      {DxfTag::integer(90, -1), Body().code2(90).raw("\xFF\xFF\xFF\xFF").b},
      {DxfTag::integer(90, 4294967295LL), Body().code2(90).raw("\xFF\xFF\xFF\xFF").b},
      {DxfTag::integer(90, 4294967296LL), Body().code2(90).le(std::int32_t{2147483647}).b},
      {DxfTag::integer(90, -5000000000LL), Body().code2(90).le(std::int32_t{-2147483647 - 1}).b},
      {DxfTag::integer(160, -2), Body().code2(160).le(std::int64_t{-2}).b},
      {DxfTag::integer(290, 5), Body().code2(290).raw(std::string(1, '\1')).b},
      {DxfTag::text(290, "0"), Body().code2(290).raw(std::string(1, '\0')).b},
      {DxfTag::binary(310, "ABC"), Body().code2(310).raw("\x02\xAB\xC0").b},
      {DxfTag::binary(310, "a-b"), Body().code2(310).raw("\x01\xAB").b},
      {DxfTag::binary(1004, ""), Body().code2(1004).raw(std::string(1, '\0')).b},
      {DxfTag::text(310, "0f"), Body().code2(310).raw("\x01\x0F").b},
      {DxfTag::text(100000, "x"), ""},
      {DxfTag::text(-32769, "x"), ""},
      {DxfTag::text(-1, "x"), Body().code2(-1).z("x").b},
      {DxfTag::text(1, std::string("a\0b", 3)), Body().code2(1).z("ab").b},
      {DxfTag::real(1, 1.5), Body().code2(1).z("1.5").b},
      {DxfTag::integer(1, -5), Body().code2(1).z("-5").b},
      {DxfTag::flag(1, true), Body().code2(1).z("1").b},
  };
  for (const auto& c : cases) EXPECT_EQ(body_of({c.tag}), c.want) << testing::PrintToString(c.tag);
}

TEST(WriteBinary, LongBinaryIsCutIntoPieces) {
  std::string hex;
  for (int i = 0; i < 150; ++i) hex += "A5";
  std::string want = Body().code2(310).raw("\x7F").raw(std::string(127, '\xA5')).code2(310).raw("\x17").b +
                     std::string(23, '\xA5');
  EXPECT_EQ(body_of({DxfTag::binary(310, hex)}), want);

  // Read back, the pieces are consecutive tags of the same code.
  auto tags = read_tags(write_binary({DxfTag::binary(310, hex)}, TextMode::utf8()), kDefaultTagLimit);
  ASSERT_TRUE(tags);
  EXPECT_EQ(*tags, (DxfTags{DxfTag::binary(310, hex.substr(0, 254)), DxfTag::binary(310, hex.substr(254))}));
}

TEST(WriteBinary, TextModes) {
  const DxfTags tags{DxfTag::text(1, "caf\xC3\xA9")};
  EXPECT_EQ(body_of(tags, TextMode::utf8()), Body().code2(1).z("caf\xC3\xA9").b);
  EXPECT_EQ(body_of(tags, TextMode::ascii()), Body().code2(1).z("caf\\U+00E9").b);
  EXPECT_EQ(body_of(tags, TextMode::code_page(CodePage::named("windows-1252"))), Body().code2(1).z("caf\xE9").b);
}

// Tags of every kind, written and read again, come back equal; reals keep every bit.
TEST(WriteBinary, RoundTrip) {
  const double kReals[] = {0.0,
                           -0.0,
                           0.1,
                           -1.0 / 3.0,
                           1e300,
                           -1e-300,
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::lowest()};
  DxfTags tags{DxfTag::text(0, "SECTION"), DxfTag::text(2, "ENTITIES")};
  for (double d : kReals) tags.push_back(DxfTag::real(10, d));
  for (std::int64_t v : {-32768, -1, 0, 32767}) tags.push_back(DxfTag::integer(70, v));
  for (std::int64_t v : {std::int64_t{INT32_MIN}, std::int64_t{INT32_MAX}}) tags.push_back(DxfTag::integer(1071, v));
  for (std::int64_t v : {INT64_MIN, INT64_MAX}) tags.push_back(DxfTag::integer(160, v));
  tags.push_back(DxfTag::flag(290, true));
  tags.push_back(DxfTag::flag(299, false));
  tags.push_back(DxfTag::binary(310, "00FF7F80"));
  tags.push_back(DxfTag::binary(1004, ""));
  tags.push_back(DxfTag::binary(310, std::string(254, 'E')));
  tags.push_back(DxfTag::text(1, "  spaces kept \xE2\x82\xAC "));
  tags.push_back(DxfTag::text(1000, ""));
  tags.push_back(DxfTag::text(-5, "negative code"));
  tags.push_back(DxfTag::text(1084, "escaped in one-byte files"));
  tags.push_back(DxfTag::text(0, "EOF"));

  auto back = read_tags(write_binary(tags, TextMode::utf8()), kDefaultTagLimit);
  ASSERT_TRUE(back) << back.error().message();
  ASSERT_EQ(*back, tags);
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (const auto* r = std::get_if<DxfValue::Real>(&tags[i].value.v)) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(std::get<DxfValue::Real>((*back)[i].value.v).value),
                std::bit_cast<std::uint64_t>(r->value))
          << i;
    }
  }
}

// Long tag lists are written in stretches at once: the bytes must be what writing the list in short
// runs one after the other gives, with the one sentinel in front.
TEST(WriteBinary, LongListsAsInShortRuns) {
  DxfTags tags;
  for (int i = 0; tags.size() < 400'000; ++i) {
    tags.push_back(DxfTag::text(0, "LINE"));
    tags.push_back(DxfTag::real(10, i * 0.25));
    tags.push_back(DxfTag::integer(70, i % 40000));
    tags.push_back(DxfTag::integer(90, i));
    tags.push_back(DxfTag::text(1, i % 7 ? "plain" : "Gr\xC3\xBC\xC3\x9F\x65"));
    if (i % 1000 == 0) tags.push_back(DxfTag::binary(310, std::string(600, 'A')));
  }
  const TextMode mode = TextMode::utf8();
  std::string runs(kBinarySentinel);
  for (std::size_t at = 0; at < tags.size(); at += 10'000) {
    DxfTags run(tags.begin() + static_cast<std::ptrdiff_t>(at),
                tags.begin() + static_cast<std::ptrdiff_t>(std::min(tags.size(), at + 10'000)));
    runs += write_binary(run, mode).substr(kBinarySentinel.size());
  }
  EXPECT_EQ(write_binary(tags, mode), runs);
}
