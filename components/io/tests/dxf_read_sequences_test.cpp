// POLYLINE sequences, the attributes of block references, and the INSERT, LEADER, TOLERANCE and
// WIPEOUT records.
#include <gtest/gtest.h>

#include <numbers>

#include "dxf_entity_reading.hpp"

using namespace io;

namespace {

std::vector<dxf_read::ReadEntity> read(const std::string& pairs, std::uint64_t* skipped_out = nullptr) {
  return io::test::read_records(pairs, skipped_out);
}
using io::test::only;

}  // namespace

TEST(ReadSequences, TwoDimensionalPolylines) {
  // Seen from below: x and bulges mirrored into the drawing plane.
  const auto down = only<doc::LwPolyline>(read(
      "0|POLYLINE;70|0;210|0;220|0;230|-1;0|VERTEX;10|1;20|0;42|0.5;0|VERTEX;10|2;20|0;0|SEQEND"));
  ASSERT_EQ(down.vertices.size(), 2u);
  EXPECT_EQ(down.vertices[0].p, (geom::Vec2{-1, 0}));
  EXPECT_EQ(down.vertices[0].bulge, -0.5);
  EXPECT_EQ(down.vertices[1].p, (geom::Vec2{-2, 0}));
  struct Case {
    const char* header;
    double const_width;
  };
  for (Case c : {Case{"40|0.5;41|0.3", 0.3}, Case{"40|0;41|0", 0.0}, Case{"70|0", 0.0}})
    EXPECT_EQ(only<doc::LwPolyline>(read(std::string("0|POLYLINE;") + c.header + ";0|SEQEND")).const_width,
              c.const_width)
        << c.header;
  const auto pl = only<doc::LwPolyline>(
      read("0|POLYLINE;70|129;30|2.5;0|VERTEX;10|1;20|2;40|0.1;41|0.2;0|VERTEX;70|16;10|9;0|VERTEX;70|8;10|3"));
  EXPECT_TRUE(pl.closed);
  EXPECT_TRUE(pl.plinegen);
  EXPECT_EQ(pl.elevation, 2.5);
  ASSERT_EQ(pl.vertices.size(), 2u);  // the spline frame point is left out; the fitted one is kept
  EXPECT_EQ(pl.vertices[0].start_width, 0.1);
  EXPECT_EQ(pl.vertices[0].end_width, 0.2);
  EXPECT_TRUE(only<doc::LwPolyline>(read("0|POLYLINE;0|SEQEND")).vertices.empty());
}

TEST(ReadSequences, ThreeDimensionalPolylinesAndMeshes) {
  const auto p3 = only<doc::Polyline3d>(read("0|POLYLINE;70|9;0|VERTEX;10|1;20|2;30|3;0|VERTEX;10|4;0|SEQEND"));
  EXPECT_TRUE(p3.closed);
  EXPECT_EQ(p3.points, (std::vector<geom::Vec3>{{1, 2, 3}, {4, 0, 0}}));

  std::string verts = "0|VERTEX;70|192;10|0;0|VERTEX;70|192;10|1;0|VERTEX;70|192;10|2;";
  const auto mesh = only<doc::PolyfaceMesh>(
      read("0|POLYLINE;70|64;" + verts + "0|VERTEX;70|128;71|1;72|-2;73|3;0|VERTEX;70|128;71|1;72|2;73|4;0|SEQEND"));
  EXPECT_EQ(mesh.vertices.size(), 3u);
  ASSERT_EQ(mesh.faces.size(), 1u);  // the face naming vertex 4 of 3 is dropped
  EXPECT_EQ(mesh.faces[0], (std::array<std::int32_t, 4>{1, -2, 3, 0}));

  // A mesh without a usable face keeps its records as read.
  std::uint64_t skipped = 0;
  auto bad = read("0|POLYLINE;70|64;" + verts + "0|VERTEX;70|128;71|1;72|2;73|0;0|SEQEND;0|LINE", &skipped);
  ASSERT_EQ(bad.size(), 7u);
  EXPECT_EQ(std::get<doc::Unknown>(bad[0].entity.kind).dxf_type, "POLYLINE");
  EXPECT_EQ(std::get<doc::Unknown>(bad[5].entity.kind).dxf_type, "SEQEND");
  EXPECT_TRUE(std::holds_alternative<doc::Line>(bad[6].entity.kind));
  EXPECT_EQ(skipped, 1u);
}

