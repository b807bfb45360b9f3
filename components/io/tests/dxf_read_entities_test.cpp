#include <gtest/gtest.h>

#include "dxf_test_util.hpp"
#include "io/dxf_read_entities.hpp"

using namespace io;
using io::test::FakeHandles;

namespace {

struct Reading {
  std::vector<dxf_read::ReadEntity> entities;
  std::uint64_t skipped = 0;
  FakeHandles handles;
  dxf_read::DxfReadState state;
};

void read(Reading& run, const std::string& pairs) {
  static quill_dxf::DxfTags keep;  // the records view these tags
  keep = io::test::tags_of(pairs);
  auto recs = quill_dxf::records(keep);
  std::uint64_t cells = dxf_read::kTableCellBudget;
  run.entities = dxf_read::read_entities(recs, run.handles, run.state, run.skipped, cells);
}

}  // namespace

TEST(ReadEntities, OwnerAndPaper) {
  Reading r;
  read(r, "0|LINE;67|2;102|{ACAD_REACTORS;330|AA;102|};330|1F;0|LINE;67|1;1001|APP;330|BB;0|LINE");
  ASSERT_EQ(r.entities.size(), 3u);
  EXPECT_EQ(r.entities[0].owner, "1F");
  EXPECT_FALSE(r.entities[0].paper);
  EXPECT_EQ(r.entities[1].owner, std::nullopt);  // a 330 in extended data is never the owner
  EXPECT_TRUE(r.entities[1].paper);
  EXPECT_EQ(r.entities[2].owner, std::nullopt);
}

TEST(ReadEntities, Handles) {
  Reading r;
  r.handles.seed_ = 0x10;
  read(r, "0|LINE;5|1A;0|CIRCLE;5|1A;0|ARC;0|POINT;5|FFFFFFFF00000001;0|POINT;5|zz");
  ASSERT_EQ(r.entities.size(), 5u);
  EXPECT_EQ(r.entities[0].handle, doc::Handle(0x1A));
  // The handle-less ARC takes the next free handle after the seed raised by 1A.
  EXPECT_EQ(r.entities[2].handle, doc::Handle(0x1B));
  EXPECT_EQ(r.entities[3].handle, doc::Handle(0xFFFFFFFF00000001ULL));  // reserved range: seed untouched
  EXPECT_EQ(r.entities[4].handle, doc::Handle(0x1C));                    // unreadable handle
  // The second record with 1A is renumbered after the walk.
  EXPECT_EQ(r.entities[1].handle, doc::Handle(0x1D));
  EXPECT_EQ(r.entities[1].entity.handle, r.entities[1].handle);
  EXPECT_EQ(r.handles.seed_, 0x1Eu);
}

TEST(ReadEntities, StraySequenceRecords) {
  Reading r;
  read(r, "0|VERTEX;0|ATTRIB;0|SEQEND;0|LINE");
  EXPECT_EQ(r.entities.size(), 1u);
  EXPECT_EQ(r.skipped, 2u);
  Reading empty;
  read(empty, "");
  EXPECT_TRUE(empty.entities.empty());
  EXPECT_EQ(empty.skipped, 0u);
  EXPECT_EQ(empty.handles.seed_, 0x100u);
}

TEST(ReadEntities, SequencesBecomeOneEntityEach) {
  Reading r;
  read(r, "0|INSERT;66|1;2|B;0|ATTRIB;2|T1;0|ATTRIB;2|T2;0|SEQEND;0|INSERT;66|0;0|ATTRIB;0|POLYLINE;0|VERTEX;0|SEQEND;"
          "0|LINE");
  ASSERT_EQ(r.entities.size(), 4u);
  const auto& first = std::get<doc::Insert>(r.entities[0].entity.kind);
  ASSERT_EQ(first.attribs.size(), 2u);
  EXPECT_EQ(first.attribs[1].tag, "T2");
  // ATTRIB records right after a reference belong to it, whatever its 66 says.
  EXPECT_EQ(std::get<doc::Insert>(r.entities[1].entity.kind).attribs.size(), 1u);
  EXPECT_EQ(std::get<doc::LwPolyline>(r.entities[2].entity.kind).vertices.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<doc::Line>(r.entities[3].entity.kind));
  EXPECT_EQ(r.skipped, 0u);
}

TEST(ReadEntities, PaperViewAndPlotStyle) {
  Reading r;
  r.state.current_block = "*PAPER_SPACE";
  r.state.plot_style_names["1F"] = "Thick";
  read(r,
       "0|VIEWPORT;330|22;1001|vellmore;1000|  PaperView ;0|LINE;100|AcDbEntity;390|1f;100|AcDbLine;"
       "0|LINE;100|AcDbEntity;380|1;0|LINE;100|AcDbEntity;380|1;390|77;0|LINE;100|AcDbEntity;100|AcDbLine;380|1");
  ASSERT_EQ(r.state.paper_views.size(), 1u);
  EXPECT_EQ(r.state.paper_views[0], (dxf_read::PaperViewRecord{"22", false, "*PAPER_SPACE"}));
  ASSERT_EQ(r.entities.size(), 4u);
  EXPECT_EQ(r.entities[0].entity.common.plot_style, "Thick");
  EXPECT_EQ(r.entities[1].entity.common.plot_style, "ByBlock");
  EXPECT_EQ(r.entities[2].entity.common.plot_style, "ByLayer");  // 390 not in the map wins over 380
  EXPECT_EQ(r.entities[3].entity.common.plot_style, "ByLayer");  // 380 outside the AcDbEntity part
}
