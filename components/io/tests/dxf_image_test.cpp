// IMAGE records and their definitions: read with the definition's file, name and pixel size, written
// back with one definition per distinct file and a reactor per image, and read again unchanged.
#include <gtest/gtest.h>

#include <algorithm>

#include "dxf_fixture.hpp"
#include "dxf_round_trip.hpp"
#include "dxf_test_util.hpp"
#include "io/dxf_read_image.hpp"
#include "io/dxf_write.hpp"
#include "io/dxf_write_image.hpp"

namespace {

doc::Image image(const std::string& pairs) { return io::dxf_read::convert_image(io::test::tags_of(pairs)); }

// A drawing as a drafting program writes it: two images of one definition listed as PLAN, one image
// whose definition names no pixel size, and one naming a definition that does not exist.
const io_test::Pairs kEntities = {
    {0, "IMAGE"}, {5, "A1"}, {8, "0"}, {100, "AcDbEntity"}, {100, "AcDbRasterImage"}, {90, "0"},
    {10, "1"}, {20, "2"}, {30, "0"}, {11, "0.01"}, {21, "0"}, {31, "0"}, {12, "0"}, {22, "0.01"}, {32, "0"},
    {13, "640"}, {23, "480"}, {340, "d1 "}, {70, "15"}, {280, "1"}, {281, "60"}, {282, "40"}, {283, "10"},
    {360, "R1"}, {71, "2"}, {91, "4"}, {14, "-0.5"}, {24, "-0.5"}, {14, "100"}, {24, "-0.5"}, {14, "100"},
    {24, "80"}, {14, "-0.5"}, {24, "80"},
    {0, "IMAGE"}, {5, "A2"}, {8, "0"}, {100, "AcDbRasterImage"}, {10, "50"}, {20, "0"}, {30, "0"}, {11, "1"},
    {21, "0"}, {31, "0"}, {12, "0"}, {22, "1"}, {32, "0"}, {13, "640"}, {23, "480"}, {340, "D1"},
    {0, "IMAGE"}, {5, "A3"}, {8, "0"}, {100, "AcDbRasterImage"}, {13, "10"}, {23, "20"}, {340, "D2"},
    {0, "IMAGE"}, {5, "A4"}, {8, "0"}, {100, "AcDbRasterImage"}, {13, "3"}, {23, "4"}, {340, "FF"},
};
const io_test::Pairs kObjects = {
    {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"}, {3, "ACAD_IMAGE_DICT"}, {350, "E1"},
    {0, "DICTIONARY"}, {5, "E1"}, {330, "C"}, {100, "AcDbDictionary"}, {3, "PLAN"}, {350, "D1"},
    {0, "IMAGEDEF"}, {5, "D1"}, {330, "E1"}, {100, "AcDbRasterImageDef"}, {90, "0"}, {1, "maps/plan.png"},
    {10, "640"}, {20, "480"}, {11, "0.25"}, {21, "0.5"}, {280, "1"}, {281, "2"},
    {0, "IMAGEDEF"}, {5, "D2"}, {330, "E1"}, {100, "AcDbRasterImageDef"}, {1, "site.jpg"}, {11, "0.5"},
};

doc::Drawing read_fixture() {
  auto d = io::dxf_read::read_document(io_test::dxf_file({{"ENTITIES", kEntities}, {"OBJECTS", kObjects}}));
  EXPECT_TRUE(d.has_value());
  return d ? std::move(*d) : doc::Drawing{};
}

const doc::Image& image_of(const doc::Drawing& d, std::uint64_t handle) {
  static const doc::Image kNone;
  for (const auto& e : d.model)
    if (e->handle == doc::Handle(handle))
      if (const auto* img = std::get_if<doc::Image>(&e->kind)) return *img;
  ADD_FAILURE() << "no image " << std::hex << handle;
  return kNone;
}

// The tags of each record of the given type in the tag list.
std::vector<quill_dxf::TagSpan> records_of(const quill_dxf::DxfTags& tags, std::string_view type) {
  std::vector<quill_dxf::TagSpan> out;
  for (const auto& r : quill_dxf::records(tags))
    if (r.kind == type) out.push_back(r.tags);
  return out;
}

}  // namespace

TEST(DxfImage, RecordGroups) {
  doc::Image bare = image("100|AcDbRasterImage");
  EXPECT_EQ(bare.size, (geom::Vec2{1, 1}));
  EXPECT_EQ(bare.display, 7);
  EXPECT_EQ(bare.brightness, 50);
  EXPECT_EQ(bare.contrast, 50);
  EXPECT_EQ(bare.fade, 0);
  EXPECT_EQ(bare.pixel_size, (geom::Vec2{1, 1}));
  EXPECT_EQ(image("283|150;281|-5").fade, 100);
  EXPECT_EQ(image("283|150;281|-5").brightness, 0);
  EXPECT_EQ(image("70|70000").display, 7);
  EXPECT_EQ(image("70|3").display, 3);
  const std::string four = "14|0;24|0;14|1;24|0;14|1;24|1;14|0;24|1";
  EXPECT_EQ(image("71|1;" + four).clip.size(), 2u);
  EXPECT_EQ(image("71|2;" + four).clip.size(), 4u);
  EXPECT_EQ(image("14|0;14|1;14|2;14|3;14|4;24|0;24|1;24|2").clip.size(), 3u);
  // Groups before the subclass marker belong to the entity part, not the image.
  EXPECT_EQ(image("10|9;100|AcDbRasterImage;20|3").insert, (geom::Vec3{0, 3, 0}));
  EXPECT_FALSE(image("280|0").clipping);
  EXPECT_TRUE(image("280|1").clipping);
}

TEST(DxfImage, DefinitionsAttachOnReading) {
  doc::Drawing d = read_fixture();
  const doc::Image& a1 = image_of(d, 0xA1);
  EXPECT_EQ(a1.path, "maps/plan.png");
  EXPECT_EQ(a1.name, "PLAN");  // handle matched without regard to case and blanks
  EXPECT_EQ(a1.pixel_size, (geom::Vec2{0.25, 0.5}));
  EXPECT_EQ(a1.resolution_units, 2);
  EXPECT_EQ(a1.insert, (geom::Vec3{1, 2, 0}));
  EXPECT_EQ(a1.u, (geom::Vec3{0.01, 0, 0}));
  EXPECT_EQ(a1.size, (geom::Vec2{640, 480}));
  EXPECT_EQ(a1.display, 15);
  EXPECT_TRUE(a1.clipping);
  EXPECT_EQ(a1.brightness, 60);
  EXPECT_EQ(a1.contrast, 40);
  EXPECT_EQ(a1.fade, 10);
  EXPECT_EQ(a1.clip.size(), 4u);
  EXPECT_EQ(image_of(d, 0xA2).path, "maps/plan.png");
  const doc::Image& a3 = image_of(d, 0xA3);
  EXPECT_EQ(a3.path, "site.jpg");
  EXPECT_EQ(a3.name, "");  // listed in no dictionary
  EXPECT_EQ(a3.pixel_size, (geom::Vec2{1, 1}));  // 11 without 21 gives no pixel size
  EXPECT_EQ(image_of(d, 0xA4).path, "");
  for (const auto& e : d.model) EXPECT_FALSE(std::holds_alternative<doc::Unknown>(e->kind));
}

TEST(DxfImage, WrittenWithTheirDefinitionsAndReadBack) {
  doc::Drawing first = read_fixture();
  auto back = io::dxf_read::read_document(io::dxf_bytes(first, quill_dxf::DwgVersion::AC1032, false));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(image_of(*back, 0xA1), image_of(first, 0xA1));
  // A definition listed in no dictionary is listed under its file's stem, or "IMAGE" without a file;
  // an image without a clip boundary gets the rectangle of the whole image.
  struct Case {
    std::uint64_t handle;
    const char* name;
    std::vector<geom::Vec2> clip;
  };
  for (const Case& c : {Case{0xA2, "PLAN", {{-0.5, -0.5}, {639.5, 479.5}}}, Case{0xA3, "site", {{-0.5, -0.5}, {9.5, 19.5}}},
                        Case{0xA4, "IMAGE", {{-0.5, -0.5}, {2.5, 3.5}}}}) {
    doc::Image want = image_of(first, c.handle);
    want.name = c.name;
    want.clip = c.clip;
    EXPECT_EQ(image_of(*back, c.handle), want) << std::hex << c.handle;
  }
  // From then on a save changes nothing.
  for (const std::string& diff : io::test::model_round_trip_diffs(*back)) ADD_FAILURE() << diff;

  quill_dxf::DxfTags out = io::dxf_write::write_document(first, quill_dxf::DwgVersion::AC1032,
                                                         quill_dxf::DwgVersion::AC1032, false);
  // Three definitions (plan, site, and the empty one), each image with its reactor.
  auto defs = records_of(out, "IMAGEDEF");
  ASSERT_EQ(defs.size(), 3u);
  EXPECT_EQ(io::dxf_read::tag_text(defs[0], 1), "maps/plan.png");
  EXPECT_EQ(records_of(out, "IMAGEDEF_REACTOR").size(), 4u);
  EXPECT_EQ(records_of(out, "RASTERVARIABLES").size(), 1u);
  // The input's own definitions are not written again next to the new ones.
  std::size_t dictionaries_naming_plan = 0;
  for (quill_dxf::TagSpan t : records_of(out, "DICTIONARY"))
    for (const auto& tag : t) dictionaries_naming_plan += tag.code == 3 && tag.value.to_text() == "PLAN";
  EXPECT_EQ(dictionaries_naming_plan, 1u);
}

TEST(DxfImage, ImageBody) {
  doc::Image img;
  img.size = {10, 20};
  img.brightness = 180;
  img.fade = 20;
  auto body = io::dxf_write::image_body(img, "D", "R");
  EXPECT_EQ(io::dxf_read::tag_int(body, 71), 1);
  EXPECT_EQ(io::dxf_read::tag_int(body, 91), 2);
  EXPECT_EQ(io::dxf_read::tag_points(body, 14), (std::vector<geom::Vec2>{{-0.5, -0.5}, {9.5, 19.5}}));
  EXPECT_EQ(io::dxf_read::tag_int(body, 281), 100);
  EXPECT_EQ(io::dxf_read::tag_int(body, 283), 20);
  EXPECT_EQ(io::dxf_read::tag_text(body, 340), "D");
  EXPECT_EQ(io::dxf_read::tag_text(body, 360), "R");
  img.clip = {{0, 0}, {3, 3}};
  body = io::dxf_write::image_body(img, "D", "R");
  EXPECT_EQ(io::dxf_read::tag_int(body, 71), 1);
  EXPECT_EQ(io::dxf_read::tag_points(body, 14), img.clip);
  img.clip = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
  body = io::dxf_write::image_body(img, "D", "R");
  EXPECT_EQ(io::dxf_read::tag_int(body, 71), 2);
  EXPECT_EQ(io::dxf_read::tag_int(body, 91), 4);
}

TEST(DxfImage, ImageObjects) {
  EXPECT_TRUE(io::dxf_write::write_image_objects({}, "C").empty());
  io::dxf_write::ImageObjects objects;
  objects.dictionary = "10";
  objects.variables = "11";
  objects.definitions.push_back({"12", "PLAN", "p.png", {{"13", doc::Handle(0xA1)}, {"14", doc::Handle(0xA2)}},
                                 {640, 480}, {std::nan(""), 0.5}, 2});
  objects.definitions.push_back({"15", "UNUSED", "u.png", {}, {1, 1}, {1, 1}, 0});
  quill_dxf::DxfTags tags = io::dxf_write::write_image_objects(objects, "C");
  auto defs = records_of(tags, "IMAGEDEF");
  ASSERT_EQ(defs.size(), 2u);
  std::vector<std::string> owners;
  for (const auto& t : defs[0])
    if (t.code == 330) owners.push_back(t.value.to_text());
  EXPECT_EQ(owners, (std::vector<std::string>{"10", "13", "14", "10"}));
  EXPECT_EQ(io::dxf_read::tag_f64(defs[0], 11), 0.0);  // not finite
  std::size_t unused_owners = 0;
  for (const auto& t : defs[1]) unused_owners += t.code == 330;
  EXPECT_EQ(unused_owners, 2u);  // the dictionary in the reactor group and as owner
  auto reactors = records_of(tags, "IMAGEDEF_REACTOR");
  ASSERT_EQ(reactors.size(), 2u);
  EXPECT_EQ(io::dxf_read::tag_text(reactors[1], 330), "A2");
  EXPECT_EQ(records_of(tags, "RASTERVARIABLES").size(), 1u);
}
