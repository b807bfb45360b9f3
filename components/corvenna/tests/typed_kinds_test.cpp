// TEXT, INSERT, POLYLINE and DIMENSION written from their typed fields: records built in code carry
// every group they need, and changed fields of records read from a file reach the written file.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "corvenna/document/dwg_document.hpp"
#include "corvenna/io/dxf/dxf_reader.hpp"
#include "corvenna/io/dxf/dxf_writer.hpp"

using namespace corvenna;

namespace {

DwgDocument round_trip(const DwgDocument& d, CadVersion v) {
  auto out = dxf_writer::write_document(d, {v, false});
  EXPECT_TRUE(out) << (out ? "" : out.error().display());
  auto back = dxf_reader::read_document(out ? *out : std::string());
  EXPECT_TRUE(back) << (back ? "" : back.error().display());
  return back ? std::move(*back) : DwgDocument();
}

template <class Kind>
const Kind& only(const DwgDocument& d) {
  static const Kind none{};
  for (const auto& e : d.entities())
    if (const auto* k = std::get_if<Kind>(&e->kind)) return *k;
  ADD_FAILURE() << "kind missing";
  return none;
}

SubRecord vertex(Vec3 at) {
  SubRecord v;
  v.type_name = "VERTEX";
  v.tags = {DxfTag::real(10, at[0]), DxfTag::real(20, at[1]), DxfTag::real(30, at[2]), DxfTag::integer(70, 32)};
  return v;
}

}  // namespace

TEST(TypedKinds, BuiltInCodeWriteEveryGroupTheyNeed) {
  DwgDocument d;
  DwgEntity text;
  text.kind = TextEntity{{1, 2, 0}, 2.5, "Room 4", {}};
  d.add_entity(text);

  DwgEntity insert;
  InsertEntity ins;
  ins.block_name = "DOOR";
  ins.insertion = {5, 6, 0};
  ins.scale = {2, 2, 1};
  ins.rotation = 90;
  insert.kind = ins;
  d.add_entity(insert);

  DwgEntity poly;
  PolylineEntity p;
  p.kind = PolylineKind::Polyline3d;
  p.flags = 8;
  p.vertices = {vertex({0, 0, 0}), vertex({1, 1, 1})};
  poly.kind = p;
  d.add_entity(poly);

  DwgEntity dim;
  DimensionEntity dm;
  dm.dim_kind = 1;
  dm.block_name = "*D1";
  dm.definition_point = {0, 5, 0};
  dm.text_middle = {5, 6, 0};
  dm.point13 = {0, 0, 0};
  dm.point14 = {10, 0, 0};
  dm.rotation = 0.5;
  dm.measurement = 10;
  dim.kind = dm;
  d.add_entity(dim);

  for (CadVersion v : {CadVersion::AC1012, CadVersion::AC1032}) {
    SCOPED_TRACE(std::string(version_name(v)));
    auto back = round_trip(d, v);
    const auto& t = only<TextEntity>(back);
    EXPECT_EQ(t.insertion, (Vec3{1, 2, 0}));
    EXPECT_EQ(t.height, 2.5);
    EXPECT_EQ(t.text, "Room 4");
    const auto& i = only<InsertEntity>(back);
    EXPECT_EQ(i.block_name, "DOOR");
    EXPECT_EQ(i.insertion, (Vec3{5, 6, 0}));
    EXPECT_EQ(i.scale, (Vec3{2, 2, 1}));
    EXPECT_EQ(i.rotation, 90);
    const auto& pl = only<PolylineEntity>(back);
    EXPECT_EQ(pl.kind, PolylineKind::Polyline3d);
    ASSERT_EQ(pl.vertices.size(), 2u);
    EXPECT_EQ(pl.vertices[1].vertex->location, (Vec3{1, 1, 1}));
    const auto& di = only<DimensionEntity>(back);
    EXPECT_EQ(di.dim_kind, 1);
    EXPECT_EQ(di.block_name, "*D1");
    EXPECT_EQ(di.point14, (Vec3{10, 0, 0}));
    EXPECT_DOUBLE_EQ(di.rotation, 0.5);
    EXPECT_EQ(di.measurement, 10);
    EXPECT_EQ(di.style_name, "Standard");
  }
}

