// Entity records: each kind the writer writes, read back by the DXF reader, or checked by its records
// where the reader keeps the kind as it was read.
#include <gtest/gtest.h>

#include <numbers>

#include "drawing_compare.hpp"
#include "dxf_round_trip.hpp"
#include "io/dxf_read.hpp"
#include "io/dxf_save.hpp"
#include "io/dxf_write_text.hpp"
#include "io/dxf_write.hpp"
#include "io/dxf_read_dimension.hpp"
#include "quill_dxf/read.hpp"
#include "quill_dxf/sections.hpp"

namespace {

using quill_dxf::DwgVersion;

doc::Entity make(std::uint64_t handle, doc::EntityKind kind, geom::Vec3 extrusion = {0.0, 0.0, 1.0}) {
  doc::Entity e{doc::Handle(handle), {}, std::move(kind)};
  e.common.layer = "Walls";
  e.common.extrusion = extrusion;
  return e;
}

doc::Drawing drawing_with(const std::vector<doc::Entity>& entities) {
  doc::Drawing d = doc::Drawing::new_();
  d.ensure_layer("Walls");
  for (const doc::Entity& e : entities) d.model.insert(e);
  return d;
}

// The records of ENTITIES as (type, tags after the type).
std::vector<quill_dxf::DxfRecord> entity_records(const quill_dxf::DxfTags& tags) {
  for (const auto& s : quill_dxf::sections(tags))
    if (s.name == "ENTITIES") return quill_dxf::records(s.tags);
  return {};
}

}  // namespace

TEST(DxfWriteEntities, KindsTheReaderConvertsComeBackAsWritten) {
  const geom::Vec3 down{0.0, 0.0, -1.0}, tilted{0.0, 0.6, 0.8};
  doc::MText long_text;
  long_text.insert = {1.0, 2.0, 0.0};
  long_text.height = 2.5;
  long_text.width = 40.0;
  long_text.rotation = 0.5;
  // Over 250 bytes with two-byte characters placed across the piece boundary.
  for (int i = 0; i < 140; ++i) long_text.contents += "a\xC3\xA9";
  doc::Text text;
  text.insert = {3.0, 4.0, 0.0};
  text.align_pt = geom::Vec3{8.0, 4.0, 0.0};
  text.height = 1.5;
  text.value = "Room ^ 101";
  text.rotation = 0.3;
  text.style = "Standard";
  text.halign = doc::HAlign::Center;
  text.valign = doc::VAlign::Middle;
  doc::Attrib def;
  def.tag = "NUMBER";
  def.prompt = "Number?";
  def.text = text;
  def.modes.lock_position = true;
  def.modes.preset = true;
  doc::LwPolyline pl;
  pl.vertices = {{{0.0, 0.0}, 0.5, 0.0, 0.0}, {{10.0, 0.0}, 0.0, 1.0, 2.0}, {{10.0, 5.0}, 0.0, 0.0, 0.0}};
  pl.closed = true;
  pl.elevation = 2.0;
  std::vector<doc::Entity> entities{
      make(0x100, doc::Line{{0, 0, 0}, {10, 5, 1}}),
      make(0x101, doc::Point{{1, 2, 3}, 0.25}),
      make(0x102, doc::Circle{{5, 5, 0}, 2.0}, tilted),
      make(0x103, doc::Arc{{5, 5, 0}, 3.0, 0.5, 2.0}, down),
      make(0x104, doc::Ellipse{{0, 0, 0}, {4, 0, 0}, 0.5, 0.25, 1.5}, down),
      make(0x105, doc::Ray{{{1, 1, 0}, {1, 0, 0}}}),
      make(0x106, doc::XLine{{{1, 1, 0}, {0, 1, 0}}}),
      make(0x107, doc::Solid{{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}}}),
      make(0x108, doc::Face3d{{{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}}}, 5}),
      make(0x109, pl, down),
      make(0x10A, text),
      make(0x10B, long_text),
      make(0x10C, def),
  };
  for (const auto& diff : io::test::model_round_trip_diffs(drawing_with(entities))) ADD_FAILURE() << diff;
}

