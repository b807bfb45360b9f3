// The library's document: symbol tables, handles, notes and copy on write.
#include <gtest/gtest.h>

#include "corvenna/document/dwg_document.hpp"
#include "corvenna/io/dxf/dxf_reader.hpp"
#include "corvenna/io/dxf/dxf_writer.hpp"

using namespace corvenna;

namespace {

LayerRecord layer(std::string name, Handle h = 0) {
  LayerRecord r;
  r.name = std::move(name);
  r.handle = h;
  return r;
}

DwgEntity line(Handle h = 0) {
  DwgEntity e;
  e.common.handle = h;
  e.kind = LineEntity{{0, 0, 0}, {1, 1, 0}, 0, {0, 0, 1}};
  return e;
}

}  // namespace

TEST(SymbolTable, AddFindsByUpperCasedNameAndRefusesDuplicates) {
  SymbolTable<LayerRecord> t;
  EXPECT_FALSE(t.add(layer("Walls")));
  EXPECT_EQ(t.add(layer("WALLS")), "Entry 'WALLS' already exists in table");
  ASSERT_NE(t.get("walls"), nullptr);
  EXPECT_EQ(t.get("walls")->name, "Walls");
  // Full Unicode mapping: ß becomes SS.
  EXPECT_FALSE(t.add(layer("Straße")));
  EXPECT_TRUE(t.contains("STRASSE"));
  t.insert(layer("walls", 7));
  EXPECT_EQ(t.size(), 2u);
  EXPECT_EQ(t.get("Walls")->handle, 7u);
  EXPECT_TRUE(t.remove("straße"));
  EXPECT_EQ(t.size(), 1u);
}

TEST(SymbolTable, DisambiguatedKeysAndRenames) {
  SymbolTable<VPortRecord> t;
  VPortRecord a, b, c;
  a.name = b.name = c.name = "*Active";
  a.handle = 0x10;
  b.handle = 0x2A;
  c.handle = 0x2A;
  t.add_disambiguated(a);
  t.add_disambiguated(b);
  t.add_disambiguated(c);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t.entries()[1].first, std::string("*ACTIVE\0" "2A", 10));
  EXPECT_EQ(t.entries()[2].first, std::string("*ACTIVE\0" "42-1", 12));
  EXPECT_FALSE(t.keys_stale());
  t.get_mut("*active")->name = "Main";
  EXPECT_TRUE(t.keys_stale());
  auto renames = t.sync_keys();
  ASSERT_EQ(renames.size(), 1u);
  EXPECT_EQ(renames[0].old_key, "*ACTIVE");
  EXPECT_EQ(renames[0].name, "Main");
  EXPECT_TRUE(t.contains("main"));
  EXPECT_FALSE(t.keys_stale());
}

TEST(DwgDocument, NewDocumentDefaultsAndFirstHandle) {
  DwgDocument d;
  EXPECT_EQ(d.version, CadVersion::AC1032);
  EXPECT_FALSE(d.source_version);
  EXPECT_EQ(d.layers.handle, 2u);
  EXPECT_EQ(d.block_records.handle, 1u);
  EXPECT_EQ(d.layers.get("0")->handle, 16u);  // the first handle given out
  EXPECT_TRUE(d.line_types.contains("ByLayer") && d.line_types.contains("ByBlock") && d.line_types.contains("Continuous"));
  EXPECT_TRUE(d.block_records.contains("*Model_Space") && d.block_records.contains("*Paper_Space"));
  EXPECT_EQ(d.next_handle, d.header.handseed);
  ASSERT_NE(d.object(d.root_dictionary), nullptr);
  EXPECT_TRUE(d.object(d.root_dictionary)->is_dictionary());
  EXPECT_TRUE(d.notes.messages.empty());
}

