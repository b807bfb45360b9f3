#include <gtest/gtest.h>

#include <algorithm>

#include "quill_dxf/read.hpp"
#include "quill_dxf/write.hpp"
#include "tag_print.hpp"

using namespace quill_dxf;

TEST(WriteText, LinesAndValueForms) {
  const DxfTags tags{DxfTag::text(0, "SECTION"), DxfTag::text(2, "HEADER"), DxfTag::text(9, "$ACADVER"),
                     DxfTag::text(1, "AC1032"),  DxfTag::text(0, "ENDSEC"), DxfTag::text(0, "EOF")};
  EXPECT_EQ(write_text(tags, true),
            "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1032\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
  struct Case {
    DxfTag tag;
    const char* want;
  };
  const Case cases[] = {
      {DxfTag::real(40, 1), " 40\r\n1.0\r\n"},
      {DxfTag::integer(1071, -5), "1071\r\n-5\r\n"},
      {DxfTag::flag(290, true), "290\r\n1\r\n"},
      {DxfTag::text(1000, "a\nb"), "1000\r\na b\r\n"},
      {DxfTag::text(-1, "x"), " -1\r\nx\r\n"},
      {DxfTag::text(-100, "x"), "-100\r\nx\r\n"},
      {DxfTag::binary(310, "ABC"), "310\r\nABC0\r\n"},
      {DxfTag::binary(310, ""), "310\r\n\r\n"},
      {DxfTag::binary(1004, "0a-ff"), "1004\r\n0aff\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(write_text({c.tag}, true), c.want) << c.want;
  std::string digits(300, 'A');
  EXPECT_EQ(write_text({DxfTag::binary(310, digits)}, true),
            "310\r\n" + std::string(254, 'A') + "\r\n310\r\n" + std::string(46, 'A') + "\r\n");
}

TEST(WriteText, Encodings) {
  const DxfTags o{DxfTag::text(1, "\xC3\x98")};
  EXPECT_EQ(write_text(o, false), "  1\r\n\\U+00D8\r\n");
  EXPECT_EQ(write_text(o, true), "  1\r\n\xC3\x98\r\n");
  const DxfTags privet{DxfTag::text(1, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82")};
  EXPECT_EQ(write_text_in_code_page(privet, "ANSI_1251"), "  1\r\n\xCF\xF0\xE8\xE2\xE5\xF2\r\n");
  const DxfTags mojibake{DxfTag::text(1, "\xC3\x83\xC2\xA9")};  // "Ã©": C3 A9 in windows-1252
  EXPECT_EQ(write_text_in_code_page(mojibake, "ANSI_1252"), "  1\r\n\\U+00C3\\U+00A9\r\n");
  EXPECT_EQ(write_text_in_code_page(o, "UTF8"), "  1\r\n\\U+00D8\r\n");
  EXPECT_EQ(write_text_in_code_page(o, "NOPE"), "  1\r\n\\U+00D8\r\n");
}

TEST(WriteText, ReadsBack) {
  const DxfTags tags{DxfTag::text(0, "SECTION"), DxfTag::real(10, 0.1 + 0.2), DxfTag::real(20, -1e-300),
                     DxfTag::integer(90, -7),     DxfTag::flag(290, false),   DxfTag::binary(310, std::string(600, 'F')),
                     DxfTag::text(1, " \xE2\x82\xAC \\U+ x"), DxfTag::text(0, "EOF")};
  for (bool utf8 : {true, false}) {
    auto back = read_tags(write_text(tags, utf8), kDefaultTagLimit);
    ASSERT_TRUE(back);
    // Long binary data comes back as several tags of the same code.
    DxfTags want = tags;
    want[5] = DxfTag::binary(310, std::string(254, 'F'));
    want.insert(want.begin() + 6, {DxfTag::binary(310, std::string(254, 'F')), DxfTag::binary(310, std::string(92, 'F'))});
    EXPECT_EQ(*back, want) << utf8;
  }
}

// Long tag lists are written in stretches at once: the text must be what writing the list in short
// runs one after the other gives, in every text mode.
TEST(WriteText, LongListsAsInShortRuns) {
  DxfTags tags;
  for (int i = 0; tags.size() < 400'000; ++i) {
    tags.push_back(DxfTag::text(0, "LINE"));
    tags.push_back(DxfTag::real(10, i * 0.25));
    tags.push_back(DxfTag::integer(1071, i));
    tags.push_back(DxfTag::flag(290, i % 2 == 0));
    tags.push_back(DxfTag::text(1, i % 7 ? "plain" : "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x80\x94 caf\xC3\xA9"));
    if (i % 1000 == 0) tags.push_back(DxfTag::binary(310, std::string(600, 'A')));
  }
  for (bool utf8 : {true, false}) {
    std::string runs;
    for (std::size_t at = 0; at < tags.size(); at += 10'000) {
      DxfTags run(tags.begin() + static_cast<std::ptrdiff_t>(at),
                  tags.begin() + static_cast<std::ptrdiff_t>(std::min(tags.size(), at + 10'000)));
      runs += write_text(run, utf8);
    }
    EXPECT_EQ(write_text(tags, utf8), runs) << utf8;
  }
}
