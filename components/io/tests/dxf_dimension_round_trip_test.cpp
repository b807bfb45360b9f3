// DIMENSION records read from a drawing, written back from the model and read again: every kind keeps
// its points, measurement, text, block, style and overrides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dxf_round_trip.hpp"
#include "dxf_test_util.hpp"

namespace {

// One record of each kind as a drafting program writes it; the last ones carry overrides, a text
// with caret escapes, a mirrored extrusion and the program's arc-length list.
const char* const kDims[] = {
    "0|DIMENSION;5|101;8|0;100|AcDbEntity;100|AcDbDimension;2|*D1;10|5;20|2;30|0;11|2.5;21|2.4;31|0;70|32;"
    "42|5;3|Standard;100|AcDbAlignedDimension;13|0;23|0;33|0;14|5;24|0;34|0;50|0;100|AcDbRotatedDimension",
    "0|DIMENSION;5|102;8|0;2|*D2;10|3;20|4;30|0;11|1;21|2.5;31|0;70|33;42|5;"
    "100|AcDbAlignedDimension;13|0;23|0;33|0;14|3;24|4;34|0",
    "0|DIMENSION;5|103;8|0;2|*D3;10|10;20|0;30|0;11|8;21|3;31|0;70|34;42|0.7853981633974483;"
    "100|AcDb2LineAngularDimension;13|0;23|0;33|0;14|10;24|0;34|0;15|0;25|0;35|0;16|9;26|4;36|0",
    "0|DIMENSION;5|104;8|0;2|*D4;10|-2;20|0;30|0;11|1;21|1;31|0;70|163;42|4;53|30;"
    "100|AcDbDiametricDimension;15|2;25|0;35|0;40|0",
    "0|DIMENSION;5|105;8|0;2|*D5;10|0;20|0;30|0;11|1.5;21|0;31|0;70|36;42|2;"
    "100|AcDbRadialDimension;15|2;25|0;35|0;40|0",
    "0|DIMENSION;5|106;8|0;2|*D6;10|0;20|0;30|0;11|6;21|6;31|0;70|37;42|1.5707963267948966;"
    "100|AcDb3PointAngularDimension;13|4;23|0;33|0;14|0;24|4;34|0;15|0;25|0;35|0",
    "0|DIMENSION;5|107;8|0;2|*D7;10|0;20|0;30|0;11|3;21|5;31|0;70|102;42|3;"
    "100|AcDbOrdinateDimension;13|3;23|1;33|0;14|3;24|5;34|0",
    "0|DIMENSION;5|108;8|DIMS;2|*D8;10|5;20|2;30|0;11|-2.5;21|2.4;31|0;70|160;1|<> ^I^ mm;42|5;3|Standard;"
    "210|0;220|0;230|-1;100|AcDbAlignedDimension;13|0;23|0;33|0;14|5;24|0;34|0;50|0;52|30;"
    "100|AcDbRotatedDimension;1001|ACAD;1000|DSTYLE;1002|{;1070|40;1040|2.5;1070|77;1070|1;1070|3;1000|mm;1002|}",
    "0|DIMENSION;5|109;8|0;10|4;20|0;30|0;11|2;21|3;31|0;70|33;42|3.14;100|AcDbAlignedDimension;13|0;23|0;33|0;"
    "14|4;24|0;34|0;1001|VELLMORE;1000|ASSOC;1002|{;1002|{;1000|p13;1005|1B;1005|1C;1070|5;1002|};"
    "1002|{;1000|p14;1005|1D;1070|4;1040|0.25;1002|};1002|{;1000|defpt;1005|1E;1070|6;1071|3;1002|};1002|};"
    "1000|ARCLEN;1002|{;1010|2;1020|2;1002|}",
};

// The DXF text of "code|value;..." pairs.
std::string dxf_of(const std::string& pairs) {
  std::string text;
  std::size_t start = 0;
  while (start < pairs.size()) {
    std::size_t end = std::min(pairs.find(';', start), pairs.size());
    std::string item = pairs.substr(start, end - start);
    std::size_t bar = item.find('|');
    text += item.substr(0, bar) + "\n" + item.substr(bar + 1) + "\n";
    start = end + 1;
  }
  return text;
}

doc::Drawing read_fixture() {
  std::string entities = "0|SECTION;2|ENTITIES;";
  for (const char* d : kDims) entities += std::string(d) + ";";
  entities += "0|ENDSEC;0|EOF";
  auto d = io::dxf_read::read_document(dxf_of(entities));
  EXPECT_TRUE(d.has_value());
  return d ? std::move(*d) : doc::Drawing{};
}

const doc::Dimension* dim_of(const doc::Drawing& d, std::uint64_t handle) {
  for (const auto& e : d.model)
    if (e->handle == doc::Handle(handle)) return std::get_if<doc::Dimension>(&e->kind);
  return nullptr;
}

}  // namespace

