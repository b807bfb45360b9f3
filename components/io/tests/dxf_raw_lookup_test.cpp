#include <gtest/gtest.h>

#include "dxf_test_util.hpp"
#include "io/dxf_raw_lookup.hpp"

using namespace io;
using io::test::tags_of;

TEST(DxfRawLookup, SectionIndexAndHandles) {
  auto tags = tags_of("0|SECTION;2|HEADER;9|$HANDSEED;5|400;0|ENDSEC;0|SECTION;2|ENTITIES;0|LINE;5|1F;0|LINE;5|A0;"
                      "0|ENDSEC;0|SECTION;0|X;0|ENDSEC;0|EOF");
  auto index = dxf_raw::section_index(tags);
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& r : index) got.emplace_back(r.section, r.type_text);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"HEADER", "SECTION"},
                                                                   {"HEADER", "ENDSEC"},
                                                                   {"ENTITIES", "SECTION"},
                                                                   {"ENTITIES", "LINE"},
                                                                   {"ENTITIES", "LINE"},
                                                                   {"ENTITIES", "ENDSEC"},
                                                                   {"", "SECTION"},
                                                                   {"", "X"},
                                                                   {"", "ENDSEC"},
                                                                   {"", "EOF"}}));
  EXPECT_EQ(index[3].start, 7u);
  EXPECT_EQ(index[3].end, 9u);
  auto used = dxf_raw::used_handles(tags);
  EXPECT_EQ(used.next, 0x400u);
  // The $HANDSEED value is not a record's handle.
  EXPECT_EQ(used.used, (std::set<std::uint64_t>{0x1F, 0xA0}));
  auto low = tags_of("9|$HANDSEED;5|20;5|1F;5|A0");
  EXPECT_EQ(dxf_raw::used_handles(low).next, 0xA1u);
  EXPECT_EQ(dxf_raw::find_handseed(tags_of("9|$HANDSEED;9|$X;5|1")), std::nullopt);
}

TEST(DxfRawLookup, ClassesHandlesAndNames) {
  auto tags = tags_of("0|CLASS;1| acad_table ;0|Class;1|X;0|CLASS;1001|A;1|Y");
  std::set<std::string> names;
  dxf_raw::class_names_in_index(dxf_raw::section_index(tags), tags, names);
  EXPECT_EQ(names, (std::set<std::string>{"ACAD_TABLE"}));
  std::vector<std::vector<doc::RawTag>> kept{{{1, "b"}, {1, "z"}}, {{1, "C"}}, {{2, "none"}}};
  std::set<std::string> kn;
  dxf_raw::kept_class_names(kept, kn);
  EXPECT_EQ(kn, (std::set<std::string>{"B", "C"}));
  EXPECT_EQ(dxf_raw::missing_class_names(kept, {"C"}), (std::vector<std::string>{"B"}));
  EXPECT_EQ(dxf_raw::max_handle_in_tags(tags_of("5|1F;105|2a;5|xyz"), 0), 42u);
  EXPECT_EQ(dxf_raw::max_handle_in_tags(tags_of("5|1F;105|2a;5|xyz"), 100), 100u);
  std::set<std::string> hs;
  dxf_raw::handles_in_tags(tags_of("5|00ab;5|name;105|CC"), hs);
  EXPECT_EQ(hs, (std::set<std::string>{"AB", "NAME"}));
  std::unordered_set<std::string> emitted;
  EXPECT_EQ(dxf_raw::new_kept_handles({"0", "1A", "1a", "001A", "2"}, emitted), (std::vector<std::string>{"1A", "2"}));
}

TEST(DxfRawLookup, BlocksAndIdentities) {
  auto tags = tags_of("0|BLOCK;2|x;0|SECTION;2|BLOCKS;0|BLOCK;2|*Model_Space;0|ENDBLK;0|BLOCK;2|Lonely;0|ENDSEC");
  auto index = dxf_raw::section_index(tags);
  auto end = dxf_raw::block_end_in_index(index, tags, "*model_space");
  ASSERT_TRUE(end);
  EXPECT_EQ(tags[*end].value.str(), "ENDBLK");
  EXPECT_EQ(dxf_raw::block_end_in_index(index, tags, "X"), std::nullopt);  // outside BLOCKS
  EXPECT_EQ(dxf_raw::block_end_in_index(index, tags, "lonely"), std::nullopt);
  std::map<doc::RecordIdentity, std::string> ids{{{"BLOCK_RECORD", "DOOR"}, "1F"}};
  EXPECT_EQ(dxf_raw::block_record_handle(ids, " door "), "1F");

  auto written = tags_of(
      "0|SECTION;2|TABLES;0|TABLE;2|LAYER;5|2;0|LAYER;5|10;2|A;0|ENDTAB;0|endtab;0|ENDSEC;"
      "0|SECTION;2|BLOCKS;0|BLOCK;5|20;2|B;0|ENDBLK;5|21;0|ENDSEC;"
      "0|SECTION;2|OBJECTS;0|DICTIONARY;5|C;3|E;350|D;0|XRECORD;5|D;0|ENDSEC;0|EOF");
  auto recs = dxf_raw::written_record_directory(written);
  std::vector<std::string> types;
  for (const auto& r : recs) types.push_back(r.type + ":" + (r.identity ? r.identity->type + "/" + r.identity->name : "-"));
  EXPECT_EQ(types, (std::vector<std::string>{"TABLE:TABLE/LAYER", "LAYER:LAYER/A", "endtab:-", "BLOCK:BLOCK/B",
                                             "DICTIONARY:NOD/", "XRECORD:NOD/E"}));
}

TEST(DxfRawLookup, EntityWalks) {
  doc::EntityStore model, block;
  model.insert(doc::Entity{doc::Handle(0x2A), {}, doc::Line{}});
  doc::Entity u{doc::Handle(0x2A0), {}, doc::Unknown{" acad_thing ", {}}};
  u.common.xdata = {{1001, "APP"}};
  block.insert(u);
  dxf_raw::StoreWalk walk{&model, &block};
  std::set<std::string> handles, types, found;
  dxf_raw::unknown_entity_handles(walk, handles);
  dxf_raw::unknown_entity_types(walk, types);
  dxf_raw::entity_handles_in(walk, {"2A", "99"}, found);
  EXPECT_EQ(handles, (std::set<std::string>{"2A0"}));
  EXPECT_EQ(types, (std::set<std::string>{"ACAD_THING"}));
  EXPECT_EQ(found, (std::set<std::string>{"2A"}));
  model.insert(doc::Entity{doc::Handle(0x50), {}, doc::Image{}});
  model.insert(doc::Entity{doc::Handle(0x51), {}, doc::Image{}});
  auto images = dxf_read::images_in_handle_set(model, {doc::Handle(0x51), doc::Handle(0x2A)});
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]->handle, doc::Handle(0x51));
  auto x = dxf_raw::xdata_by_handle(walk);
  ASSERT_EQ(x.size(), 1u);
  EXPECT_EQ(x.at(0x2A0)->size(), 1u);
}

TEST(Xdata, NamedList) {
  auto tags = tags_of("1000|VPFROZEN;1002|{;1000|A;1002|{;1000|B;1002|};1002|};1000|X;1000|OPEN;1002|{;1000|C");
  EXPECT_EQ(xdata::named_list(tags, "vpfrozen").size(), 4u);
  EXPECT_TRUE(xdata::named_list(tags, "X").empty());
  EXPECT_EQ(xdata::named_list(tags, "OPEN").size(), 1u);
}
