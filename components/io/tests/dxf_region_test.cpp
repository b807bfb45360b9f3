// Regions kept as light polylines with the program's REGION list: read, written, and read back with
// every loop, whatever the size of its holes.
#include <gtest/gtest.h>

#include "dxf_entity_reading.hpp"
#include "dxf_round_trip.hpp"
#include "io/dxf_write.hpp"
#include "quill_dxf/sections.hpp"

using io::test::read_records;

namespace {

const std::string kSquare = "0|LWPOLYLINE;5|A1;90|4;70|1;10|0;20|0;10|4;20|0;10|4;20|4;10|0;20|4;";

doc::HatchLoop loop(std::size_t n, double size, bool outer) {
  doc::HatchLoop l;
  l.outer = outer;
  for (std::size_t i = 0; i < n; ++i) {
    double a = 6.283185307179586 * static_cast<double>(i) / static_cast<double>(n);
    l.vertices.push_back({{size * std::cos(a), size * std::sin(a)}, i == 0 ? 0.25 : 0.0, 0.0, 0.0});
  }
  return l;
}

}  // namespace

TEST(DxfRegion, Read) {
  // Not imported: a part, even one that says REGION too; a lower-case marker leaves a polyline.
  EXPECT_TRUE(read_records(kSquare + "1001|VELLMORE;1000|REGIONPATH;1000|REGION").empty());
  EXPECT_TRUE(read_records(kSquare + "1001|VELLMORE;1000|REGIONPART").empty());
  io::test::only<doc::LwPolyline>(read_records(kSquare + "1001|VELLMORE;1000|region"));

  auto two = io::test::only<doc::Region>(read_records(
      kSquare + "1001|VELLMORE;1000|REGION;1002|{;1070|0;1010|9;1020|9;1000|LOOP;1070|1;1070|0;1020|7;"
                "1010|1;1020|1;1040|0.5;1010|2;1020|1;1010|2;1020|2;1000|LOOP;1010|5;1002|}"));
  ASSERT_EQ(two.loops.size(), 2u);  // the one-vertex loop is dropped; vertices before LOOP are ignored
  EXPECT_FALSE(two.loops[0].outer);
  EXPECT_EQ(two.loops[0].vertices.size(), 4u);
  EXPECT_TRUE(two.loops[1].outer);  // its second 1070 does not count
  ASSERT_EQ(two.loops[1].vertices.size(), 3u);
  EXPECT_EQ(two.loops[1].vertices[0].bulge, 0.5);
  EXPECT_EQ(two.loops[1].vertices[0].p, (geom::Vec2{1, 1}));

  auto empty_list = io::test::only<doc::Region>(read_records(kSquare + "1001|VELLMORE;1000|REGION"));
  ASSERT_EQ(empty_list.loops.size(), 1u);
  EXPECT_TRUE(empty_list.loops[0].outer);
  auto one_vertex = io::test::only<doc::Region>(
      read_records("0|LWPOLYLINE;90|1;10|0;20|0;1001|VELLMORE;1000|REGION;1002|{;1070|1;1002|}"));
  EXPECT_TRUE(one_vertex.loops.empty());

  // A loop kept as a part polyline takes that polyline's vertices; the part is no entity of its own.
  auto parted = read_records(kSquare + "1001|VELLMORE;1000|REGION;1002|{;1070|1;1000|LOOP;1070|0;1005|B2;1002|};"
                                       "0|LWPOLYLINE;5|B2;90|3;10|1;20|1;10|2;20|1;10|2;20|2;1001|VELLMORE;"
                                       "1000|REGIONPART;0|LINE");
  ASSERT_EQ(parted.size(), 2u);
  auto r = std::get<doc::Region>(parted[0].entity.kind);
  ASSERT_EQ(r.loops.size(), 2u);
  EXPECT_EQ(r.loops[1].vertices.size(), 3u);
  EXPECT_TRUE(r.loops[1].sources.empty());
}

TEST(DxfRegion, WrittenAsOnePolylinePerLoop) {
  struct Case {
    std::size_t hole_a, hole_b;
  };
  // Holes described inline, and holes too large for that: every loop comes back either way.
  for (Case c : {Case{0, 0}, Case{100, 100}, Case{200, 101}, Case{5000, 3}}) {
    doc::Region r;
    r.loops.push_back(loop(4, 10, true));
    if (c.hole_a) r.loops.push_back(loop(c.hole_a, 2, false));
    if (c.hole_b) r.loops.push_back(loop(c.hole_b, 1, false));
    doc::Drawing d = doc::Drawing::new_();
    d.model.insert(doc::Entity{doc::Handle(0x100), {}, r});
    d.model.insert(doc::Entity{doc::Handle(0x101), {}, doc::Region{}});  // no loops: no record
    auto tags = io::dxf_write::write_document(d, quill_dxf::DwgVersion::AC1032, quill_dxf::DwgVersion::AC1032, false);
    std::size_t polylines = 0;
    for (const auto& s : quill_dxf::sections(tags))
      if (s.name == "ENTITIES")
        for (const auto& rec : quill_dxf::records(s.tags)) polylines += rec.kind == "LWPOLYLINE";
    EXPECT_EQ(polylines, r.loops.size()) << c.hole_a << " " << c.hole_b;
    auto back = io::dxf_read::read_document(io::dxf_bytes(d, quill_dxf::DwgVersion::AC1032, false));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->model.size(), 1u) << c.hole_a << " " << c.hole_b;
    const auto& got = std::get<doc::Region>((*back->model.begin())->kind);
    EXPECT_EQ((*back->model.begin())->handle, doc::Handle(0x100));
    ASSERT_EQ(got.loops.size(), r.loops.size());
    for (std::size_t i = 0; i < r.loops.size(); ++i) {
      EXPECT_EQ(got.loops[i].outer, r.loops[i].outer);
      ASSERT_EQ(got.loops[i].vertices.size(), r.loops[i].vertices.size());
      EXPECT_EQ(got.loops[i].vertices[0].bulge, 0.25);
    }
  }
}
