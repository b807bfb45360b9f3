// DIMENSION records, their extended-data lists and the caret escapes of record texts.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "dxf_test_util.hpp"
#include "io/dxf_read_dimension.hpp"
#include "io/dxf_read_entities.hpp"

using namespace io;

namespace {

constexpr double kPi = std::numbers::pi;

doc::Dimension dim(const std::string& pairs) {
  quill_dxf::DxfTags tags = io::test::tags_of(pairs);
  doc::Common props = dxf_read::read_entity_props(tags);
  doc::Dimension d = dxf_read::convert_dimension(tags, props);
  dxf_read::finish_dimension(tags, d, dxf_read::DxfReadState{});
  return d;
}

}  // namespace

TEST(DxfDimension, Carets) {
  struct Case {
    const char* in;
    bool line_feeds;
    const char* out;
  };
  for (const Case& c : {Case{"^^I", false, "^\t"}, Case{"^i", false, "^i"}, Case{"end^", false, "end^"},
                        Case{"a^Jb", true, "a\nb"}, Case{"a^Jb", false, "a^Jb"}, Case{"^ ^ ", false, "^^"},
                        Case{"plain", false, "plain"}})
    EXPECT_EQ(dxf_read::decode_carets(c.in, c.line_feeds), c.out) << c.in;
  auto upper = [](std::string_view s) { return std::string("<") + std::string(s) + ">"; };
  quill_dxf::DxfTags text = io::test::tags_of("1|a;101|Embedded Object;1|b");
  dxf_read::map_text_values("text", text, upper);
  EXPECT_EQ(text[0].value.to_text(), "<a>");
  EXPECT_EQ(text[2].value.to_text(), "b");
  for (auto [type, changed] : {std::pair{"ATTRIB", false}, std::pair{"ATTDEF", true}}) {
    quill_dxf::DxfTags t = io::test::tags_of("3|p");
    dxf_read::map_text_values(type, t, upper);
    EXPECT_EQ(t[0].value.to_text() == "<p>", changed) << type;
  }
}

TEST(DxfDimension, KindsAndGroups) {
  using T = doc::DimKind::Type;
  doc::Dimension lin = dim("50|30");
  EXPECT_EQ(lin.kind.type, T::Linear);
  EXPECT_NEAR(lin.kind.rotation, kPi / 6, 1e-15);
  struct Case {
    const char* flags;
    T type;
  };
  for (Case c : {Case{"70|70", T::Ordinate}, Case{"70|7", T::Aligned}, Case{"70|12", T::Aligned},
                 Case{"70|8", T::ArcLength}, Case{"70|33", T::Aligned}, Case{"70|2", T::Angular},
                 Case{"70|3", T::Diameter}, Case{"70|4", T::Radius}, Case{"70|5", T::Angular3P}})
    EXPECT_EQ(dim(c.flags).kind.type, c.type) << c.flags;
  EXPECT_TRUE(dim("70|70").kind.x_type);
  EXPECT_FALSE(dim("70|6").kind.x_type);
  EXPECT_TRUE(dim("70|128").user_text_pos);
  doc::Dimension d = dim("1|a^ b^Ic^Jd;2|;11|1;21|2;31|0;10|5;210|0;220|0;230|-1;42|12.5");
  EXPECT_EQ(d.text, "a^b\tc^Jd");
  EXPECT_EQ(d.style, "Standard");
  EXPECT_FALSE(d.block);
  EXPECT_EQ(d.measurement, 12.5);
  EXPECT_EQ(d.text_mid, (geom::Vec3{-1, 2, 0}));  // mirrored into world coordinates
  EXPECT_EQ(d.defpt.x, 5.0);                      // taken as stored
  EXPECT_EQ(dim("3|").style, "");
}

TEST(DxfDimension, ObliqueAngles) {
  struct Case {
    const char* pairs;
    std::optional<double> oblique;
  };
  for (const Case& c : {Case{"52|30", kPi / 6}, Case{"52|180", std::nullopt}, Case{"52|0", std::nullopt},
                        Case{"52|-30", 11 * kPi / 6}, Case{"70|1;13|0;23|0;14|0;24|1;52|45", 3 * kPi / 4},
                        Case{"70|2;52|30", std::nullopt}}) {
    auto got = dim(c.pairs).marks.oblique;
    ASSERT_EQ(got.has_value(), c.oblique.has_value()) << c.pairs;
    if (got) {
      EXPECT_NEAR(*got, *c.oblique, 1e-12) << c.pairs;
    }
  }
}

TEST(DxfDimension, OwnExtendedDataLists) {
  doc::Dimension d = dim(
      "70|0;1001|VELLMORE;1000|ASSOC;1002|{;"
      "1002|{;1000|defpt;1005|1A;1070|0;1002|};"
      "1002|{;1000|p13;1005|1B;1070|5;1002|};"
      "1002|{;1000|p14;1005|1B;1005|1C;1070|5;1002|};"
      "1002|{;1000|P13;1005|1D;1070|1;1002|};"
      "1002|{;1000|p15;1005|1E;1070|6;1071|3;1002|};"
      "1002|};"
      "1000|ARCLEN;1002|{;1010|1;1020|2;1002|};"
      "1000|MARKS;1002|{;1000|BREAK;1010|0;1020|0;1030|0;1040|0;1000|BREAK;1010|1;1020|1;1030|0;1040|0.5;1070|1;"
      "1000|INSPECT;1070|1;1000|L;1000|100%;1000|JOGLINE;1010|3;1020|4;1030|0;1002|}");
  ASSERT_EQ(d.assoc.size(), 3u);
  EXPECT_EQ(d.assoc[0].point, "defpt");
  EXPECT_EQ(d.assoc[1].snap.type, doc::AssocSnap::Type::Intersection);
  EXPECT_EQ(d.assoc[1].snap.other, doc::Handle(0x1C));
  EXPECT_EQ(d.assoc[2].snap.index, 3u);
  EXPECT_EQ(d.kind.type, doc::DimKind::Type::ArcLength);
  EXPECT_EQ(d.p15, (geom::Vec3{1, 2, 0}));
  ASSERT_EQ(d.marks.breaks.size(), 1u);
  EXPECT_TRUE(d.marks.breaks[0].auto_);
  ASSERT_TRUE(d.marks.inspect);
  EXPECT_EQ(d.marks.inspect->rate, "100%");
  EXPECT_EQ(d.marks.jog_line, (geom::Vec3{3, 4, 0}));
}