TEST(DwgDocument, HandleSeedRules) {
  DwgDocument d;
  Handle seed = d.next_handle;
  EXPECT_EQ(d.take_handle(), seed);
  EXPECT_EQ(d.next_handle, seed + 1);
  EXPECT_EQ(d.header.handseed, seed + 1);
  // A seed above every handle stays; the counter follows the largest handle.
  d.header.handseed = 0x5000;
  d.add_entity(line(0x2A0));
  EXPECT_EQ(d.update_handle_seed(), 0x5000u);
  EXPECT_EQ(d.take_handle(), 0x5000u);
  // The largest handle saturates instead of wrapping.
  DwgDocument e;
  e.add_entity(line(0xFFFFFFFFFFFFFFFFull));
  EXPECT_EQ(e.update_handle_seed(), 0xFFFFFFFFFFFFFFFFull);
}

TEST(DwgDocument, MissingTableHandlesInTableOrder) {
  DwgDocument d;
  d.header.handseed = d.next_handle = 0x30;
  (void)d.block_records.add([] {
    BlockRecord b;
    b.name = "B";
    return b;
  }());
  (void)d.layers.add(layer("L1"));
  (void)d.layers.add(layer("L2"));
  ASSERT_TRUE(d.has_unassigned_table_handles());
  d.assign_missing_table_handles();
  EXPECT_FALSE(d.has_unassigned_table_handles());
  EXPECT_EQ(d.layers.get("L1")->handle, 0x30u);
  EXPECT_EQ(d.layers.get("L2")->handle, 0x31u);
  EXPECT_EQ(d.block_records.get("B")->handle, 0x32u);
}

TEST(DwgDocument, EntitiesJoinTheirBlockAndCopiesStayApart) {
  DwgDocument d;
  Handle h = d.add_entity(line());
  EXPECT_NE(h, 0u);
  const BlockRecord* ms = d.block_records.get("*Model_Space");
  ASSERT_EQ(ms->entity_handles.size(), 1u);
  EXPECT_EQ(d.entity(h)->common.owner_handle, ms->handle);
  EXPECT_EQ(d.entity(0), nullptr);
  // A clashing handle gets a new one rather than hiding the first entity.
  Handle again = d.add_entity(line(h));
  EXPECT_NE(again, h);
  DwgDocument copy = d;
  std::get<LineEntity>(copy.entity_mut(h)->kind).end = {5, 5, 0};
  EXPECT_EQ(std::get<LineEntity>(d.entity(h)->kind).end[0], 1.0);
  EXPECT_EQ(std::get<LineEntity>(copy.entity(h)->kind).end[0], 5.0);
  auto taken = copy.take_entity(h);
  ASSERT_TRUE(taken);
  EXPECT_EQ(copy.entity(h), nullptr);
  EXPECT_NE(copy.entity(again), nullptr);
  EXPECT_EQ(copy.block_records.get("*Model_Space")->entity_handles.size(), 1u);
}

TEST(ReaderNotes, BoundedAndCut) {
  ReaderNotes n;
  for (int i = 0; i < 1000; ++i) n.push_counted("note", 0);
  n.push_counted("one more", 0);
  n.push_counted("an error", 3);
  EXPECT_EQ(n.messages.size(), 1000u);
  EXPECT_EQ(n.dropped, 2u);
  EXPECT_EQ(n.dropped_errors, 1u);
  EXPECT_EQ(cut_message(std::string(2000, 'a')).size(), 2000u);
  std::string cut = cut_message(std::string(2001, 'a'));
  EXPECT_EQ(cut, std::string(2000, 'a') + "\xE2\x80\xA6 [message truncated]");
  // Characters, not bytes, are counted.
  std::string wide;
  for (int i = 0; i < 2000; ++i) wide += "\xE0\xB8\x81";
  EXPECT_EQ(cut_message(wide), wide);
}

