// MULTILEADER records: the nested groups read into leaders and one content, the record written from
// a multileader, and a drawing's multileaders (style, text, block with an attribute) read back the same.
#include <gtest/gtest.h>

#include "dxf_fixture.hpp"
#include "dxf_round_trip.hpp"
#include "dxf_test_util.hpp"
#include "io/dxf_read.hpp"
#include "io/dxf_read_mleader.hpp"
#include "io/dxf_save.hpp"
#include "io/dxf_tags_read.hpp"
#include "io/dxf_write_mleader.hpp"

namespace {

io::dxf_read::DxfReadState state_with_names() {
  io::dxf_read::DxfReadState s;
  s.text_style_names = {{"11", "Notes"}};
  s.block_record_names = {{"14", "Tag"}};
  return s;
}

doc::MLeader mleader(const std::string& pairs) {
  auto s = state_with_names();
  return io::dxf_read::convert_mleader(io::test::tags_of("100|AcDbMLeader;" + pairs), doc::Handle(1), s);
}

const char* kLeaders =
    "300|CONTEXT_DATA{;302|LEADER{;10|5;20|5;30|0;304|LEADER_LINE{;10|0;20|0;30|0;305|};303|};"
    "302|LEADER{;10|9;20|9;304|LEADER_LINE{;10|1;20|2;305|};303|};301|}";

std::optional<std::int64_t> int_after(const quill_dxf::DxfTags& tags, std::int32_t marker_code, std::string_view marker,
                                      std::int32_t code) {
  bool seen = false;
  for (const auto& t : tags) {
    if (t.code == marker_code && t.value.to_text() == marker) seen = true;
    else if (seen && t.code == code) return t.value.as_int();
  }
  return std::nullopt;
}

}  // namespace

TEST(DxfMLeader, LeadersLandingAndDogleg) {
  doc::MLeader m = mleader(std::string("170|1;") + kLeaders);
  ASSERT_EQ(m.leaders.size(), 2u);
  EXPECT_EQ(m.leaders[0], (std::vector<geom::Vec3>{{0, 0, 0}}));
  // A later leader's line ends at its own last leader point.
  EXPECT_EQ(m.leaders[1], (std::vector<geom::Vec3>{{1, 2, 0}, {9, 9, 0}}));
  EXPECT_EQ(m.landing, (geom::Vec3{5, 5, 0}));
  EXPECT_EQ(m.arrow_size, 0.18);
  EXPECT_FALSE(m.spline);
  EXPECT_TRUE(mleader(std::string("170|0;") + kLeaders).leaders.empty());
  EXPECT_TRUE(mleader(std::string("170|2;") + kLeaders).spline);
  const std::string dogleg = "300|CONTEXT_DATA{;302|LEADER{;10|1;40|2.5;304|LEADER_LINE{;10|0;305|};303|};301|}";
  EXPECT_EQ(mleader(dogleg).dogleg, 2.5);
  EXPECT_EQ(mleader("291|0;" + dogleg).dogleg, 0.0);
  EXPECT_EQ(mleader("300|CONTEXT_DATA{;302|LEADER{;40|-1;304|LEADER_LINE{;10|0;305|};303|};301|}").dogleg, 0.0);
  EXPECT_EQ(mleader("42|0.5;300|CONTEXT_DATA{;140|0.7;301|}").arrow_size, 0.7);
  EXPECT_EQ(mleader("42|0.5").arrow_size, 0.5);
  // The 257th leader is read but not kept, and its lines do not count.
  std::string many = "300|CONTEXT_DATA{";
  for (int i = 0; i < 257; ++i) many += ";302|LEADER{;304|LEADER_LINE{;10|" + std::to_string(i) + ";305|};303|}";
  EXPECT_EQ(mleader(many + ";301|}").leaders.size(), 256u);
  // Landing without leaders: the content base point.
  EXPECT_EQ(mleader("300|CONTEXT_DATA{;10|3;20|4;12|7;301|}").landing, (geom::Vec3{3, 4, 0}));
}