TEST(DxfWriteEntities, SequencesAreWrittenWithTheirSubRecords) {
  doc::Insert ins;
  ins.block = "DOOR";
  ins.insert = {5, 5, 0};
  ins.rotation = std::numbers::pi / 2;
  doc::Attrib a;
  a.tag = "WIDTH";
  a.text.value = "900";
  a.props.layer = "Tags";
  ins.attribs = {a, a};
  doc::Polyline3d p3{{{0, 0, 0}, {1, 1, 1}, {2, 0, 3}}, true};
  doc::PolyfaceMesh mesh{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{1, 2, 3, 0}}};
  doc::Drawing d = drawing_with({make(0x200, ins), make(0x201, p3), make(0x202, mesh)});
  auto tags = io::dxf_write::write_document(d, DwgVersion::AC1032, DwgVersion::AC1032, false);
  std::vector<std::string> types;
  for (const auto& r : entity_records(tags)) types.push_back(r.kind);
  std::vector<std::string> want{"INSERT", "ATTRIB", "ATTRIB", "SEQEND", "POLYLINE", "VERTEX", "VERTEX", "VERTEX",
                                "SEQEND", "POLYLINE", "VERTEX", "VERTEX", "VERTEX", "VERTEX", "SEQEND"};
  EXPECT_EQ(types, want);
  auto records = entity_records(tags);
  // Sub-records belong to their entity and carry handles of their own.
  std::set<std::string> handles;
  for (const auto& r : records) {
    const quill_dxf::DxfTag* h = nullptr;
    for (const auto& t : r.tags)
      if (t.code == 5) h = h ? h : &t;
    ASSERT_NE(h, nullptr) << r.kind;
    EXPECT_TRUE(handles.insert(h->value.to_text()).second) << r.kind;
  }
  for (std::size_t i : {1u, 2u, 3u}) {
    bool owned = false, layer = false;
    for (const auto& t : records[i].tags) {
      owned = owned || (t.code == 330 && t.value.to_text() == "200");
      layer = layer || (t.code == 8 && t.value.to_text() == (i < 3 ? "Tags" : "Walls"));
    }
    EXPECT_TRUE(owned && layer) << i;
  }
}

TEST(DxfWriteEntities, SaveNoticesNameWhatAVersionCannotHold) {
  doc::Entity red = make(0x303, doc::Line{});
  red.common.color = doc::Color::from_rgb({200, 10, 10});
  doc::Drawing d = drawing_with({make(0x300, doc::Table{}), make(0x301, doc::Table{}), red,
                                 make(0x304, doc::Unknown{"MULTILEADER", {}})});
  std::vector<std::string> want{
      "DXF AC1015: 2 table entities were left out: Vellmore does not write them yet.",
      "DXF AC1015: 1 MULTILEADER records are kept in the file, but programs of this version do not read them.",
      "DXF AC1015: 1 true colours are kept in the file; programs of this version show the nearest index colour."};
  EXPECT_EQ(io::save_notices(d, DwgVersion::AC1015), want);
  std::vector<std::string> newest{want[0].replace(4, 6, "AC1032")};
  EXPECT_EQ(io::save_notices(d, DwgVersion::AC1032), newest);
}

TEST(DxfWriteEntities, DimensionRecordsByKind) {
  struct Case {
    doc::DimKind kind;
    bool user_text;
    std::optional<double> oblique;
    std::int64_t flags;
    std::string subclass;
    std::optional<double> angle52;
  };
  using T = doc::DimKind::Type;
  std::vector<Case> cases{
      {{T::Linear, std::numbers::pi / 2, false}, false, 0.0, 32, "AcDbRotatedDimension", 270.0},
      {{T::Aligned, 0.0, false}, false, std::numbers::pi / 2, 33, "AcDbAlignedDimension", 45.0},
      {{T::ArcLength, 0.0, false}, true, 1.0, 161, "AcDbAlignedDimension", std::nullopt},
      {{T::Ordinate, 0.0, true}, true, std::nullopt, 230, "AcDbOrdinateDimension", std::nullopt},
      {{T::Radius, 0.0, false}, false, std::nullopt, 36, "AcDbRadialDimension", std::nullopt},
  };
  for (const Case& c : cases) {
    doc::Dimension dim;
    dim.kind = c.kind;
    dim.p13 = {0, 0, 0};
    dim.p14 = {1, 1, 0};
    dim.user_text_pos = c.user_text;
    dim.marks.oblique = c.oblique;
    dim.text = "<>^2";
    doc::Drawing d = drawing_with({make(0x500, dim)});
    auto tags = io::dxf_write::write_document(d, DwgVersion::AC1032, DwgVersion::AC1032, false);
    auto records = entity_records(tags);
    ASSERT_EQ(records.size(), 1u);
    std::optional<std::int64_t> flags;
    std::optional<double> a52;
    std::string last_subclass, text, block = "(none)";
    for (const auto& t : records[0].tags) {
      if (t.code == 70) flags = t.value.as_int();
      if (t.code == 52) a52 = t.value.as_f64();
      if (t.code == 100) last_subclass = t.value.to_text();
      if (t.code == 1) text = t.value.to_text();
      if (t.code == 2) block = t.value.to_text();
    }
    EXPECT_EQ(flags, c.flags) << c.subclass;
    EXPECT_EQ(last_subclass, c.subclass);
    EXPECT_EQ(text, "<>^ 2");
    EXPECT_EQ(block, "");  // no block of its own: an empty name
    ASSERT_EQ(a52.has_value(), c.angle52.has_value()) << c.subclass;
    if (a52) {
      EXPECT_NEAR(*a52, *c.angle52, 1e-9);
    }
  }
}