TEST(ReadSequences, PolygonMeshes) {
  std::string grid;
  for (int m = 0; m < 3; ++m)
    for (int n = 0; n < 3; ++n) grid += "0|VERTEX;70|64;10|" + std::to_string(n) + ";20|" + std::to_string(m) + ";";
  struct Case {
    const char* header;
    std::size_t quads;
  };
  for (Case c : {Case{"70|16;71|3;72|3", 4}, Case{"70|48;71|3;72|3", 6}, Case{"70|17;71|3;72|3", 6},
                 Case{"70|16;71|9;72|9;73|3;74|3", 4}, Case{"70|16;71|2;72|3", 2}, Case{"70|16;71|4;72|4", 0},
                 Case{"70|16;71|1;72|9", 0}}) {
    auto got = read(std::string("0|POLYLINE;") + c.header + ";" + grid + "0|SEQEND");
    std::size_t faces = 0;
    for (const auto& e : got) faces += std::holds_alternative<doc::Face3d>(e.entity.kind);
    EXPECT_EQ(faces, c.quads) << c.header;
    if (std::string(c.header) == "70|16;71|3;72|3") {
      // Corners at vertices 0, 1, 4 and 3.
      const auto& f = std::get<doc::Face3d>(got[0].entity.kind);
      EXPECT_EQ(f.corners[0], (geom::Vec3{0, 0, 0}));
      EXPECT_EQ(f.corners[1], (geom::Vec3{1, 0, 0}));
      EXPECT_EQ(f.corners[2], (geom::Vec3{1, 1, 0}));
      EXPECT_EQ(f.corners[3], (geom::Vec3{0, 1, 0}));
    }
  }
}

TEST(ReadSequences, Attributes) {
  auto got = read(
      "0|INSERT;8|WALLS;66|1;2|B;0|ATTRIB;8|walls;2|A;70|13;0|ATTRIB;8|doors;62|3;6|DASHED;370|25;"
      "100|AcDbAttribute;280|1;2|B;0|ATTRIB;100|AcDbAttribute;2|C;280|1;0|SEQEND;0|LINE");
  ASSERT_EQ(got.size(), 2u);
  const auto& ins = std::get<doc::Insert>(got[0].entity.kind);
  ASSERT_EQ(ins.attribs.size(), 3u);
  const doc::Attrib &a = ins.attribs[0], &b = ins.attribs[1], &c = ins.attribs[2];
  EXPECT_EQ(a.props.layer, std::nullopt);
  EXPECT_TRUE(a.invisible && a.modes.verify && a.modes.preset && !a.constant);
  EXPECT_EQ(b.props.layer, "doors");
  EXPECT_TRUE(b.props.color.has_value());
  EXPECT_EQ(b.props.linetype, "DASHED");
  EXPECT_TRUE(b.props.lineweight.has_value());
  EXPECT_FALSE(b.modes.lock_position);  // its 280 is the record version, before the tag
  EXPECT_TRUE(c.modes.lock_position);
  EXPECT_TRUE(c.prompt.empty());

  // A multiline attribute reads as its plain text, also in its single-line value; a bare 101 holds none.
  auto ml = read("0|INSERT;0|ATTRIB;2|M;1|old;101|Embedded Object;10|0;1|A\\PB;0|ATTRIB;2|N;1|v;101|Embedded Object");
  const auto& ins2 = std::get<doc::Insert>(ml.at(0).entity.kind);
  ASSERT_EQ(ins2.attribs.size(), 2u);
  ASSERT_TRUE(ins2.attribs[0].multiline);
  EXPECT_EQ(ins2.attribs[0].multiline->read_as, "A\nB");
  EXPECT_EQ(ins2.attribs[0].text.value, "A\nB");
  EXPECT_FALSE(ins2.attribs[1].multiline);
  EXPECT_EQ(ins2.attribs[1].text.value, "v");
}

