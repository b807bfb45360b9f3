#include <gtest/gtest.h>

#include "dxf_test_util.hpp"
#include "io/dxf_raw.hpp"
#include "io/dxf_raw_drawing.hpp"

using namespace io;
using io::test::tags_of;

namespace {

struct File {
  quill_dxf::DxfTags tags;
  std::vector<quill_dxf::DxfSection> sections;
  explicit File(const std::string& pairs) : tags(tags_of(pairs)), sections(quill_dxf::sections(tags)) {}
};

doc::Entity entity(std::uint64_t h, doc::EntityKind kind = doc::Line{}) { return {doc::Handle(h), {}, std::move(kind)}; }

}  // namespace

TEST(DxfRawBuild, ConvertedFileKeepsItsDirectoryOnly) {
  File f("0|SECTION;2|HEADER;9|$ACADVER;1|AC1032;0|ENDSEC;0|SECTION;2|TABLES;0|TABLE;2|LAYER;5|2;0|LAYER;5|10;2|A;"
         "0|ENDTAB;0|ENDSEC;0|SECTION;2|ENTITIES;0|LINE;5|30;8|A;0|ENDSEC;0|EOF");
  doc::Entity line = entity(0x30);
  auto b = dxf_raw::build(f.sections, {&line}, {});
  EXPECT_TRUE(b.replaces);
  EXPECT_EQ(b.raw.directory.size(), 2u);
  EXPECT_EQ(b.raw.source_version, std::nullopt);
  EXPECT_TRUE(b.raw.entity_extras.empty());

  File old("0|SECTION;2|ENTITIES;0|LINE;8|A;0|ENDSEC;0|EOF");
  EXPECT_FALSE(dxf_raw::build(old.sections, {}, {}).replaces);
}

TEST(DxfRawBuild, ObjectsClassesAndExtras) {
  File f(
      "0|SECTION;2|HEADER;9|$ACADVER;1| AC1027 ;0|ENDSEC;"
      "0|SECTION;2|CLASSES;0|CLASS;1|ACAD_PROXY_OBJECT;0|CLASS;1|OTHER;0|ENDSEC;"
      "0|SECTION;2|TABLES;0|TABLE;2|LAYER;5|2;0|LAYER;5|10;2|Walls;100|AcDbLayerTableRecord;420|255;430|Book$Red;"
      "347|3F;1001|ACAD;1000|x;0|ENDTAB;0|ENDSEC;"
      "0|SECTION;2|ENTITIES;"
      "0|LINE;5|30;102|{ACAD_XDICTIONARY;360|50;102|};100|AcDbEntity;284|1;100|AcDbLine;"
      "1001|VELLMORE;1000|a;1001|APPX;1000|keep;1005|10;1001|ACAD;1002|{;"
      "0|LINE;5|30;1001|SECOND;1000|no;"
      "0|3DSOLID;5|31;102|{ACAD_REACTORS;330|51;102|};100|AcDbEntity;284|1;1001|APPY;1000|y;"
      "0|ENDSEC;"
      "0|SECTION;2|OBJECTS;0|DICTIONARY;5|C;3|MINE;350|50;0|ACAD_PROXY_OBJECT;5|50;0|XRECORD;5|51;330|10;"
      "0|XRECORD;0|ENDSEC;0|SECTION;2|AcDsData;0|ACDSRECORD;2|ASM_Data;0|ENDSEC;0|EOF");
  doc::Entity line = entity(0x30);
  doc::Entity solid = entity(0x31, doc::Unknown{"3DSOLID", {{5, "31"}}});
  auto b = dxf_raw::build(f.sections, {&line, &solid}, {1, 2, 3});
  const doc::RawDxf& r = b.raw;
  ASSERT_EQ(r.objects.size(), 2u);  // the XRECORD without a handle is not kept
  EXPECT_EQ(r.objects[0].type_name, "ACAD_PROXY_OBJECT");
  EXPECT_EQ(r.root_entries, (std::vector<std::pair<std::string, doc::Handle>>{{"MINE", doc::Handle(0x50)}}));
  EXPECT_TRUE(r.all_classes_kept);
  EXPECT_EQ(r.classes.size(), 2u);
  EXPECT_EQ(r.class_names, (std::vector<std::string>{"ACAD_PROXY_OBJECT", "OTHER"}));
  // The line: its extension dictionary and shadow tag; its foreign extended data waits for the entity,
  // the program's own data and the unbalanced ACAD block are dropped, the second record of 30 is ignored.
  ASSERT_TRUE(r.entity_extras.contains(doc::Handle(0x30)));
  const doc::KeptExtras& lx = r.entity_extras.at(doc::Handle(0x30));
  EXPECT_TRUE(lx.has_xdictionary);
  EXPECT_EQ(lx.xdictionary, doc::Handle(0x50));
  EXPECT_EQ(lx.tags, (std::vector<doc::RawTag>{{284, "1"}}));
  EXPECT_EQ(b.pending_xdata.at(doc::Handle(0x30)),
            (std::vector<doc::RawTag>{{1001, "APPX"}, {1000, "keep"}, {1005, "10"}}));
  // The unknown solid keeps reactors and extended data, not its tags.
  const doc::KeptExtras& sx = r.entity_extras.at(doc::Handle(0x31));
  EXPECT_EQ(sx.reactors, (std::vector<doc::Handle>{doc::Handle(0x51)}));
  EXPECT_TRUE(sx.tags.empty());
  EXPECT_EQ(b.pending_xdata.at(doc::Handle(0x31)), (std::vector<doc::RawTag>{{1001, "APPY"}, {1000, "y"}}));
  // The layer keeps its material and colour book, and its ACAD extended data.
  const doc::KeptExtras& layer = r.entry_extras.at({"LAYER", "WALLS"});
  EXPECT_EQ(layer.tags, (std::vector<doc::RawTag>{{347, "3F"}}));
  EXPECT_EQ(layer.color_book, (std::pair<std::string, std::string>{"255", "Book$Red"}));
  EXPECT_EQ(layer.xdata.size(), 2u);
  // The layer is referenced by the kept XRECORD and by the line's extended data.
  EXPECT_EQ(r.referenced_entries, (std::map<doc::Handle, doc::RecordIdentity>{{doc::Handle(0x10), {"LAYER", "WALLS"}}}));
  EXPECT_EQ(r.acds_data, (std::vector<doc::RawTag>{{0, "ACDSRECORD"}, {2, "ASM_Data"}}));
  EXPECT_EQ(r.source_version, "AC1027");
  EXPECT_TRUE(b.replaces);

  doc::EntityStore store;
  store.insert(line);
  dxf_raw::apply_kept_xdata(b.pending_xdata, store);
  EXPECT_EQ(store.get(doc::Handle(0x30))->common.xdata.size(), 3u);
  EXPECT_EQ(b.pending_xdata.size(), 1u);
}