TEST(DxfWriteEntities, DimensionExtendedDataLists) {
  using io::dxf_write::TagWriter;
  using quill_dxf::DxfTag;
  doc::Dimension plain;
  TagWriter none;
  io::dxf_write::write_dimension_xdata(none, plain, {});
  EXPECT_TRUE(none.tags.empty());  // no marks, no overrides, not an arc length: no extended data

  auto arc = io::dxf_write::arc_length_list({1.0, std::nan(""), 3.0});
  quill_dxf::DxfTags want_arc{DxfTag::text(1000, "ARCLEN"), DxfTag::text(1002, "{"), DxfTag::real(1010, 1.0),
                              DxfTag::real(1020, 0.0), DxfTag::real(1030, 3.0), DxfTag::text(1002, "}")};
  EXPECT_EQ(arc, want_arc);

  doc::Dimension marked;
  marked.marks.inspect = doc::Inspection{2, "A", ""};
  quill_dxf::DxfTags want_marks{DxfTag::text(1000, "MARKS"), DxfTag::text(1002, "{"), DxfTag::text(1000, "INSPECT"),
                                DxfTag::integer(1070, 2),    DxfTag::text(1000, "A"), DxfTag::text(1000, ""),
                                DxfTag::text(1002, "}")};
  EXPECT_EQ(io::dxf_write::dimension_marks_list(marked), want_marks);
  marked.marks.breaks.assign(600, doc::DimBreak{});
  std::size_t breaks = 0;
  for (const auto& t : io::dxf_write::dimension_marks_list(marked)) breaks += t.code == 1000 && t.value.to_text() == "BREAK";
  EXPECT_EQ(breaks, 512u);

  doc::Dimension overridden;
  overridden.overrides["DIMSCALE"] = 2.5;
  overridden.overrides["DIMTAD"] = 70000;  // outside 16 bits: left out
  TagWriter w;
  io::dxf_write::write_dimension_xdata(w, overridden, {});
  quill_dxf::DxfTags want{DxfTag::text(1001, "ACAD"), DxfTag::text(1000, "DSTYLE"), DxfTag::text(1002, "{"),
                          DxfTag::integer(1070, 40), DxfTag::real(1040, 2.5), DxfTag::text(1002, "}")};
  EXPECT_EQ(w.tags, want);
}

TEST(DxfWriteEntities, DimensionAssociationsComeBack) {
  using Type = doc::AssocSnap::Type;
  doc::Dimension dim;
  dim.kind = {doc::DimKind::Type::Aligned, 0.0, false};
  dim.p13 = {0, 0, 0};
  dim.p14 = {4, 0, 0};
  dim.assoc = {{"p13", doc::Handle(0x100), {Type::End, 0.0, {}, 0}},
               {"p14", doc::Handle(0x101), {Type::OnCircle, 1.25, {}, 0}},
               {"defpt", doc::Handle(0x100), {Type::Intersection, 0.0, doc::Handle(0x101), 0}},
               {"p15", doc::Handle(0x102), {Type::Vertex, 0.0, {}, 7}}};
  doc::Drawing d = drawing_with({make(0x100, doc::Line{{0, 0, 0}, {4, 0, 0}}),
                                 make(0x101, doc::Circle{{4, 0, 0}, 1.0}), make(0x500, dim)});
  // The record's own extended data, read by the dimension reader's list reader.
  for (bool binary : {false, true}) {
    auto tags = quill_dxf::read_tags(io::dxf_bytes(d, DwgVersion::AC1032, binary), quill_dxf::tag_limit());
    ASSERT_TRUE(tags);
    std::vector<doc::DimAssoc> read;
    for (const auto& rec : entity_records(*tags))
      if (rec.kind == "DIMENSION") read = io::xdata::read_assoc_list(rec.tags);
    EXPECT_EQ(read, dim.assoc) << binary;
  }
  // A vertex index past 31 bits is written as the largest the list holds.
  auto tags = io::dxf_write::assoc_list({{"p13", doc::Handle(0x100), {Type::Vertex, 0.0, {}, 1ull << 40}}});
  auto index = std::find_if(tags.begin(), tags.end(), [](const auto& t) { return t.code == 1071; });
  ASSERT_NE(index, tags.end());
  EXPECT_EQ(index->value.as_int(), 2'147'483'647);
  EXPECT_TRUE(io::dxf_write::assoc_list({}).empty());
}

TEST(DxfWriteEntities, DimensionsWithoutTheirBlockAreNamedInTheNotices) {
  doc::Dimension drawn, undrawn, lost;
  drawn.block = "*D1";
  lost.block = "*D9";  // names a block the drawing does not have
  doc::Drawing d = drawing_with({make(0x300, drawn), make(0x301, undrawn), make(0x302, lost)});
  auto block = std::make_shared<doc::Block>();
  block->name = "*D1";
  d.blocks["*D1"] = block;
  std::vector<std::string> want{
      "DXF AC1032: 2 dimensions are written without the block that draws them (the dimension graphics builder is "
      "not available in this build); other programs draw them once they regenerate them."};
  EXPECT_EQ(io::save_notices(d, DwgVersion::AC1032), want);
}
