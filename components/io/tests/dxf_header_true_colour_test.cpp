#include <gtest/gtest.h>

#include "doc/drawing.hpp"
#include "dxf_round_trip.hpp"

// The current true colour is a 24-bit value: it needs the 32-bit group code, in ASCII and in binary.
TEST(DxfHeaderTrueColour, CurrentTrueColourSurvivesSaving) {
  doc::Drawing d = doc::Drawing::new_();
  d.header.set("CECOLOR", std::int64_t{1});
  d.header.set("CECOLOR_RGB", std::int64_t{16744448});
  for (bool binary : {false, true}) {
    auto back = io::dxf_read::read_document(io::dxf_bytes(d, quill_dxf::DwgVersion::AC1032, binary));
    ASSERT_TRUE(back) << binary;
    EXPECT_EQ(back->header.int_or("CECOLOR_RGB", -1), 16744448) << binary;
    EXPECT_EQ(back->header.int_or("CECOLOR", -1), 1) << binary;
  }
}
