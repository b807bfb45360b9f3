// SCALE objects: read into the drawing's scale list, written back from it under ACAD_SCALELIST, and
// still found by the kept records that name them.
#include <gtest/gtest.h>

#include "dxf_fixture.hpp"
#include "io/dxf_read.hpp"
#include "io/dxf_save.hpp"

namespace {

const doc::KeptObject* kept(const doc::Drawing& d, std::string_view type, int code, std::string_view value) {
  for (const auto& o : d.raw->objects) {
    if (o.type_name != type) continue;
    for (const auto& t : o.tags)
      if (t.code == code && t.value == value) return &o;
  }
  return nullptr;
}

std::string tag_of(const doc::KeptObject& o, int code) {
  for (const auto& t : o.tags)
    if (t.code == code) return t.value;
  return {};
}

}  // namespace

TEST(DxfScales, ReadIntoTheScaleListAndWrittenBack) {
  const io_test::Pairs objects = {
      {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"}, {3, "ACAD_SCALELIST"}, {350, "D"},
      {3, "MYAPP"}, {350, "E"},
      {0, "DICTIONARY"}, {5, "D"}, {330, "C"}, {100, "AcDbDictionary"}, {3, "A0"}, {350, "51"}, {3, "A7"},
      {350, "52"}, {3, "A1"}, {350, "53"}, {3, "A2"}, {350, "54"},
      {0, "SCALE"}, {5, "51"}, {330, "D"}, {100, "AcDbScale"}, {70, "0"}, {300, "1:1"}, {140, "1"}, {141, "1"},
      {290, "1"},
      {0, "SCALE"}, {5, "52"}, {330, "D"}, {100, "AcDbScale"}, {70, "0"}, {300, "1:50"}, {140, "1"}, {141, "50"},
      {290, "0"},
      // Unusable units and a name seen already (letter case ignored): not scales of the drawing.
      {0, "SCALE"}, {5, "53"}, {330, "D"}, {100, "AcDbScale"}, {300, "bad"}, {140, "0"}, {141, "2"},
      {0, "SCALE"}, {5, "54"}, {330, "D"}, {100, "AcDbScale"}, {300, "1:50"}, {140, "1"}, {141, "5"},
      {0, "DICTIONARY"}, {5, "E"}, {330, "C"}, {100, "AcDbDictionary"}, {3, "SCALEREF"}, {350, "F"},
      {0, "XRECORD"}, {5, "F"}, {330, "E"}, {100, "AcDbXrecord"}, {340, "52"}};
  auto d = io::dxf_read::read_document(io_test::dxf_file({{"OBJECTS", objects}}));
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->anno_scales, (std::vector<doc::AnnoScale>{{"1:1", 1.0, 1.0}, {"1:50", 1.0, 50.0}}));

  for (bool binary : {false, true}) {
    auto back = io::dxf_read::read_document(io::dxf_bytes(*d, quill_dxf::DwgVersion::AC1032, binary));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->anno_scales, d->anno_scales);
    // Each scale once, from the model; the input's objects are not written beside them.
    std::size_t scales = 0;
    for (const auto& o : back->raw->objects) scales += o.type_name == "SCALE";
    EXPECT_EQ(scales, 2u);
    // The kept record still names the "1:50" scale, whose object kept its entry name.
    const doc::KeptObject* fifty = kept(*back, "SCALE", 300, "1:50");
    const doc::KeptObject* ref = kept(*back, "XRECORD", 100, "AcDbXrecord");
    ASSERT_TRUE(fifty && ref);
    EXPECT_EQ(doc::Handle::parse_hex(tag_of(*ref, 340)), fifty->handle);
    EXPECT_EQ(tag_of(*fifty, 290), "0");
    auto id = back->raw->directory.find(fifty->handle);
    ASSERT_NE(id, back->raw->directory.end());
    EXPECT_EQ(id->second.name, "A7");
  }
}

TEST(DxfScales, ScalesMadeInTheProgramTravelAndOldVersionsWriteNone) {
  doc::Drawing d = doc::Drawing::new_();
  d.anno_scales.push_back({"Detail 3:1", 3.0, 1.0});
  auto back = io::dxf_read::read_document(io::dxf_bytes(d, quill_dxf::DwgVersion::AC1032, false));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->anno_scales, d.anno_scales);

  std::string old = io::dxf_bytes(d, quill_dxf::DwgVersion::AC1018, false);
  EXPECT_EQ(old.find("AcDbScale"), std::string::npos);
}