TEST(ReadRefs, Inserts) {
  struct Case {
    const char* count;
    std::uint32_t cols;
  };
  for (Case c : {Case{"70|0", 1}, Case{"70|-5", 1}, Case{"70|20000", 10000}, Case{"70|3", 3}})
    EXPECT_EQ(only<doc::Insert>(read(std::string("0|INSERT;2|B;") + c.count)).cols, c.cols) << c.count;
  const auto mirrored = only<doc::Insert>(read("0|INSERT;10|1;20|2;30|3;41|2;50|30;44|5;210|0;220|0;230|-1"));
  EXPECT_EQ(mirrored.scale.x, -2.0);
  EXPECT_NEAR(mirrored.rotation, -std::numbers::pi / 6, 1e-15);
  EXPECT_EQ(mirrored.insert, (geom::Vec3{-1, 2, -3}));
  EXPECT_EQ(mirrored.col_spacing, -5.0);
  const auto tilted = only<doc::Insert>(read("0|INSERT;10|1;20|2;30|3;41|2;210|0.01;220|0;230|-1"));
  EXPECT_EQ(tilted.scale.x, 2.0);
  EXPECT_EQ(tilted.insert, (geom::Vec3{1, 2, 3}));
  EXPECT_EQ(only<doc::Insert>(read("0|INSERT;10|1")).block, "");
}

TEST(ReadRefs, LeadersTolerancesWipeouts) {
  const auto l = only<doc::Leader>(read("0|LEADER;10|1;10|2;20|5"));
  EXPECT_EQ(l.vertices, (std::vector<geom::Vec3>{{1, 0, 0}, {2, 5, 0}}));
  EXPECT_TRUE(l.arrow);
  EXPECT_EQ(l.style, "Standard");
  const auto l2 = only<doc::Leader>(read("0|LEADER;3|Mine;71|0;72|1;10|1"));
  EXPECT_FALSE(l2.arrow);
  EXPECT_TRUE(l2.spline);
  EXPECT_EQ(l2.style, "Mine");

  const auto t = only<doc::Tolerance>(read("0|TOLERANCE;10|1;11|0;21|0;31|1;1|" + std::string(5000, 'x')));
  EXPECT_EQ(t.dir, (geom::Vec3{1, 0, 0}));
  EXPECT_EQ(t.text.size(), 4096u);
  EXPECT_EQ(t.style, "Standard");

  const auto w = only<doc::Wipeout>(read("0|WIPEOUT;10|10;20|20;11|1;21|0;12|0;22|1;14|-0.5;24|0.5;14|0.5"));
  ASSERT_EQ(w.boundary.size(), 1u);  // a 14 without its 24 gives no vertex
  EXPECT_EQ(w.boundary[0], (geom::Vec2{10, 20}));
}

TEST(ReadSequences, MalformedRecordsStayWithinBounds) {
  // Absurd sizes and counts never size an allocation; cut-short vertex lists end where the records end;
  // a mesh that gives nothing keeps its records, one unknown entity each.
  struct Case {
    const char* pairs;
    std::size_t entities;
  };
  for (Case c : {Case{"0|POLYLINE;70|16;71|4000000000;72|4000000000;0|VERTEX;0|VERTEX", 3},
                 Case{"0|POLYLINE;70|16;71|9223372036854775807;72|3;0|VERTEX", 2},
                 Case{"0|POLYLINE;70|64;0|VERTEX;70|128;71|99999999999;72|1;73|1", 2},
                 Case{"0|POLYLINE;70|8;0|VERTEX;10|1;0|VERTEX", 1},
                 Case{"0|INSERT;70|99999999;71|-99999999;0|ATTRIB", 1},
                 Case{"0|LEADER;20|5;30|1;10", 1},
                 Case{"0|WIPEOUT;14|1;14|2;24|3", 1}}) {
    std::uint64_t skipped = 0;
    EXPECT_EQ(read(c.pairs, &skipped).size(), c.entities) << c.pairs;
  }
  auto big = read("0|INSERT;70|99999999;71|-99999999");
  EXPECT_EQ(std::get<doc::Insert>(big.at(0).entity.kind).cols, 10000u);
  EXPECT_EQ(std::get<doc::Insert>(big.at(0).entity.kind).rows, 1u);
}