TEST(DxfReader, SectionLoopErrorsAndRecovery) {
  struct Case {
    const char* text;
    bool strict_ok;
    const char* error;
  };
  const Case cases[] = {
      {"0\nEOF\n", true, ""},
      {"0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n0\nENDSEC\n", false, "drawing stream ended before the EOF marker"},
      {"0\nSECTION\n", false, "drawing stream ended before the section name"},
      {"0\nSECTION\n9\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nEOF\n", true, ""},
      {"0\nSECTION\n2\nentities\n0\nLINE\n0\nENDSEC\n0\nEOF\n", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto d = dxf_reader::read_document(c.text);
    ASSERT_EQ(d.has_value(), c.strict_ok);
    if (!c.strict_ok) {
      EXPECT_EQ(d.error(), CadError::parse(c.error));
      ReadOptions recover;
      recover.recover = true;
      auto r = dxf_reader::read_document(c.text, recover);
      ASSERT_TRUE(r);
      ASSERT_FALSE(r->notes.messages.empty());
      EXPECT_EQ(r->notes.messages.back().level, 3);
    } else {
      // Section names are matched exactly: "entities" is skipped.
      EXPECT_TRUE(d->entities().empty());
    }
  }
  auto thumb = dxf_reader::read_document("0\nSECTION\n2\nTHUMBNAILIMAGE\n90\n0\n0\nENDSEC\n0\nEOF\n");
  ASSERT_TRUE(thumb);
  EXPECT_EQ(thumb->notes.messages.front().message, "THUMBNAILIMAGE section skipped");
}

TEST(DxfReader, Acdsdata) {
  const char* text =
      "0\nSECTION\n2\nENTITIES\n0\n3DSOLID\n5\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbModelerGeometry\n290\n1\n"
      "0\nENDSEC\n0\nSECTION\n2\nACDSDATA\n0\nACDSRECORD\n2\nASM_Data\n320\n+1F\n310\n0A0B\n0\nENDSEC\n0\nEOF\n";
  auto d = dxf_reader::read_document(text);
  ASSERT_TRUE(d);
  const DwgEntity* e = d->entity(0x1F);
  ASSERT_NE(e, nullptr);
  const auto& acis = std::get<ModelerEntity>(e->kind).acis;
  EXPECT_TRUE(acis.binary);
  EXPECT_EQ(acis.data_kind, 2);
  EXPECT_EQ(acis.sab_bytes, std::string("\x0A\x0B"));
}

TEST(DxfWriter, VersionsAndEncodings) {
  DwgDocument d;
  d.add_entity(line());
  auto r12 = dxf_writer::write_document(d, {CadVersion::AC1009, true});
  ASSERT_FALSE(r12);
  EXPECT_EQ(r12.error().display(), "Unsupported CAD version: binary DXF R12 (AC1009); write R12 as ASCII DXF");
  auto bin = dxf_writer::write_document(d, {CadVersion::AC1015, true});
  ASSERT_TRUE(bin);
  EXPECT_TRUE(bin->starts_with(std::string("AutoCAD Binary DXF\r\n\x1a\0", 22)));
  EXPECT_TRUE(bin->ends_with(std::string("\0\0EOF\0", 6)));
  auto back = dxf_reader::read_document(*bin);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->version, CadVersion::AC1024);  // binary below AC1021 is written as AC1024
  EXPECT_EQ(back->block_records.get("*Model_Space")->entity_handles.size(), 1u);
  auto ascii = dxf_writer::write_document(d);
  ASSERT_TRUE(ascii);
  EXPECT_TRUE(ascii->ends_with("  0\r\nEOF\r\n"));
}

