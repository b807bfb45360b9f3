// DIMASSOC objects: the points of dimensions read without the program's own list follow the geometry
// the object's point references name; the associations then travel in the dimension's own list.
#include <gtest/gtest.h>

#include <numbers>

#include "dxf_fixture.hpp"
#include "dxf_round_trip.hpp"
#include "io/dxf_read.hpp"

namespace {

const io_test::Pairs kGeometry = {
    {0, "LINE"}, {5, "1A"}, {8, "0"}, {100, "AcDbLine"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "10"}, {21, "0"},
    {31, "0"},
    {0, "CIRCLE"}, {5, "1B"}, {8, "0"}, {100, "AcDbCircle"}, {10, "5"}, {20, "5"}, {30, "0"}, {40, "2"},
    {0, "LWPOLYLINE"}, {5, "1C"}, {8, "0"}, {100, "AcDbPolyline"}, {90, "4"}, {70, "1"}, {10, "0"}, {20, "0"},
    {10, "4"}, {20, "0"}, {10, "4"}, {20, "4"}, {10, "0"}, {20, "4"}};

io_test::Pairs linear(const std::string& handle) {
  return {{0, "DIMENSION"}, {5, handle}, {8, "0"}, {100, "AcDbDimension"}, {2, "*D1"}, {10, "0"}, {20, "2"},
          {30, "0"}, {11, "5"}, {21, "2"}, {31, "0"}, {70, "32"}, {3, "Standard"}, {100, "AcDbAlignedDimension"},
          {13, "0"}, {23, "0"}, {33, "0"}, {14, "10"}, {24, "0"}, {34, "0"}};
}

io_test::Pairs radius(const std::string& handle) {
  return {{0, "DIMENSION"}, {5, handle}, {8, "0"}, {100, "AcDbDimension"}, {2, "*D2"}, {10, "5"}, {20, "5"},
          {30, "0"}, {11, "5"}, {21, "4"}, {31, "0"}, {70, "36"}, {3, "Standard"}, {100, "AcDbRadialDimension"},
          {15, "5"}, {25, "3"}, {35, "0"}, {40, "0"}};
}

// A DIMASSOC object for the dimension, with the flags and point references given as pairs.
io_test::Pairs dimassoc(const std::string& handle, const std::string& dim, const std::string& marker, int flags,
                        const io_test::Pairs& refs) {
  io_test::Pairs out = {{0, "DIMASSOC"}, {5, handle}, {330, "C"}, {100, marker}, {330, dim}, {90, std::to_string(flags)},
                        {70, "0"}, {71, "0"}};
  out.insert(out.end(), refs.begin(), refs.end());
  return out;
}

io_test::Pairs ref(const std::string& object, int mode, double x, double y, int marker = 0, bool edge = false) {
  io_test::Pairs out = {{1, "AcDbOsnapPointRef"}, {72, std::to_string(mode)}, {331, object},
                        {73, edge ? "2" : "0"}, {91, std::to_string(marker)}, {40, "0"},
                        {10, std::to_string(x)}, {20, std::to_string(y)}, {30, "0"}};
  return out;
}

std::vector<doc::DimAssoc> assoc_after(const io_test::Pairs& dims, const io_test::Pairs& objects) {
  io_test::Pairs entities = kGeometry;
  entities.insert(entities.end(), dims.begin(), dims.end());
  auto d = io::dxf_read::read_document(io_test::dxf_file({{"ENTITIES", entities}, {"OBJECTS", objects}}));
  EXPECT_TRUE(d.has_value());
  if (!d) return {};
  for (const auto& e : d->model)
    if (const auto* dim = doc::kind_as<doc::Dimension>(*e)) {
      for (const std::string& diff : io::test::model_round_trip_diffs(*d)) ADD_FAILURE() << diff;
      return dim->assoc;
    }
  ADD_FAILURE() << "no dimension";
  return {};
}

using S = doc::AssocSnap::Type;

}  // namespace

TEST(DxfDimAssoc, PointReferences) {
  const doc::Handle line(0x1A), circle(0x1B), poly(0x1C);
  struct Case {
    const char* name;
    io_test::Pairs dims;
    io_test::Pairs objects;
    std::vector<doc::DimAssoc> want;
  };
  const std::vector<Case> cases = {
      {"flags 2 keep p14 only", linear("2D"), dimassoc("9A", "2D", "AcDbDimAssoc", 2, ref("1A", 1, 9, 0)),
       {{"p14", line, {S::End, 0, {}, 0}}}},
      {"a missing entity drops its point", linear("2D"),
       [] {
         auto refs = ref("77", 1, 0, 0);
         auto second = ref("1A", 1, 5, 0);
         refs.insert(refs.end(), second.begin(), second.end());
         return dimassoc("9A", "2D", "AcDbDimAssoc", 3, refs);
       }(),
       {{"p14", line, {S::Start, 0, {}, 0}}}},
      {"marker in another letter case", linear("2D"), dimassoc("9A", "2D", "AcDbDimassoc", 2, ref("1A", 1, 9, 0)), {}},
      {"closed polyline edge", linear("2D"), dimassoc("9A", "2D", "AcDbDimAssoc", 1, ref("1C", 13, 0, 0, 4, true)),
       {{"p13", poly, {S::Vertex, 0, {}, 3}}}},
      {"quadrant on a circle", linear("2D"), dimassoc("9A", "2D", "AcDbDimAssoc", 1, ref("1B", 5, 5, 3)),
       {{"p13", circle, {S::OnCircle, -std::numbers::pi / 2, {}, 0}}}},
      {"radius on a circle", radius("2E"), dimassoc("9A", "2E", "AcDbDimAssoc", 1, ref("1B", 3, 5, 5)),
       {{"defpt", circle, {S::Center, 0, {}, 0}}, {"p15", circle, {S::OnCircle, 1.5 * std::numbers::pi, {}, 0}}}},
      {"radius on a line's end", radius("2E"), dimassoc("9A", "2E", "AcDbDimAssoc", 1, ref("1A", 1, 10, 0)), {}},
  };
  for (const Case& c : cases) {
    auto got = assoc_after(c.dims, c.objects);
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].point, c.want[i].point) << c.name;
      EXPECT_EQ(got[i].handle, c.want[i].handle) << c.name;
      EXPECT_EQ(got[i].snap.type, c.want[i].snap.type) << c.name;
      EXPECT_NEAR(got[i].snap.angle, c.want[i].snap.angle, 1e-12) << c.name;
      EXPECT_EQ(got[i].snap.index, c.want[i].snap.index) << c.name;
    }
  }
}
