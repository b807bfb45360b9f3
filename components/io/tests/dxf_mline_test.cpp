// MLINE records and multiline styles: read with their cuts and style, written back as element
// parameters and style objects, and read again unchanged.
#include <gtest/gtest.h>

#include "doc/entity/mline.hpp"
#include "dxf_fixture.hpp"
#include "dxf_round_trip.hpp"
#include "dxf_test_util.hpp"
#include "io/dxf_read_mline.hpp"
#include "io/dxf_tags_read.hpp"
#include "io/dxf_write_mline.hpp"

namespace {

doc::MLine mline(const std::string& pairs) { return io::dxf_read::convert_mline(io::test::tags_of(pairs)); }

doc::MLineStyle style(const std::string& pairs) {
  auto s = io::dxf_read::read_mline_style("MLINESTYLE", io::test::tags_of(pairs));
  EXPECT_TRUE(s.has_value()) << pairs;
  return s.value_or(doc::MLineStyle{});
}

// A record as a drafting program writes it: three vertices, the second element cut from 1 to 2 on the
// first segment, in the style FENCE.
const io_test::Pairs kEntities = {
    {0, "MLINE"}, {5, "B1"}, {8, "0"}, {100, "AcDbEntity"}, {100, "AcDbMline"}, {2, "FENCE"}, {340, "M2"},
    {40, "2"}, {70, "1"}, {71, "1"}, {72, "3"}, {73, "2"}, {10, "0"}, {20, "0"}, {30, "0"},
    {11, "0"}, {21, "0"}, {31, "0"}, {12, "1"}, {22, "0"}, {32, "0"}, {13, "0"}, {23, "1"}, {33, "0"},
    {74, "2"}, {41, "0.5"}, {41, "0"}, {75, "0"}, {74, "4"}, {41, "-0.5"}, {41, "0"}, {41, "1"}, {41, "2"}, {75, "0"},
    {11, "5"}, {21, "0"}, {31, "0"}, {12, "0"}, {22, "1"}, {32, "0"}, {13, "-0.7071067811865475"},
    {23, "0.7071067811865475"}, {33, "0"}, {74, "2"}, {41, "0.7"}, {41, "0"}, {75, "0"}, {74, "2"}, {41, "-0.7"},
    {41, "0"}, {75, "0"},
    {11, "5"}, {21, "5"}, {31, "0"}, {12, "0"}, {22, "1"}, {32, "0"}, {13, "-1"}, {23, "0"}, {33, "0"},
    {74, "2"}, {41, "0.5"}, {41, "0"}, {75, "0"}, {74, "2"}, {41, "-0.5"}, {41, "0"}, {75, "0"},
};
const io_test::Pairs kObjects = {
    {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"}, {3, "ACAD_MLINESTYLE"}, {350, "M1"},
    {0, "DICTIONARY"}, {5, "M1"}, {330, "C"}, {100, "AcDbDictionary"}, {3, "Standard"}, {350, "M3"}, {3, "FENCE"},
    {350, "M2"},
    {0, "MLINESTYLE"}, {5, "M3"}, {330, "M1"}, {100, "AcDbMlineStyle"}, {2, "Standard"}, {70, "0"}, {3, ""},
    {62, "256"}, {51, "90"}, {52, "90"}, {71, "2"}, {49, "0.5"}, {62, "256"}, {6, "BYLAYER"}, {49, "-0.5"},
    {62, "256"}, {6, "BYLAYER"},
    {0, "MLINESTYLE"}, {5, "M2"}, {330, "M1"}, {100, "AcDbMlineStyle"}, {2, "FENCE"}, {70, "1089"}, {3, "posts"},
    {62, "3"}, {51, "45"}, {52, "90"}, {71, "2"}, {49, "0.5"}, {62, "1"}, {6, "DASHED"}, {49, "-0.5"}, {62, "0"},
    {6, "bylayer"},
};

}  // namespace

TEST(DxfMLine, RecordGroups) {
  EXPECT_EQ(mline("40|0").scale, 0.0);
  EXPECT_EQ(mline("70|3").justification, doc::MLineJustification::Top);
  // One vertex without direction or miter: direction (1, 0), miter (0, 1).
  doc::MLine one = mline("11|0;21|0;74|2;41|0.5;41|0");
  ASSERT_EQ(one.def.elements.size(), 1u);
  EXPECT_EQ(one.def.elements[0].offset, 0.5);
  EXPECT_EQ(mline("40|-2;11|0;12|1;13|0;23|1;74|1;41|1").def.elements[0].offset, -0.5);
  EXPECT_EQ(mline("").style, "STANDARD");
  struct Case {
    const char* params;
    std::vector<doc::MLineCut> cuts;
  };
  for (const Case& c : {Case{"41|0.5;41|0.2;41|1.0;41|2.0;41|3.0", {{0, 0, 0.2}, {0, 1.2, 2.2}, {0, 3.2, 1e12}}},
                        Case{"41|0.5;41|0", {}}, Case{"41|0.5;41|0;41|2;41|1", {}}})
    EXPECT_EQ(mline(std::string("11|0;74|5;") + c.params).vertices[0].cuts, c.cuts) << c.params;
  std::string many = "11|0";
  for (int i = 0; i < 17; ++i) many += ";74|1;41|" + std::to_string(i);
  EXPECT_EQ(mline(many).def.elements.size(), 16u);
  doc::MLine flags = mline("71|14;11|1;21|2");
  EXPECT_TRUE(flags.closed && flags.no_start_caps && flags.no_end_caps);
  EXPECT_EQ(flags.vertices[0].p, (geom::Vec3{1, 2, 0}));
}

TEST(DxfMLine, StyleObjects) {
  doc::MLineStyle s = style("100|AcDbMlineStyle;2|S;62|5;70|1089;51|45;49|0.5;62|0;6|bylayer;49|-0.5;6|;49|0");
  EXPECT_EQ(s.fill, doc::Color::from_index(5));
  EXPECT_TRUE(s.start_caps.outer_arc && s.end_caps.outer_arc && !s.start_caps.line);
  EXPECT_NEAR(s.start_caps.angle, 0.7853981633974483, 1e-15);
  ASSERT_EQ(s.elements.size(), 3u);
  EXPECT_EQ(s.elements[0].color, doc::Color::by_block());
  EXPECT_EQ(s.elements[0].linetype, "ByLayer");
  EXPECT_EQ(s.elements[1].linetype, "ByLayer");  // an empty name
  EXPECT_FALSE(style("2|S;62|5;70|0").fill);       // a fill colour without bit 1
  EXPECT_EQ(style("2|S").elements.size(), 1u);     // no 49 tag: one element still
  std::string twenty = "2|S";
  for (int i = 0; i < 20; ++i) twenty += ";49|" + std::to_string(i);
  EXPECT_EQ(style(twenty).elements.size(), 16u);
  EXPECT_FALSE(io::dxf_read::read_mline_style("MLINESTYLE", io::test::tags_of("2| ")));
  EXPECT_FALSE(io::dxf_read::read_mline_style("LAYER", io::test::tags_of("2|S")));

  doc::MLineStyle w = doc::MLineStyle::standard();
  w.name = " Fence ";
  w.fill = doc::Color::from_rgb({255, 0, 0});
  w.start_caps.outer_arc = w.end_caps.outer_arc = true;
  w.elements[0].linetype = "bylayer ";
  w.elements[1].linetype = "";
  std::vector<doc::MLineStyle> styles{w};
  auto tags = io::dxf_write::write_mline_style_objects(styles, {"10", {"11"}}, "C");
  auto records = quill_dxf::records(tags);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(io::dxf_read::tag_text(records[0].tags, 3), "Fence");
  EXPECT_EQ(io::dxf_read::tag_text(records[1].tags, 2), "Fence");
  EXPECT_EQ(io::dxf_read::tag_int(records[1].tags, 70), 1089);
  EXPECT_EQ(io::dxf_read::tag_int(records[1].tags, 62), 1);  // the palette's red
  std::vector<std::string> linetypes;
  for (const auto& t : records[1].tags)
    if (t.code == 6) linetypes.push_back(t.value.to_text());
  EXPECT_EQ(linetypes, (std::vector<std::string>{"bylayer ", "BYLAYER"}));
  EXPECT_EQ(io::dxf_write::mline_style_handle(styles, {"10", {"11"}}, "fence"), "11");
  EXPECT_EQ(io::dxf_write::mline_style_handle(styles, {"10", {"11"}}, "other"), "0");
}

TEST(DxfMLine, Body) {
  doc::MLine empty;
  empty.def = doc::MLineStyle::standard();
  auto none = io::dxf_write::mline_body(empty, "0");
  EXPECT_EQ(io::dxf_read::tag_int(none, 71), 0);
  EXPECT_EQ(io::dxf_read::tag_int(none, 72), 0);
  EXPECT_FALSE(io::dxf_read::first_tag(none, 11));

  doc::MLine m = doc::mline::new_(doc::MLineStyle::standard(), {{0, 0}, {5, 0}}, false, doc::MLineJustification::Zero, 1.0);
  m.vertices[0].cuts = {{1, 1, 2}, {0, std::nan(""), 3}};
  std::vector<double> params;
  for (const auto& t : io::dxf_write::mline_body(m, "S"))
    if (t.code == 41) params.push_back(t.value.as_f64());
  // Element 0 whole (its NaN cut ignored), element 1 cut from 1 to 2; the last vertex's zeros.
  EXPECT_EQ(params, (std::vector<double>{0.5, 0, -0.5, 0, 1, 2, 0.5, 0, -0.5, 0}));
}

TEST(DxfMLine, ReadWithStylesAndWrittenBack) {
  auto d = io::dxf_read::read_document(io_test::dxf_file({{"ENTITIES", kEntities}, {"OBJECTS", kObjects}}));
  ASSERT_TRUE(d.has_value());
  ASSERT_EQ(d->model.size(), 1u);
  const auto& m = std::get<doc::MLine>((*d->model.begin())->kind);
  EXPECT_EQ(m.style, "FENCE");
  EXPECT_EQ(m.def.description, "posts");  // the style copy comes from the file's style
  EXPECT_EQ(m.def.fill, doc::Color::from_index(3));
  EXPECT_EQ(m.def.elements[1].linetype, "ByLayer");
  EXPECT_EQ(m.scale, 2.0);
  EXPECT_EQ(m.justification, doc::MLineJustification::Zero);
  ASSERT_EQ(m.vertices.size(), 3u);
  EXPECT_EQ(m.vertices[0].cuts, (std::vector<doc::MLineCut>{{1, 1, 2}}));
  // "Standard" replaced the built-in STANDARD, name included.
  ASSERT_EQ(d->mline_styles.size(), 2u);
  EXPECT_EQ(d->mline_styles[0].name, "Standard");
  EXPECT_EQ(d->mline_styles[1].name, "FENCE");

  for (const std::string& diff : io::test::model_round_trip_diffs(*d)) ADD_FAILURE() << diff;
  auto back = io::dxf_read::read_document(io::dxf_bytes(*d, quill_dxf::DwgVersion::AC1032, false));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->mline_styles, d->mline_styles);
}
