// ACAD_TABLE records: the grid read within its limits, the program's TABLE list and TABLEX payload,
// the record written cell by cell, and a drawing's table read back the same.
#include <gtest/gtest.h>

#include "dxf_fixture.hpp"
#include "dxf_round_trip.hpp"
#include "dxf_test_util.hpp"
#include "io/dxf_read.hpp"
#include "io/dxf_read_table.hpp"
#include "io/dxf_save.hpp"
#include "io/dxf_tags_read.hpp"
#include "io/dxf_write_table.hpp"
#include "io/table_extras.hpp"
#include "quill_dxf/sections.hpp"

namespace {

doc::Table table(const std::string& pairs, std::uint64_t* budget = nullptr) {
  io::dxf_read::DxfReadState state;
  std::uint64_t cells = io::dxf_read::kTableCellBudget;
  return io::dxf_read::convert_table(io::test::tags_of("10|1;20|2;100|AcDbTable;" + pairs), doc::Handle(1),
                                     budget ? *budget : cells, state);
}

std::string cells(int n, const std::string& each = "") {
  std::string out;
  for (int i = 0; i < n; ++i) out += ";171|1;1|c" + std::to_string(i) + each;
  return out;
}

// The payload text laid over a one-row, two-column table.
doc::Table with_payload(const std::string& json) {
  doc::Table t;
  t.cells = {{{}, {}}};
  t.row_styles = {"Old"};
  if (auto x = io::payload::read_table_extras(json)) io::payload::apply(*x, t);
  return t;
}

}  // namespace

TEST(DxfTable, Grid) {
  doc::Table t = table("91|3;92|2" + cells(6));
  ASSERT_EQ(t.cells.size(), 3u);
  EXPECT_EQ(t.cells[2][1].text, "c5");
  EXPECT_EQ(t.row_heights, (std::vector<double>{0.27, 0.27, 0.27}));
  EXPECT_EQ(t.insert, (geom::Vec3{1, 2, 0}));
  doc::Table short_ = table("91|3;92|2" + cells(4));
  EXPECT_EQ(short_.cells[2][0].text, "");
  EXPECT_EQ(short_.cells[1][1].text, "c3");
  EXPECT_TRUE(table("91|200;92|100" + cells(50)).cells.empty());
  EXPECT_TRUE(table("91|-4;92|2" + cells(2)).cells.empty());
  doc::Table sized = table("91|3;92|2;141|0.5;141|-1;142|x" + cells(6));
  EXPECT_EQ(sized.row_heights, (std::vector<double>{0.5, 0.27, 0.27}));
  EXPECT_EQ(sized.col_widths, (std::vector<double>{2.5, 2.5}));
  // The budget: a table it no longer covers keeps only its insertion point.
  std::uint64_t budget = 5;
  doc::Table over = table("91|3;92|2" + cells(6), &budget);
  EXPECT_TRUE(over.cells.empty());
  EXPECT_EQ(over.insert, (geom::Vec3{1, 2, 0}));
  EXPECT_EQ(budget, 5u);
}

TEST(DxfTable, Cells) {
  doc::Table t = table("91|1;92|5;171|1;2|abc;3|def;1|ghi;171|1;140|0.25;301|x;140|7;304|y;1|;171|1;140|0;1|;"
                       "171|1;175|3;176|1;1|;171|1;175|1;176|1;1|");
  const auto& row = t.cells[0];
  EXPECT_EQ(row[0].text, "abcdefghi");
  EXPECT_EQ(row[1].text_height, 0.25);
  EXPECT_FALSE(row[2].text_height);
  EXPECT_EQ(row[3].merged, (std::pair<std::uint32_t, std::uint32_t>{1, 3}));
  EXPECT_FALSE(row[4].merged);
  // Without the program's list: a first cell over the whole first row is a title.
  doc::Table titled = table("91|2;92|2;171|1;175|2;176|1;1|T" + cells(3));
  EXPECT_TRUE(titled.title);
  EXPECT_EQ(titled.style, "Standard");
  doc::Table listed = table("91|1;92|1" + cells(1) + ";1001|VELLMORE;1000|TABLE;1070|1;1070|0;1040|0.25;1000|Report");
  EXPECT_TRUE(listed.title);
  EXPECT_FALSE(listed.header);
  EXPECT_EQ(listed.text_height, 0.25);
  EXPECT_EQ(listed.style, "Report");
}