TEST(TypedKinds, ChangedFieldsReachTheFileAndOtherGroupsStay) {
  std::string file =
      "0\nSECTION\n2\nENTITIES\n"
      "0\nTEXT\n5\nA0\n8\nNotes\n10\n1.0\n20\n1.0\n30\n0.0\n40\n2.0\n1\nold\n7\nROMANS\n"
      "0\nINSERT\n5\nA1\n8\n0\n2\nDOOR\n10\n0.0\n20\n0.0\n30\n0.0\n"
      "0\nDIMENSION\n5\nA2\n8\n0\n2\n*D1\n10\n0.0\n20\n5.0\n30\n0.0\n11\n5.0\n21\n6.0\n31\n0.0\n70\n32\n"
      "13\n0.0\n23\n0.0\n33\n0.0\n14\n10.0\n24\n0.0\n34\n0.0\n50\n0.0\n"
      "0\nENDSEC\n0\nEOF\n";
  auto d = dxf_reader::read_document(file);
  ASSERT_TRUE(d) << d.error().display();
  auto& t = std::get<TextEntity>(d->entity_mut(0xA0)->kind);
  t.text = "new";
  t.insertion = {3, 4, 0};
  auto& i = std::get<InsertEntity>(d->entity_mut(0xA1)->kind);
  i.rotation = 45;  // no group 50 was there: it is added
  i.scale = {3, 3, 3};
  auto& dm = std::get<DimensionEntity>(d->entity_mut(0xA2)->kind);
  dm.dim_kind = 0;  // rotated to aligned
  dm.text_rotation = 1.5707963267948966;

  for (CadVersion v : {CadVersion::AC1012, CadVersion::AC1032}) {
    SCOPED_TRACE(std::string(version_name(v)));
    auto back = round_trip(*d, v);
    const auto& bt = std::get<TextEntity>(back.entity(0xA0)->kind);
    EXPECT_EQ(bt.text, "new");
    EXPECT_EQ(bt.insertion, (Vec3{3, 4, 0}));
    bool style_kept = std::ranges::any_of(bt.tags, [](const DxfTag& g) { return g.code == 7 && g.value.str() == "ROMANS"; });
    EXPECT_TRUE(style_kept);
    const auto& bi = std::get<InsertEntity>(back.entity(0xA1)->kind);
    EXPECT_EQ(bi.rotation, 45);
    EXPECT_EQ(bi.scale, (Vec3{3, 3, 3}));
    const auto& bd = std::get<DimensionEntity>(back.entity(0xA2)->kind);
    EXPECT_EQ(bd.dim_kind, 0);
    EXPECT_NEAR(bd.text_rotation, 1.5707963267948966, 1e-12);
    EXPECT_EQ(bd.point14, (Vec3{10, 0, 0}));
  }
}

TEST(TypedKinds, MembersBuiltInCodeGetSpareHandlesBelowTheSeed) {
  DwgDocument d;
  DwgEntity poly;
  PolylineEntity p;
  p.flags = 8;
  p.vertices = {vertex({0, 0, 0}), vertex({1, 1, 1})};
  poly.kind = p;
  Handle ph = d.add_entity(poly);
  auto out = dxf_writer::write_document(d);
  ASSERT_TRUE(out);
  auto back = dxf_reader::read_document(*out);
  ASSERT_TRUE(back) << back.error().display();
  const auto& bp = std::get<PolylineEntity>(back->entity(ph)->kind);
  ASSERT_EQ(bp.vertices.size(), 2u);
  ASSERT_TRUE(bp.seqend);
  std::set<Handle> handles = {ph, bp.vertices[0].common.handle, bp.vertices[1].common.handle,
                              bp.seqend->common.handle};
  EXPECT_EQ(handles.size(), 4u) << "every record has its own handle";
  EXPECT_FALSE(handles.contains(0));
  EXPECT_GT(back->header.handseed, *handles.rbegin());
  // Once numbered, a second write gives the same file.
  auto again = dxf_writer::write_document(*back);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *dxf_writer::write_document(*dxf_reader::read_document(*again)));
}