TEST(DxfDimensionRoundTrip, EveryKindKeepsItsValues) {
  using T = doc::DimKind::Type;
  doc::Drawing first = read_fixture();
  struct Case {
    std::uint64_t handle;
    T type;
    double measurement;
  };
  const Case cases[] = {{0x101, T::Linear, 5},   {0x102, T::Aligned, 5},   {0x103, T::Angular, std::numbers::pi / 4},
                        {0x104, T::Diameter, 4}, {0x105, T::Radius, 2},    {0x106, T::Angular3P, std::numbers::pi / 2},
                        {0x107, T::Ordinate, 3}, {0x108, T::Linear, 5},    {0x109, T::ArcLength, 3.14}};
  for (const Case& c : cases) {
    const doc::Dimension* d = dim_of(first, c.handle);
    ASSERT_NE(d, nullptr) << std::hex << c.handle;
    EXPECT_EQ(d->kind.type, c.type) << std::hex << c.handle;
    EXPECT_EQ(d->measurement, c.measurement) << std::hex << c.handle;
  }
  EXPECT_EQ(dim_of(first, 0x101)->block, "*D1");
  EXPECT_EQ(dim_of(first, 0x103)->p16, (geom::Vec3{9, 4, 0}));
  EXPECT_TRUE(dim_of(first, 0x104)->user_text_pos);
  EXPECT_NEAR(dim_of(first, 0x104)->text_rotation, std::numbers::pi / 6, 1e-15);
  EXPECT_TRUE(dim_of(first, 0x107)->kind.x_type);
  const doc::Dimension& over = *dim_of(first, 0x108);
  EXPECT_EQ(over.text, "<> \t^mm");
  EXPECT_EQ(over.text_mid, (geom::Vec3{2.5, 2.4, 0}));  // mirrored out of the downward extrusion
  EXPECT_EQ(over.overrides.size(), 3u);
  EXPECT_TRUE(over.marks.oblique);
  EXPECT_FALSE(dim_of(first, 0x109)->block);
  EXPECT_EQ(dim_of(first, 0x109)->p15, (geom::Vec3{2, 2, 0}));
  EXPECT_EQ(dim_of(first, 0x109)->assoc.size(), 3u);

  // Written from the model and read again: equal field for field, in ASCII and binary.
  for (const std::string& diff : io::test::model_round_trip_diffs(first)) ADD_FAILURE() << diff;
  auto back = io::dxf_read::read_document(io::dxf_bytes(first, quill_dxf::DwgVersion::AC1032, false));
  ASSERT_TRUE(back.has_value());
  for (const Case& c : cases) {
    const doc::Dimension* a = dim_of(first, c.handle);
    const doc::Dimension* b = dim_of(*back, c.handle);
    ASSERT_NE(b, nullptr) << std::hex << c.handle;
    EXPECT_EQ(*a, *b) << std::hex << c.handle;
  }
  const auto& e108 = *std::find_if(back->model.begin(), back->model.end(),
                                    [](const auto& e) { return e->handle == doc::Handle(0x108); });
  EXPECT_EQ(e108->common.extrusion.z, -1.0);
  EXPECT_EQ(e108->common.layer, "DIMS");
}
