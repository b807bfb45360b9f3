#include <gtest/gtest.h>

#include "doc/entity.hpp"

using namespace doc;

TEST(Handle, ParseHex) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> want;
  };
  const Case cases[] = {
      {" 1a2B ", 0x1A2B},
      {"000000000000000000" "1F", 0x1F},
      {"FFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFFULL},
      {"0", 0},
      {"10000000000000000", std::nullopt},  // seventeen significant digits
      {"+1F", std::nullopt},
      {"-1", std::nullopt},
      {"0x1F", std::nullopt},
      {"1G", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const auto& c : cases) {
    auto h = Handle::parse_hex(c.text);
    if (c.want) {
      ASSERT_TRUE(h) << c.text;
      EXPECT_EQ(h->value, *c.want) << c.text;
    } else {
      EXPECT_FALSE(h) << c.text;
    }
  }
}

TEST(Handle, TextForms) {
  EXPECT_EQ(Handle{0x1A2B}.to_hex(), "1A2B");
  EXPECT_EQ(Handle{0}.to_hex(), "0");
  EXPECT_EQ(Handle{255}.debug(), "Handle(255)");
}

TEST(Labels, LineweightAndTransparency) {
  EXPECT_EQ(Lineweight::hundredths(25).label(), "0.25 mm");
  EXPECT_EQ(Lineweight::hundredths(5).label(), "0.05 mm");
  EXPECT_EQ(Lineweight::hundredths(200).label(), "2.00 mm");
  EXPECT_EQ(Lineweight::hundredths(0).label(), "0.00 mm");
  EXPECT_EQ(Lineweight::hundredths(211).label(), "2.11 mm");
  EXPECT_EQ(Lineweight::default_().label(), "Default");
  EXPECT_EQ(Transparency::from_percent(0).label(), "0");
  EXPECT_EQ(Transparency::from_percent(50).label(), "50");
  EXPECT_EQ(Transparency::by_block().label(), "ByBlock");
}

TEST(Common, Defaults) {
  Common c;
  EXPECT_TRUE(c.visible);
  EXPECT_EQ(c.extrusion, (Vec3{0, 0, 1}));
  EXPECT_EQ(c.thickness, 0.0);
  EXPECT_TRUE(c.anno_scales.empty());
  EXPECT_EQ(c.layer, "0");
  EXPECT_EQ(c.linetype, "ByLayer");
  EXPECT_EQ(c.plot_style, "ByLayer");
}

TEST(Common, AnnoPaperOrientation) {
  struct Case {
    std::vector<RawTag> xdata;
    bool want;
  };
  const Case cases[] = {
      {{{1001, "acadannopo"}, {1070, " 1 "}}, true},
      {{{1001, "AcadAnnoPO"}, {1000, "x"}, {1001, "Other"}, {1070, "1"}}, false},
      {{{1001, "AcadAnnoPO"}, {1070, "abc"}}, false},
      {{{1001, "AcadAnnoPO"}, {1070, "0"}}, false},
      {{{1001, "AcadAnnoPO"}, {1070, "-"}}, false},
      {{{1001, "AcadAnnoPO"}, {1070, "+-5"}}, false},
      {{{1001, "AcadAnnoPO"}, {1070, "+7"}}, true},
      {{{1001, "AcadAnnoPO"}, {1070, "99999999999999999999"}}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    Common common;
    common.xdata = c.xdata;
    EXPECT_EQ(common.anno_paper_orientation(), c.want);
  }
}

TEST(AnnoScale, Ratio) {
  EXPECT_EQ((AnnoScale{"1:50", 1, 50}).ratio(), 50.0);
  EXPECT_EQ((AnnoScale{"bad", 0, 50}).ratio(), 1.0);
  EXPECT_EQ((AnnoScale{"bad", 1, -2}).ratio(), 1.0);
}

TEST(EntityKind, NamesFollowTheFixedOrder) {
  EXPECT_EQ(kEntityKindCount, 31u);
  EXPECT_STREQ(kind_name(EntityKind{XLine{}}), "xLine");
  EXPECT_STREQ(kind_name(EntityKind{Trace{}}), "trace");
  EXPECT_STREQ(kind_name(EntityKind{Attrib{}}), "attDef");
  EXPECT_EQ(kind_index("unknown"), 30u);
  EXPECT_EQ(kind_index("bogus"), std::nullopt);
  EXPECT_TRUE(is_ole2frame("ole2frame"));
  EXPECT_FALSE(is_ole2frame("OLE2FRAMEX"));
  EXPECT_EQ(Insert{}.scale, (Vec3{1, 1, 1}));
}