TEST(DxfReader, LayoutsGetBlockRecords) {
  // Two paper layouts with dangling block records and tab orders 2 and 1 take the unclaimed
  // "*Paper_Space" and "*Paper_Space0" in that order; a Model layout takes model space.
  std::string text =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n5\n1\n"
      "0\nBLOCK_RECORD\n5\n1F\n2\n*Model_Space\n"
      "0\nBLOCK_RECORD\n5\n20\n2\n*Paper_Space\n"
      "0\nBLOCK_RECORD\n5\n21\n2\n*Paper_Space0\n"
      "0\nBLOCK_RECORD\n5\n22\n2\n*Paper_Space-1\n0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n"
      "0\nLAYOUT\n5\n30\n100\nAcDbLayout\n1\nTwo\n71\n2\n330\nFFF0\n"
      "0\nLAYOUT\n5\n31\n100\nAcDbLayout\n1\nOne\n71\n1\n330\nFFF1\n"
      "0\nLAYOUT\n5\n32\n100\nAcDbLayout\n1\nMODEL\n71\n0\n330\nFFF2\n0\nENDSEC\n0\nEOF\n";
  auto d = dxf_reader::read_document(text);
  ASSERT_TRUE(d);
  auto block_of = [&](Handle layout) { return std::get<LayoutObject>(d->object(layout)->kind).block_record; };
  EXPECT_EQ(block_of(0x31), 0x20u);
  EXPECT_EQ(block_of(0x30), 0x21u);
  EXPECT_EQ(block_of(0x32), 0x1Fu);
  EXPECT_EQ(d->block_records.get("*Paper_Space")->layout_handle, 0x31u);
  // The kept groups say the same, so the written file links them too.
  auto out = dxf_writer::write_document(*d);
  ASSERT_TRUE(out);
  auto again = dxf_reader::read_document(*out);
  ASSERT_TRUE(again);
  EXPECT_EQ(std::get<LayoutObject>(again->object(0x30)->kind).block_record, 0x21u);
}

TEST(DxfReader, DimensionStyleTextStyleByName) {
  std::string text =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n5\n3\n0\nSTYLE\n5\n40\n2\nNotes\n70\n0\n0\nENDTAB\n"
      "0\nTABLE\n2\nDIMSTYLE\n5\nA\n0\nDIMSTYLE\n105\n41\n2\nNotes\n70\n0\n340\n999\n"
      "0\nDIMSTYLE\n105\n42\n2\nOther\n70\n0\n340\n998\n0\nENDTAB\n0\nENDSEC\n0\nEOF\n";
  auto d = dxf_reader::read_document(text);
  ASSERT_TRUE(d);
  auto ref = [&](const char* name) {
    for (const auto& t : d->dim_styles.get(name)->raw_record->tags)
      if (t.code == 340) return t.value.to_text();
    return std::string();
  };
  EXPECT_EQ(ref("Notes"), "40");
  EXPECT_EQ(ref("Other"), "998");  // no text style of that name: the reference stays
}

TEST(DxfWriter, BinaryAcisRefusedBelowAc1027) {
  DwgDocument d;
  DwgEntity solid;
  solid.kind = ModelerEntity{ModelerKind::Solid3d, {1, {}, "ACIS BinaryFile", true, 2}, {}};
  Handle h = d.add_entity(std::move(solid));
  auto old = dxf_writer::write_document(d, {CadVersion::AC1018, false});
  ASSERT_FALSE(old);
  EXPECT_EQ(old.error().display(),
            "Not implemented: binary ACIS data of 3DSOLID " + handle_text(h) + " written as AC1018 SAT text");
  EXPECT_TRUE(dxf_writer::write_document(d, {CadVersion::AC1032, false}));
}

TEST(DxfReader, LightweightPolylineVerticesFromTheirPairs) {
  const char* text =
      "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n5\n20\n100\nAcDbEntity\n8\nL\n100\nAcDbPolyline\n90\n3\n70\n129\n"
      "20\n9.0\n10\n1.0\n10\n2.0\n20\n3.0\n42\n0.5\n91\n7\n10\n4.0\n20\n5.0\n210\n0.0\n220\n0.0\n0\nENDSEC\n0\nEOF\n";
  auto d = dxf_reader::read_document(text);
  ASSERT_TRUE(d);
  const auto& p = std::get<LwPolylineEntity>(d->entity(0x20)->kind);
  ASSERT_EQ(p.vertices.size(), 2u);  // the declared count of 3 is not trusted
  EXPECT_EQ(p.vertices[0].x, 2.0);    // a second 10 replaces the waiting x
  EXPECT_EQ(p.vertices[0].bulge, 0.5);
  EXPECT_EQ(p.vertices[0].identifier, 7);
  EXPECT_EQ(p.flags, 129);
  EXPECT_EQ(p.extrusion[2], 0.0);  // x and y came, z did not
  EXPECT_EQ(d->entity(0x20)->common.layer, "L");
}