TEST(DxfTable, ExtrasPayload) {
  doc::Table t;
  t.cells = {{{}, {}}, {{}, {}}};
  t.cells[1][0].formula = "";
  t.cells[0][1].style = "Data";
  t.cells[0][1].formula = "=A1+1";
  t.row_styles = {"Title", "Data"};
  t.breaks = doc::TableBreak{true, doc::TableBreakDirection::Down, true, false, 4.5, {1.5, 2}, 0.25, {{1, 2}}};
  t.data_link = doc::DataLink{"  parts.csv", 3};
  auto strings = io::payload::table_extras(t);
  ASSERT_GE(strings.size(), 2u);
  EXPECT_EQ(strings[0], "TABLEX");
  std::string text;
  for (std::size_t i = 1; i < strings.size(); ++i) {
    EXPECT_LE(strings[i].size(), 250u);
    text += strings[i];
  }
  EXPECT_TRUE(text.starts_with(R"({"v":1,"rows":["Title","Data"],"cells":[[0,1,"Data","=A1+1"],[1,0,"",""]])")) << text;
  doc::Table back;
  back.cells = {{{}, {}}, {{}, {}}};
  auto x = io::payload::read_table_extras(text);
  ASSERT_TRUE(x);
  io::payload::apply(*x, back);
  EXPECT_EQ(back, t);
  EXPECT_TRUE(io::payload::table_extras(doc::Table{}).empty());

  // Refused payloads leave the table as it was.
  for (const char* bad : {R"({"v":2})", R"({"v":1,"cells":[],"cells":[]})", R"({"v":1} x)",
                          R"({"v":1,"breaks":{"direction":"up"}})", R"({"v":1,"cells":[[0,0,"a"]]})",
                          R"({"v":1,"cells":[[-1,0,"a",null]]})", R"({"rows":[]})", R"({"v":1.5})"})
    EXPECT_EQ(with_payload(bad).row_styles, (std::vector<std::string>{"Old"})) << bad;
  doc::Table only_cells = with_payload(R"({"v":1,"rows":["a","b","c"],"cells":[[0,0,"X",null],[7,0,"Y",null],[0,5,"Z",null]]})");
  EXPECT_EQ(only_cells.row_styles, (std::vector<std::string>{"a"}));
  EXPECT_EQ(only_cells.cells[0][0].style, "X");
  EXPECT_FALSE(only_cells.cells[0][0].formula);
  std::string long_formula(1025, 'f');
  EXPECT_FALSE(with_payload(R"({"v":1,"cells":[[0,0,"",")" + long_formula + R"("]]})").cells[0][0].formula);
  EXPECT_TRUE(with_payload(R"({"v":1,"cells":[[0,0,"",")" + long_formula.substr(1) + R"("]]})").cells[0][0].formula);
  EXPECT_EQ(with_payload(R"({"v":1,"rows":[")" + std::string(300, 'n') + R"("]})").row_styles[0].size(), 255u);
  std::string heights;
  for (int i = 0; i < 1200; ++i) heights += (i ? "," : "") + std::to_string(i);
  EXPECT_EQ(with_payload(R"({"v":1,"breaks":{"heights":[)" + heights + "]}}").breaks->heights.size(), 1000u);
  EXPECT_FALSE(with_payload(R"({"v":1,"link":{"path":"   "}})").data_link);
  EXPECT_FALSE(with_payload(R"({"v":1,"link":{"path":")" + std::string(4097, 'p') + R"("}})").data_link);
}

TEST(DxfTable, WrittenCells) {
  doc::Drawing d = doc::Drawing::new_();
  auto block = std::make_shared<doc::Block>();
  block->name = "*T1";
  block->anonymous = true;
  d.blocks.emplace("*T1", block);
  doc::Table t;
  t.block = "*T1";
  t.row_heights = {1, 1, 1};
  t.col_widths = {2, 2, 2};
  t.cells = {{{}, {}, {}}};
  t.cells[0][0].merged = std::pair<std::uint32_t, std::uint32_t>{2, 3};
  t.cells[0][1].text = std::string(600, 'a');
  t.cells[0][2].text_height = -1.0;
  d.model.insert(doc::Entity{doc::Handle(0x300), {}, t});
  doc::Table orphan;
  orphan.row_heights = {1};
  d.model.insert(doc::Entity{doc::Handle(0x301), {}, orphan});
  auto tags = quill_dxf::read_tags(io::dxf_bytes(d, quill_dxf::DwgVersion::AC1032, false), quill_dxf::kDefaultTagLimit);
  ASSERT_TRUE(tags);
  std::vector<quill_dxf::DxfRecord> tables;
  for (const auto& s : quill_dxf::sections(*tags))
    if (s.name == "ENTITIES")
      for (const auto& r : quill_dxf::records(s.tags))
        if (r.kind == "ACAD_TABLE") tables.push_back(r);
  ASSERT_EQ(tables.size(), 1u);  // the table without a block is left out
  auto groups = io::dxf_read::tag_pieces_after(tables[0].tags, 171);
  ASSERT_EQ(groups.size(), 10u);  // the part before the first cell, then nine cells
  std::vector<std::int64_t> spans;
  for (std::size_t i = 1; i < groups.size(); ++i)
    for (std::int32_t code : {173, 175, 176}) spans.push_back(io::dxf_read::tag_int(groups[i], code).value_or(-1));
  EXPECT_EQ(spans, (std::vector<std::int64_t>{1, 3, 2, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1}));
  std::vector<std::size_t> pieces;
  for (const auto& t2 : groups[2])
    if (t2.code == 1 || t2.code == 2) pieces.push_back(t2.value.to_text().size());
  EXPECT_EQ(pieces, (std::vector<std::size_t>{250, 250, 100}));
  EXPECT_FALSE(io::dxf_read::first_tag(groups[3], 140));
  EXPECT_EQ(io::save_notices(d, quill_dxf::DwgVersion::AC1032),
            (std::vector<std::string>{"DXF AC1032: 1 table entities were left out: Vellmore does not write them yet."}));
}

