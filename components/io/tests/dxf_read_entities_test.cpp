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

// The heap-entity list converts records of the simple kinds ahead, many at once and a window at a
// time: it must give what the plain list gives, entity for entity, however the sequences, the
// handle-less records, the repeated handles and the region loops fall across the windows.
TEST(ReadEntities, HeapListMatchesPlainListAcrossWindows) {
  std::string pairs;
  for (int i = 0; i < 9000; ++i) {
    std::string h = std::to_string(0x100 + i);
    switch (i % 11) {
      case 0: pairs += "0|LINE;5|" + h + ";8|L" + std::to_string(i % 7) + ";10|1;20|2;11|" + std::to_string(i) + ";21|4;"; break;
      case 1: pairs += "0|CIRCLE;8|C;10|" + std::to_string(i) + ";40|2;"; break;  // no handle: a fresh one
      case 2: pairs += "0|ARC;5|1A;40|1;50|10;51|80;"; break;                      // the same handle again and again
      case 3: pairs += "0|POLYLINE;5|" + h + ";66|1;0|VERTEX;10|0;20|0;0|VERTEX;10|" + std::to_string(i) + ";20|1;0|SEQEND;"; break;
      case 4: pairs += "0|TEXT;5|" + h + ";1|t" + std::to_string(i) + ";40|0.5;67|1;330|1F;"; break;
      case 5: pairs += "0|INSERT;5|" + h + ";66|1;2|B;0|ATTRIB;2|T;1|v;0|SEQEND;"; break;
      case 6: pairs += "0|LWPOLYLINE;5|" + h + ";90|2;10|0;20|0;10|1;20|" + std::to_string(i) + ";"; break;
      case 7: pairs += "0|MTEXT;1|m;3|pre;10|1;20|1;50|30;"; break;
      case 8: pairs += "0|VERTEX;0|POINT;5|" + h + ";10|3;20|4;"; break;  // a stray vertex is skipped
      case 9: pairs += "0|ELLIPSE;5|" + h + ";11|2;21|0;40|0.5;42|6.283185307179586;"; break;
      default: pairs += "0|3DFACE;5|" + h + ";10|0;20|0;11|1;21|0;12|1;22|1;13|0;23|1;"; break;
    }
  }
  quill_dxf::DxfTags tags = io::test::tags_of(pairs.substr(0, pairs.size() - 1));
  auto recs = quill_dxf::records(tags);
  FakeHandles plain_handles, heap_handles;
  dxf_read::DxfReadState plain_state, heap_state;
  std::uint64_t plain_skipped = 0, heap_skipped = 0, cells = dxf_read::kTableCellBudget;
  auto plain = dxf_read::read_entities(recs, plain_handles, plain_state, plain_skipped, cells);
  auto heap = dxf_read::read_entity_ptrs(recs, heap_handles, heap_state, heap_skipped, cells);
  ASSERT_EQ(plain.size(), heap.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(plain[i].owner, heap[i].owner);
    EXPECT_EQ(plain[i].paper, heap[i].paper);
    ASSERT_NE(heap[i].entity, nullptr);
    EXPECT_EQ(plain[i].entity, *heap[i].entity);
  }
  EXPECT_EQ(plain_skipped, heap_skipped);
  EXPECT_EQ(plain_handles.seed_, heap_handles.seed_);
}