TEST(DxfReader, PolylineSequences) {
  struct Case {
    int flags;
    PolylineKind kind;
  };
  for (const Case& c : {Case{0, PolylineKind::Polyline2d}, Case{8, PolylineKind::Polyline3d},
                        Case{16, PolylineKind::PolygonMesh}, Case{64 | 16, PolylineKind::PolyfaceMesh}}) {
    std::string text = "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n8\nP\n66\n1\n70\n" + std::to_string(c.flags) +
                       "\n40\n0.5\n75\n7\n0\nVERTEX\n8\nP\n10\n1.0\n20\n2.0\n42\n0.25\n70\n192\n71\n1\n72\n-2\n"
                       "0\nVERTEX\n8\nP\n10\n3.0\n20\n4.0\n0\nSEQEND\n8\nP\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n"
                       "0\nENDSEC\n0\nEOF\n";
    auto d = dxf_reader::read_document(text);
    ASSERT_TRUE(d);
    const auto& space = d->block_records.get("*Model_Space")->entity_handles;
    ASSERT_EQ(space.size(), 2u);  // the polyline with its vertices, then the line
    const auto& p = std::get<PolylineEntity>(d->entity(space[0])->kind);
    EXPECT_EQ(p.kind, c.kind);
    ASSERT_EQ(p.vertices.size(), 2u);
    ASSERT_TRUE(p.seqend);
    EXPECT_EQ(p.smooth_type, 0);            // 7 is no smooth type
    EXPECT_EQ(p.default_start_width, 0.5);  // no vertex gives its own width
    const VertexData& v = *p.vertices[0].vertex;
    EXPECT_EQ(v.location[1], 2.0);
    EXPECT_EQ(v.bulge, 0.25);
    EXPECT_EQ(v.flags, 192);
    EXPECT_EQ(v.face[1], -2);
    // Every member got a handle of its own, owned by the polyline.
    EXPECT_NE(p.vertices[1].common.handle, 0u);
    EXPECT_EQ(p.seqend->common.owner_handle, space[0]);
  }
}

TEST(DxfReader, DimensionKindsAndMeasurements) {
  struct Case {
    int flags;
    const char* type;
    double measurement;
  };
  // Points: 10 (0,0), 13 (3,4), 14 (6,8), 15 (0,2); horizontal direction 0.
  const Case cases[] = {
      {0, "DIMENSION_LINEAR", 5.0},   {1, "DIMENSION_ALIGNED", 5.0},        {3, "DIMENSION_DIAMETER", 2.0},
      {4, "DIMENSION_RADIUS", 2.0},   {2, "DIMENSION_ANGULAR_2LINE", 0.0},  {9, "DIMENSION_LINEAR", 5.0},
      {6, "DIMENSION_ORDINATE", 4.0}, {6 | 64, "DIMENSION_ORDINATE", 3.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    std::string text = "0\nSECTION\n2\nENTITIES\n0\nDIMENSION\n5\n30\n2\n*D1\n70\n" + std::to_string(c.flags) +
                       "\n10\n0.0\n20\n0.0\n13\n3.0\n23\n4.0\n14\n6.0\n24\n8.0\n15\n0.0\n25\n2.0\n71\n12\n0\nENDSEC\n0\nEOF\n";
    auto d = dxf_reader::read_document(text);
    ASSERT_TRUE(d);
    const DwgEntity* e = d->entity(0x30);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->entity_type(), c.type);
    const auto& dim = std::get<DimensionEntity>(e->kind);
    EXPECT_NEAR(dim.measurement, c.measurement, 1e-12);
    EXPECT_EQ(dim.attachment_point, 5);  // 12 is no attachment point
    EXPECT_EQ(dim.block_name, "*D1");
    EXPECT_EQ(dim.ordinate_x_type, (c.flags & 64) != 0);
  }
}