TEST(DxfTable, DrawingReadAndWrittenBack) {
  const io_test::Pairs blocks = {
      {0, "BLOCK"}, {5, "20"}, {8, "0"}, {2, "*T1"}, {70, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {3, "*T1"},
      {0, "LINE"}, {5, "21"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "4"}, {21, "0"}, {31, "0"},
      {0, "ENDBLK"}, {5, "22"}, {8, "0"}};
  const io_test::Pairs entities = {
      {0, "ACAD_TABLE"}, {5, "30"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockReference"}, {2, "*T1"},
      {10, "5"}, {20, "6"}, {30, "0"}, {100, "AcDbTable"}, {280, "0"}, {342, "2B1"}, {343, "1F"}, {11, "1"},
      {21, "0"}, {31, "0"}, {90, "22"}, {91, "2"}, {92, "2"}, {93, "0"}, {94, "0"}, {95, "0"}, {96, "0"},
      {141, "0.5"}, {141, "0.75"}, {142, "3"}, {142, "1.25"},
      {171, "1"}, {172, "0"}, {173, "1"}, {174, "0"}, {175, "2"}, {176, "1"}, {91, "0"}, {178, "0"}, {145, "0"},
      {140, "0.3"}, {1, "Parts"},
      {171, "1"}, {172, "0"}, {173, "1"}, {174, "0"}, {175, "0"}, {176, "0"}, {91, "0"}, {178, "0"}, {145, "0"},
      {1, ""},
      {171, "1"}, {1, "Bolt"}, {171, "1"}, {1, "12"}};
  const io_test::Pairs objects = {
      {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"}, {3, "ACAD_TABLESTYLE"}, {350, "2B0"},
      {0, "DICTIONARY"}, {5, "2B0"}, {330, "C"}, {100, "AcDbDictionary"}, {3, "Standard"}, {350, "2B2"},
      {3, "Parts list"}, {350, "2B1"},
      {0, "TABLESTYLE"}, {5, "2B2"}, {330, "2B0"}, {100, "AcDbTableStyle"}, {3, "Standard"},
      {0, "TABLESTYLE"}, {5, "2B1"}, {330, "2B0"}, {100, "AcDbTableStyle"}, {3, "Parts list"}};
  auto d = io::dxf_read::read_document(io_test::dxf_file({{"BLOCKS", blocks}, {"ENTITIES", entities}, {"OBJECTS", objects}}));
  ASSERT_TRUE(d.has_value());
  ASSERT_EQ(d->model.size(), 1u);
  const auto& t = std::get<doc::Table>((*d->model.begin())->kind);
  EXPECT_EQ(t.style, "Parts list");
  EXPECT_EQ(t.block, "*T1");
  EXPECT_TRUE(t.title);
  EXPECT_EQ(t.text_height, 0.0);
  EXPECT_EQ(t.col_widths, (std::vector<double>{3, 1.25}));
  EXPECT_EQ(t.cells[1][0].text, "Bolt");
  EXPECT_EQ(t.cells[0][0].text_height, 0.3);
  EXPECT_TRUE(d->block("*T1"));

  for (const std::string& diff : io::test::model_round_trip_diffs(*d)) ADD_FAILURE() << diff;
  auto back = io::dxf_read::read_document(io::dxf_bytes(*d, quill_dxf::DwgVersion::AC1032, false));
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(back->block("*T1"));
}
