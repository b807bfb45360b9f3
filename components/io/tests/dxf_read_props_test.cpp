#include <gtest/gtest.h>

#include "dxf_test_util.hpp"
#include "io/dxf_read_entities.hpp"

using namespace io;
using io::test::tags_of;

TEST(ReadEntityProps, CommonPartOnly) {
  // The 62 after the AcDbLine marker belongs to the subclass, not to the entity.
  auto tags = tags_of("8|WALLS;100|AcDbEntity;100|AcDbLine;62|3");
  doc::Common c = dxf_read::read_entity_props(tags);
  EXPECT_EQ(c.layer, "WALLS");
  EXPECT_EQ(c.color, doc::Color::by_layer());
  // Without subclass markers the whole record is the common part.
  EXPECT_EQ(dxf_read::read_entity_props(tags_of("62|3")).color, doc::Color::from_index(3));
  // 102 groups are passed over; a 101 ends the common part.
  EXPECT_EQ(dxf_read::read_entity_props(tags_of("102|{ACAD_REACTORS;62|3;102|};62|5")).color,
            doc::Color::from_index(5));
  EXPECT_EQ(dxf_read::read_entity_props(tags_of("101|Embedded Object;62|3")).color, doc::Color::by_layer());
  // Thickness and extrusion come from anywhere in the record.
  c = dxf_read::read_entity_props(tags_of("100|AcDbEntity;100|AcDbCircle;39|2.5;230|-1"));
  EXPECT_EQ(c.thickness, 2.5);
  EXPECT_EQ(c.extrusion, (geom::Vec3{0, 0, -1}));
  EXPECT_EQ(dxf_read::read_entity_props(tags_of("230|abc")).extrusion, (geom::Vec3{0, 0, 0}));
}

TEST(ReadEntityProps, ValueRules) {
  struct Case {
    const char* tags;
    doc::Common want;
  };
  auto with = [](auto f) {
    doc::Common c;
    f(c);
    return c;
  };
  const Case cases[] = {
      {"62|7;420|16711680", with([](doc::Common& c) { c.color = doc::Color::from_rgb({255, 0, 0}); })},
      {"62|0", with([](doc::Common& c) { c.color = doc::Color::by_block(); })},
      {"62|256", with([](doc::Common&) {})},
      {"62|-3", with([](doc::Common&) {})},
      {"62|65537", with([](doc::Common& c) { c.color = doc::Color::from_index(1); })},
      {"370|250", with([](doc::Common&) {})},
      {"370|-2", with([](doc::Common& c) { c.lineweight = doc::Lineweight::by_block(); })},
      {"370|-3", with([](doc::Common& c) { c.lineweight = doc::Lineweight::default_(); })},
      {"370|25", with([](doc::Common& c) { c.lineweight = doc::Lineweight::hundredths(25); })},
      {"48|0", with([](doc::Common&) {})},
      {"48|-1", with([](doc::Common&) {})},
      {"48|2.5", with([](doc::Common& c) { c.ltscale = 2.5; })},
      {"60|1", with([](doc::Common& c) { c.visible = false; })},
      {"60|0", with([](doc::Common&) {})},
      {"440|33554687", with([](doc::Common& c) { c.transparency = doc::Transparency::from_percent(0); })},
      {"440|33554432", with([](doc::Common& c) { c.transparency = doc::Transparency::from_percent(90); })},
      {"440|16777216", with([](doc::Common& c) { c.transparency = doc::Transparency::by_block(); })},
      {"6|DASHED;8|", with([](doc::Common& c) {
         c.linetype = "DASHED";
         c.layer = "";
       })},
  };
  for (const auto& c : cases) EXPECT_EQ(dxf_read::read_entity_props(tags_of(c.tags)), c.want) << c.tags;
}
