// Tag emission, the handle allocator and the value forms every record writer shares.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "io/dxf_write.hpp"

using io::dxf_write::TagWriter;
using quill_dxf::DxfTag;

TEST(DxfWriteTags, NonFiniteRealsAreWrittenAsZero) {
  TagWriter w;
  w.push_point3(10, {1.0, std::nan(""), 3.0});
  w.push_point2(11, std::numeric_limits<double>::infinity(), 2.0);
  quill_dxf::DxfTags want{DxfTag::real(10, 1.0), DxfTag::real(20, 0.0), DxfTag::real(30, 3.0),
                          DxfTag::real(11, 0.0), DxfTag::real(21, 2.0)};
  EXPECT_EQ(w.tags, want);
}

TEST(DxfWriteTags, BraceGroupIsWrittenEvenWhenEmpty) {
  TagWriter w;
  w.push_brace_group("ACAD_REACTORS", 330, {});
  w.push_brace_group("ACAD_XDICTIONARY", 360, {"1F"});
  quill_dxf::DxfTags want{DxfTag::text(102, "{ACAD_REACTORS"), DxfTag::text(102, "}"),
                          DxfTag::text(102, "{ACAD_XDICTIONARY"), DxfTag::text(360, "1F"), DxfTag::text(102, "}")};
  EXPECT_EQ(w.tags, want);
}

TEST(DxfWriteTags, AllocatorSkipsUsedHandles) {
  TagWriter w;
  w.next = 100;
  w.used = {100, 101};
  EXPECT_EQ(w.alloc_handle(), "66");
  EXPECT_EQ(w.next, 103u);
  EXPECT_EQ(w.alloc_handle(), "67");
}

TEST(DxfWriteTags, AllocatorWrapsAtTheLargestHandle) {
  TagWriter w;
  w.next = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(w.alloc_handle(), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(w.next, doc::Drawing::kWrapRegion);
}

TEST(DxfWriteTags, DegreesReadBackAsTheSameRadians) {
  constexpr double kDeg = std::numbers::pi / 180.0;
  for (double r : {0.0, 0.1, 0.5235987755982988, 1.0, std::numbers::pi / 3, 2.0, 3.0, 4.71238898038469, 6.2, 1e-7}) {
    double d = io::dxf_write::degrees(r);
    EXPECT_EQ(d * kDeg, r) << r;
    // A second save writes the same text as the first.
    EXPECT_EQ(io::dxf_write::degrees(d * kDeg), d) << r;
  }
  EXPECT_EQ(io::dxf_write::degrees(std::nan("")), 0.0);
}

TEST(DxfWriteTags, MultilineTextEscapes) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (Case c : {Case{"plain", "plain"}, Case{"a\tb", "a^Ib"}, Case{"a\nb", "a^Jb"}, Case{"x^y", "x^ y"},
                 Case{"bell\x07", "bell"}, Case{"c1\xC2\x85", "c1"}, Case{"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}})
    EXPECT_EQ(io::dxf_write::escape_mtext(c.in), c.out) << c.in;
}

TEST(DxfWriteTags, ColourLineweightAndTransparencyForms) {
  TagWriter w;
  io::dxf_write::push_color(w, doc::Color::from_rgb({255, 0, 0}), 62, 420);
  ASSERT_EQ(w.tags.size(), 2u);
  EXPECT_EQ(w.tags[0], DxfTag::integer(62, 1));
  EXPECT_EQ(w.tags[1], DxfTag::integer(420, 0xFF0000));
  EXPECT_EQ(io::dxf_write::lineweight_code(doc::Lineweight::by_block()), -2);
  EXPECT_EQ(io::dxf_write::lineweight_code(doc::Lineweight::hundredths(500)), 211);
  EXPECT_EQ(io::dxf_write::transparency_code(doc::Transparency::by_layer()), std::nullopt);
  EXPECT_EQ(io::dxf_write::transparency_code(doc::Transparency::by_block()), 16777216);
  EXPECT_EQ(io::dxf_write::transparency_code(doc::Transparency::from_percent(95)), 33554432 + 25);
  EXPECT_EQ(io::dxf_write::hex(0), "0");
  EXPECT_EQ(io::dxf_write::hex(31), "1F");
}