TEST(DxfMLeader, Content) {
  // Without 296, content type 1 is a block; 296 = 0 is none, and with 290 = 1 text.
  EXPECT_TRUE(mleader("172|1;344|14").block);
  EXPECT_FALSE(mleader("172|1;344|14;300|CONTEXT_DATA{;296|0;301|}").block);
  auto text = mleader("172|1;344|14;300|CONTEXT_DATA{;290|1;296|0;301|}");
  EXPECT_FALSE(text.block);
  ASSERT_TRUE(text.text);
  EXPECT_EQ(text.text->height, 0.18);
  EXPECT_EQ(text.text->style, "Standard");
  // A block that no block record names is no content.
  EXPECT_FALSE(mleader("172|1;344|99").block);
  doc::MLeader b = mleader("172|1;344|14;10|2;20|0;30|0");
  ASSERT_TRUE(b.block);
  EXPECT_EQ(b.block->block, "Tag");
  EXPECT_EQ(b.block->scale, (geom::Vec3{2, 1, 1}));
  struct Case {
    std::string pairs;
    std::uint8_t attach;
  };
  for (const Case& c : {Case{"300|CONTEXT_DATA{;10|0;20|0;12|10;174|2;171|2;301|}", 5},
                        Case{"300|CONTEXT_DATA{;10|20;20|0;12|10;174|2;171|2;301|}", 5},
                        Case{"300|CONTEXT_DATA{;10|0;20|0;12|10;174|7;171|2;301|}", 2},
                        Case{"173|3;300|CONTEXT_DATA{;10|0;20|0;12|10;171|9;301|}", 9}}) {
    auto m = mleader("172|2;" + c.pairs);
    ASSERT_TRUE(m.text) << c.pairs;
    EXPECT_EQ(m.text->attach, c.attach) << c.pairs;
  }
  doc::MLeader t = mleader("172|2;343|11;300|CONTEXT_DATA{;41|0;45|0;43|-2;170|2;304|Note\\Pline;13|0;23|1;301|}");
  ASSERT_TRUE(t.text);
  EXPECT_EQ(t.text->style, "Notes");
  EXPECT_EQ(t.text->contents, "Note\\Pline");
  EXPECT_EQ(t.text->height, 0.18);
  EXPECT_EQ(t.text->line_spacing, 1.0);
  EXPECT_TRUE(t.text->line_spacing_exact);
  EXPECT_EQ(t.text->width, 0.0);
  EXPECT_NEAR(t.text->rotation, 1.5707963267948966, 1e-15);
  // Attribute pairs need a pending handle; "0" is none.
  auto s = state_with_names();
  io::dxf_read::convert_mleader(io::test::tags_of("100|AcDbMLeader;302|a;330|0;302|b;330|2A;302|c"), doc::Handle(7), s);
  ASSERT_EQ(s.mleader_refs.size(), 1u);
  EXPECT_EQ(s.mleader_refs[0].attribs, (std::vector<std::pair<std::string, std::string>>{{"2A", "c"}}));
}

TEST(DxfMLeader, Body) {
  doc::Drawing d = doc::Drawing::new_();
  doc::MLeader empty;
  empty.landing = {1, 2, 3};
  empty.dogleg = 0.5;
  auto none = io::dxf_write::mleader_body(d, empty, {});
  EXPECT_EQ(int_after(none, 300, "CONTEXT_DATA{", 290), 0);
  EXPECT_EQ(int_after(none, 300, "CONTEXT_DATA{", 296), 0);
  EXPECT_EQ(int_after(none, 301, "}", 170), 0);
  EXPECT_EQ(int_after(none, 301, "}", 172), 0);
  EXPECT_EQ(io::dxf_read::tag_f64(none, 10), 1.5);
  for (const auto& t : none) EXPECT_NE(t.value.to_text(), "LEADER{");

  doc::MLeader m;
  m.landing = {10, 0, 0};
  m.dogleg = 2;
  m.leaders = {{{20, 5, 0}}};
  doc::MText text;
  text.insert = {0, 0, 0};
  text.attach = 5;
  text.height = 0.3;
  text.line_spacing_exact = true;
  m.text = text;
  auto body = io::dxf_write::mleader_body(d, m, {});
  EXPECT_EQ(io::dxf_read::tag_f64(body, 10), 8.0);  // landing to the right of the text: dogleg to the left
  EXPECT_EQ(int_after(body, 300, "CONTEXT_DATA{", 174), 2);
  EXPECT_EQ(int_after(body, 300, "CONTEXT_DATA{", 176), 1);
  EXPECT_EQ(int_after(body, 304, "", 171), 2);
  EXPECT_EQ(int_after(body, 304, "", 170), 2);
  EXPECT_EQ(int_after(body, 301, "}", 173), 2);
  EXPECT_EQ(int_after(body, 301, "}", 95), 2);
  EXPECT_EQ(int_after(body, 301, "}", 175), 1);
  EXPECT_EQ(int_after(body, 302, "LEADER{", 11), -1);
  // The same multileader read back from its record.
  quill_dxf::DxfTags rec{quill_dxf::DxfTag::text(100, "AcDbMLeader")};
  rec.insert(rec.end(), body.begin(), body.end());
  auto s = state_with_names();
  doc::MLeader back = io::dxf_read::convert_mleader(rec, doc::Handle(1), s);
  EXPECT_EQ(back, m);
}