TEST(DxfRawBuild, ExtendedDataLimits) {
  std::string big = "0|SECTION;2|ENTITIES;0|LINE;5|30;1001|BIG";
  for (int i = 0; i < 20000; ++i) big += ";1000|x";
  big += ";1001|SMALL";
  for (int i = 0; i < 10; ++i) big += ";1070|1";
  big += ";1001|CODES;70|1;0|ENDSEC;0|EOF";
  File f(big);
  doc::Entity line = entity(0x30);
  auto b = dxf_raw::build(f.sections, {&line}, {});
  ASSERT_TRUE(b.pending_xdata.contains(doc::Handle(0x30)));
  const auto& x = b.pending_xdata.at(doc::Handle(0x30));
  ASSERT_EQ(x.size(), 11u);
  EXPECT_EQ(x[0], (doc::RawTag{1001, "SMALL"}));

  // Without proxies only the classes named like kept objects are kept.
  File g("0|SECTION;2|CLASSES;0|CLASS;1|XRECORD;0|CLASS;1|OTHER;0|ENDSEC;0|SECTION;2|OBJECTS;0|XRECORD;5|40;0|ENDSEC");
  auto c = dxf_raw::build(g.sections, {}, {0});
  EXPECT_FALSE(c.raw.all_classes_kept);
  EXPECT_TRUE(c.raw.class_names.empty());
  EXPECT_EQ(c.raw.classes, (std::vector<std::vector<doc::RawTag>>{{{1, "XRECORD"}}}));
}

TEST(DxfRawBuild, FillsTheDrawing) {
  File f("0|SECTION;2|BLOCKS;0|BLOCK;5|20;2|B;0|LINE;5|40;1001|APPB;1000|b;0|ENDBLK;5|21;0|ENDSEC;"
         "0|SECTION;2|ENTITIES;0|LINE;5|30;1001|APPM;1000|m;0|ENDSEC;0|EOF");
  doc::Drawing d = doc::Drawing::new_();
  d.model.insert(entity(0x30));
  auto block = std::make_shared<doc::Block>();
  block->entities.insert(entity(0x40));
  d.blocks["B"] = block;
  doc::Drawing before = d;  // a copy shares the block definition
  dxf_raw::fill_kept_records(d, f.sections, {});
  EXPECT_EQ(d.model.get(doc::Handle(0x30))->common.xdata.size(), 2u);
  EXPECT_EQ(d.blocks.at("B")->entities.get(doc::Handle(0x40))->common.xdata.size(), 2u);
  EXPECT_TRUE(before.blocks.at("B")->entities.get(doc::Handle(0x40))->common.xdata.empty());
  EXPECT_EQ(d.raw->directory.size(), 2u);
  EXPECT_TRUE(before.raw->directory.empty());
  auto walk = dxf_raw::all_entity_stores(d);
  EXPECT_EQ(walk.size(), 1 + d.layouts.size() + 1);
}

TEST(DxfRawBuild, KeptObjectLookups) {
  doc::RawDxf raw;
  raw.objects = {{"XRECORD", {{1, "a"}}, doc::Handle(0x1A)}, {"DICTIONARY", {}, doc::Handle(0x2B)},
                 {"XRECORD", {{1, "b"}}, doc::Handle(0x1A)}};
  auto by = dxf_raw::kept_objects_by_handle(raw);
  ASSERT_EQ(by.size(), 2u);
  EXPECT_EQ(by.at("1A"), &raw.objects[2]);
  auto dicts = dxf_raw::kept_dictionaries_by_written_handle({{"2B", "300"}, {"77", "301"}}, by);
  EXPECT_EQ(dicts, (std::unordered_map<std::string, const doc::KeptObject*>{{"300", &raw.objects[1]}}));
  auto lists = dxf_raw::referrer_lists({{"A", {{"2", "1"}, {"2", "1"}}}});
  EXPECT_EQ(lists.at("A"), (std::vector<std::string>{"2", "1"}));
}
