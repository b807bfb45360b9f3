// GROUP objects: read into named groups under their dictionary entry names, written back from the
// model and read again the same.
#include <gtest/gtest.h>

#include "dxf_fixture.hpp"
#include "io/dxf_read.hpp"
#include "io/dxf_save.hpp"

TEST(DxfGroups, ReadAndWrittenBack) {
  const io_test::Pairs entities = {
      {0, "LINE"}, {5, "A1"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
      {0, "CIRCLE"}, {5, "A2"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}};
  const io_test::Pairs objects = {
      {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"}, {3, "ACAD_GROUP"}, {350, "D"},
      {0, "DICTIONARY"}, {5, "D"}, {330, "C"}, {100, "AcDbDictionary"}, {3, "doors"}, {350, "G1"}, {3, "DOORS"},
      {350, "G2"}, {3, "Walls"}, {350, "G3"},
      {0, "GROUP"}, {5, "G1"}, {330, "D"}, {100, "AcDbGroup"}, {300, "first"}, {70, "0"}, {71, "1"}, {340, "A1"},
      {0, "GROUP"}, {5, "G2"}, {330, "D"}, {100, "AcDbGroup"}, {300, "kept"}, {70, "0"}, {71, "0"}, {340, "A2"},
      {340, "FF"}, {340, "A1"}, {340, "zz"},
      {0, "GROUP"}, {5, "G3"}, {330, "D"}, {100, "AcDbGroup"}, {340, "A2"},
      // Listed in no dictionary: not a group.
      {0, "GROUP"}, {5, "G4"}, {330, "D"}, {100, "AcDbGroup"}, {340, "A1"}};
  auto d = io::dxf_read::read_document(io_test::dxf_file({{"ENTITIES", entities}, {"OBJECTS", objects}}));
  ASSERT_TRUE(d.has_value());
  ASSERT_EQ(d->groups.size(), 2u);
  // The later of two names that differ in letter case wins, under its own spelling.
  EXPECT_EQ(d->groups[0].name, "DOORS");
  EXPECT_EQ(d->groups[0].description, "kept");
  EXPECT_FALSE(d->groups[0].selectable);
  EXPECT_EQ(d->groups[0].members, (std::vector<doc::Handle>{doc::Handle(0xA2), doc::Handle(0xA1)}));
  EXPECT_EQ(d->groups[1].name, "Walls");
  EXPECT_TRUE(d->groups[1].selectable);
  EXPECT_EQ(d->groups[1].description, "");

  for (bool binary : {false, true}) {
    auto back = io::dxf_read::read_document(io::dxf_bytes(*d, quill_dxf::DwgVersion::AC1032, binary));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->groups, d->groups);
    // The input's group objects are not written a second time beside the model's.
    std::size_t kept_groups = 0;
    for (const auto& o : back->raw->objects) kept_groups += o.type_name == "GROUP";
    EXPECT_EQ(kept_groups, 0u);
  }
}