TEST(DxfMLeader, DrawingReadAndWrittenBack) {
  const io_test::Pairs tables = {
      {0, "TABLE"}, {2, "STYLE"}, {0, "STYLE"}, {5, "11"}, {100, "AcDbSymbolTableRecord"},
      {100, "AcDbTextStyleTableRecord"}, {2, "Notes"}, {70, "0"}, {40, "0"}, {41, "1"}, {3, "txt"}, {0, "ENDTAB"},
      {0, "TABLE"}, {2, "BLOCK_RECORD"}, {0, "BLOCK_RECORD"}, {5, "14"}, {100, "AcDbSymbolTableRecord"},
      {100, "AcDbBlockTableRecord"}, {2, "Tag"}, {0, "ENDTAB"}};
  const io_test::Pairs blocks = {
      {0, "BLOCK"}, {5, "15"}, {330, "14"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockBegin"}, {2, "Tag"},
      {70, "2"}, {10, "1"}, {20, "1"}, {30, "0"}, {3, "Tag"},
      {0, "CIRCLE"}, {5, "16"}, {330, "14"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbCircle"}, {10, "1"}, {20, "1"},
      {30, "0"}, {40, "1"},
      {0, "ATTDEF"}, {5, "17"}, {330, "14"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbText"}, {10, "1"}, {20, "1"},
      {30, "0"}, {40, "0.5"}, {1, ""}, {100, "AcDbAttributeDefinition"}, {3, "No?"}, {2, "NO"}, {70, "0"},
      {0, "ENDBLK"}, {5, "18"}, {330, "14"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockEnd"}};
  const io_test::Pairs entities = {
      {0, "MULTILEADER"}, {5, "640"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbMLeader"},
      {300, "CONTEXT_DATA{"}, {40, "1.0"}, {10, "-2239.1"}, {20, "607.2"}, {30, "0.0"}, {41, "4.0"}, {140, "4.0"},
      {145, "2.0"}, {174, "1"}, {175, "6"}, {176, "0"}, {177, "0"}, {290, "1"}, {304, "xx\\P\\pxt1;xx"},
      {11, "0.0"}, {21, "0.0"}, {31, "1.0"}, {340, "11"}, {12, "-2237.1"}, {22, "609.2"}, {32, "0.0"}, {13, "1.0"},
      {23, "0.0"}, {33, "0.0"}, {42, "0.0"}, {43, "9.3"}, {44, "0.0"}, {45, "1.0"}, {170, "1"}, {171, "1"},
      {296, "0"}, {302, "LEADER{"}, {290, "1"}, {291, "1"}, {10, "-2239.5"}, {20, "607.2"}, {30, "0.0"},
      {11, "1.0"}, {21, "0.0"}, {31, "0.0"}, {90, "0"}, {40, "0.36"}, {304, "LEADER_LINE{"}, {10, "-2577.7"},
      {20, "142.4"}, {30, "0.0"}, {91, "0"}, {305, "}"}, {303, "}"}, {301, "}"}, {340, "2AF"}, {90, "279552"},
      {170, "1"}, {291, "1"}, {41, "0.36"}, {42, "4.0"}, {172, "2"}, {343, "11"}, {173, "1"}, {95, "6"},
      {1001, "ACAD_MLEADERVER"}, {1070, "2"},
      {0, "MULTILEADER"}, {5, "641"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbMLeader"},
      {300, "CONTEXT_DATA{"}, {10, "0"}, {20, "0"}, {30, "0"}, {296, "1"}, {341, "14"}, {15, "4"}, {25, "4"},
      {35, "0"}, {16, "2"}, {26, "2"}, {36, "1"}, {46, "0.5"}, {302, "LEADER{"}, {10, "3"}, {20, "3"}, {30, "0"},
      {304, "LEADER_LINE{"}, {10, "0"}, {20, "0"}, {30, "0"}, {305, "}"}, {303, "}"}, {301, "}"}, {340, "2B0"},
      {170, "2"}, {172, "1"}, {344, "14"}, {330, "17"}, {177, "0"}, {44, "0"}, {302, "yes"}};
  const io_test::Pairs objects = {
      {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"}, {3, "ACAD_MLEADERSTYLE"}, {350, "2AE"},
      {0, "DICTIONARY"}, {5, "2AE"}, {330, "C"}, {100, "AcDbDictionary"}, {3, "Standard"}, {350, "2B0"},
      {3, "Callout"}, {350, "2AF"},
      {0, "MLEADERSTYLE"}, {5, "2B0"}, {330, "2AE"}, {100, "AcDbMLeaderStyle"}, {170, "2"}, {3, "Standard"},
      {0, "MLEADERSTYLE"}, {5, "2AF"}, {330, "2AE"}, {100, "AcDbMLeaderStyle"}, {170, "2"}, {3, "Callout"}};
  auto d = io::dxf_read::read_document(io_test::dxf_file(
      {{"TABLES", tables}, {"BLOCKS", blocks}, {"ENTITIES", entities}, {"OBJECTS", objects}}));
  ASSERT_TRUE(d.has_value());
  ASSERT_EQ(d->model.size(), 2u);
  auto it = d->model.begin();
  const auto& text = std::get<doc::MLeader>((*it)->kind);
  const auto& block = std::get<doc::MLeader>((*++it)->kind);
  EXPECT_EQ(text.style, "Callout");
  ASSERT_TRUE(text.text);
  EXPECT_EQ(text.text->contents, "xx\\P\\pxt1;xx");
  EXPECT_EQ(text.text->style, "Notes");
  EXPECT_EQ(text.text->height, 4.0);
  EXPECT_EQ(text.text->attach, 1);
  EXPECT_EQ(text.landing, (geom::Vec3{-2239.5, 607.2, 0}));
  EXPECT_EQ(text.dogleg, 0.36);
  EXPECT_EQ(text.arrow_size, 4.0);
  ASSERT_EQ(text.leaders.size(), 1u);
  EXPECT_EQ(block.style, "Standard");
  EXPECT_TRUE(block.spline);
  ASSERT_TRUE(block.block);
  EXPECT_EQ(block.block->block, "Tag");
  EXPECT_EQ(block.block->insert, (geom::Vec3{4, 4, 0}));
  EXPECT_EQ(block.block->scale, (geom::Vec3{2, 2, 1}));
  EXPECT_EQ(block.block->rotation, 0.5);
  ASSERT_EQ(block.block->attribs.size(), 1u);
  EXPECT_EQ(block.block->attribs[0].tag, "NO");
  EXPECT_EQ(block.block->attribs[0].text.value, "yes");

  for (const std::string& diff : io::test::model_round_trip_diffs(*d)) ADD_FAILURE() << diff;
  // Each multileader names its style object under the handle that object is written with.
  for (auto version : {quill_dxf::DwgVersion::AC1032, quill_dxf::DwgVersion::AC1018}) {
    auto back = io::dxf_read::read_document(io::dxf_bytes(*d, version, false));
    ASSERT_TRUE(back.has_value());
    std::vector<std::string> styles;
    for (const auto& e : back->model) styles.push_back(std::get<doc::MLeader>(e->kind).style);
    EXPECT_EQ(styles, (std::vector<std::string>{"Callout", "Standard"}));
  }
  EXPECT_EQ(io::save_notices(*d, quill_dxf::DwgVersion::AC1018),
            (std::vector<std::string>{
                "DXF AC1018: 2 MULTILEADER records are kept in the file, but programs of this version do not read them."}));
}

TEST(DxfMLeader, StyleNamedInsideABlockDefinition) {
  const io_test::Pairs blocks = {
      {0, "BLOCK"}, {5, "20"}, {8, "0"}, {2, "B"}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {3, "B"},
      {0, "MULTILEADER"}, {5, "21"}, {8, "0"}, {100, "AcDbMLeader"}, {300, "CONTEXT_DATA{"}, {10, "1"}, {20, "1"},
      {30, "0"}, {301, "}"}, {340, "2AF"},
      {0, "ENDBLK"}, {5, "22"}, {8, "0"}};
  const io_test::Pairs objects = {
      {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"}, {3, "ACAD_MLEADERSTYLE"}, {350, "2AE"},
      {0, "DICTIONARY"}, {5, "2AE"}, {330, "C"}, {100, "AcDbDictionary"}, {3, "Callout"}, {350, "2AF"},
      {0, "MLEADERSTYLE"}, {5, "2AF"}, {330, "2AE"}, {100, "AcDbMLeaderStyle"}, {3, "Callout"}};
  auto d = io::dxf_read::read_document(io_test::dxf_file({{"BLOCKS", blocks}, {"OBJECTS", objects}}));
  ASSERT_TRUE(d.has_value());
  auto style_in = [](const doc::Drawing& x) {
    auto b = x.block("B");
    return b && b->entities.size() == 1 ? std::get<doc::MLeader>((*b->entities.begin())->kind).style : std::string();
  };
  EXPECT_EQ(style_in(*d), "Callout");
  auto back = io::dxf_read::read_document(io::dxf_bytes(*d, quill_dxf::DwgVersion::AC1032, false));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(style_in(*back), "Callout");
}
