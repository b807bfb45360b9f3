#include <gtest/gtest.h>

#include "dxf_test_util.hpp"
#include "io/dxf_raw_merge.hpp"
#include "io/dxf_raw_splice.hpp"

using namespace io;
using io::test::tags_of;
using quill_dxf::DxfTag;
using quill_dxf::DxfTags;

namespace {

std::string render(const DxfTags& tags) {
  std::string s;
  for (const auto& t : tags) s += std::to_string(t.code) + "|" + t.value.to_text() + ";";
  return s;
}

std::string merged(const dxf_raw::RemapContext& ctx, const char* section, const char* type, const std::string& pairs,
                   const doc::KeptExtras* extras, const std::vector<std::string>* generated = nullptr,
                   bool root = false) {
  DxfTags tags = tags_of(pairs), out;
  dxf_raw::OutputRecord r{section, type, 0, tags.size() + 1};
  dxf_raw::merge_record_extras(ctx, r, tags, extras, generated, root, out);
  return render(out);
}

}  // namespace

TEST(MergeExtras, ColourBookAndExtendedData) {
  doc::RawDxf raw;
  dxf_raw::RemapContext ctx;
  ctx.raw = &raw;
  doc::KeptExtras layer;
  layer.color_book = std::pair{"255", "Book$Red"};
  layer.tags = {{347, "3F"}};
  layer.xdata = {{1001, "APPX"}, {1000, "x"}};
  // Same true colour: the colour name comes back right before the extended data.
  EXPECT_EQ(merged(ctx, "TABLES", "LAYER", "2|A;420|255;1001|OWN;1000|o", &layer),
            "2|A;420|255;430|Book$Red;347|0;1001|APPX;1000|x;1001|OWN;1000|o;");
  // A changed colour keeps no name.
  EXPECT_EQ(merged(ctx, "TABLES", "LAYER", "2|A;420|16", &layer), "2|A;420|16;347|0;1001|APPX;1000|x;");
  // An application the written record already has is not added again.
  doc::KeptExtras acad;
  acad.xdata = {{1001, "ACAD"}, {1000, "old"}, {1001, "OTHER"}, {1000, "o"}};
  EXPECT_EQ(merged(ctx, "ENTITIES", "LINE", "5|30;100|AcDbEntity;8|0;100|AcDbLine;1001|ACAD;1000|new", &acad),
            "5|30;100|AcDbEntity;8|0;100|AcDbLine;1001|OTHER;1000|o;1001|ACAD;1000|new;");
}

TEST(MergeExtras, ReactorsAndExtensionDictionary) {
  doc::RawDxf raw;
  dxf_raw::RemapContext ctx;
  ctx.raw = &raw;
  ctx.kept_object_handles = {"50", "51", "52"};
  ctx.renumbered = {{"50", "2A0"}, {"51", "2A1"}, {"52", "2A2"}};
  doc::KeptExtras x;
  x.reactors = {doc::Handle(0x50), doc::Handle(0x51)};
  x.has_xdictionary = true;
  x.xdictionary = doc::Handle(0x52);
  // Written without reactors: a new group right after the handle, then the extension dictionary.
  EXPECT_EQ(merged(ctx, "ENTITIES", "LINE", "5|30;330|1F;100|AcDbEntity", &x),
            "5|30;102|{ACAD_REACTORS;330|2A0;330|2A1;102|};102|{ACAD_XDICTIONARY;360|2A2;102|};330|1F;100|AcDbEntity;");
  // A reactor the writer already wrote is not repeated; the dictionary goes after the group.
  EXPECT_EQ(merged(ctx, "ENTITIES", "LINE", "5|30;102|{ACAD_REACTORS;330|2A0;102|};330|1F", &x),
            "5|30;102|{ACAD_REACTORS;330|2A0;330|2A1;102|};102|{ACAD_XDICTIONARY;360|2A2;102|};330|1F;");
  // Without a handle nothing can be added.
  EXPECT_EQ(merged(ctx, "ENTITIES", "LINE", "8|0", &x), "8|0;");
  // Generated handles join the reactors; references are remapped, the first owner is kept.
  std::vector<std::string> gen{"99", "2A0"};
  EXPECT_EQ(merged(ctx, "ENTITIES", "LINE", "5|30;330|1F;340|50", nullptr, &gen),
            "5|30;102|{ACAD_REACTORS;330|99;330|2A0;102|};330|1F;340|2A0;");
}

TEST(MergeExtras, RootDictionaryAndFinding) {
  doc::RawDxf raw;
  raw.root_entries = {{"MINE", doc::Handle(0x50)}, {"acad_group", doc::Handle(0x51)}, {"LOST", doc::Handle(0x52)}};
  dxf_raw::RemapContext ctx;
  ctx.raw = &raw;
  ctx.renumbered = {{"50", "2A0"}, {"51", "2A1"}};
  EXPECT_EQ(merged(ctx, "OBJECTS", "DICTIONARY", "5|C;3| ACAD_GROUP ;350|D", nullptr, nullptr, true),
            "5|C;3| ACAD_GROUP ;350|D;3|MINE;350|2A0;");

  raw.entry_extras[{"LAYER", "WALLS"}].tags = {{347, "1"}};
  raw.entry_extras[{"BLOCK", "DOOR"}].tags = {{347, "2"}};
  raw.entity_extras[doc::Handle(0x30)].tags = {{284, "1"}};
  std::vector<doc::RawTag> live_list{{1001, "LIVE"}};
  dxf_raw::LiveXdata live{{0x31, &live_list}};
  auto find = [&](const char* section, const char* type, const std::string& pairs, const char* block = "") {
    DxfTags t = tags_of(pairs);
    return dxf_raw::find_kept_extras(raw, live, section, type, t, block);
  };
  EXPECT_TRUE(find("TABLES", "LAYER", "2| walls "));
  EXPECT_FALSE(find("TABLES", "LTYPE", "2|WALLS"));
  EXPECT_TRUE(find("BLOCKS", "BLOCK", "2|x", "DOOR"));
  EXPECT_FALSE(find("BLOCKS", "ENDBLK", "5|30", "DOOR"));
  EXPECT_EQ(find("BLOCKS", "LINE", "5|30")->get().tags.size(), 1u);
  auto withlive = find("ENTITIES", "LINE", "5|31");
  ASSERT_TRUE(withlive);
  EXPECT_EQ(withlive->get().xdata, live_list);
  EXPECT_FALSE(find("ENTITIES", "LINE", "5|0"));
  EXPECT_FALSE(find("OBJECTS", "XRECORD", "5|30"));
}

TEST(ProxyClasses, Renumbering) {
  doc::RawDxf raw;
  raw.class_names = {"A", "B", "C"};
  dxf_raw::ClassNumberMap map{{"B", 507}};
  auto proxy = [](const std::string& body) {
    DxfTags t{DxfTag::text(0, " acad_proxy_entity ")};
    for (auto& x : tags_of(body)) t.push_back(x);
    return t;
  };
  std::vector<DxfTags> recs{proxy("102|{ACAD_REACTORS;91|501;102|}"),  // number only inside a group
                            proxy("1001|APP;91|501"),                   // number inside extended data
                            proxy("91|+501"),
                            {},
                            tags_of("0|LINE;91|9"),
                            proxy("91|5 01"),
                            proxy("91|600")};
  dxf_raw::renumber_proxy_classes(recs, raw, map);
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[0].back(), DxfTag::integer(91, 507));
  EXPECT_TRUE(recs[1].empty());
  EXPECT_EQ(recs[2].back(), DxfTag::integer(91, 9));

  doc::RawDxf all;
  all.all_classes_kept = true;
  all.classes = {{}, {}, {}};
  struct Case {
    std::int64_t n;
    std::optional<std::int64_t> want;
  };
  for (auto c : {Case{500, 500}, Case{502, 502}, Case{503, std::nullopt}, Case{499, std::nullopt}})
    EXPECT_EQ(dxf_raw::map_class_number(all, {}, c.n), c.want) << c.n;
  DxfTags t = tags_of("0|ACAD_PROXY_OBJECT;91|501");
  dxf_raw::set_proxy_class_number(t, 501);
  EXPECT_EQ(t[1], DxfTag::integer(91, 501));
  // Kept tags that did not read as numbers stay texts.
  for (const char* text : {"-", "", "5 01", "1x"})
    EXPECT_EQ(dxf_raw::proxy_class_number(DxfTags{DxfTag::text(91, text)}), std::nullopt) << text;
  EXPECT_EQ(dxf_raw::proxy_class_number(DxfTags{DxfTag::text(91, " +512 ")}), 512);
}

TEST(Splice, ClassNumbersAndHandseed) {
  DxfTags written = tags_of("0|CLASS;1|A;0|CLASS;1|B");
  auto map = dxf_raw::class_number_map(dxf_raw::section_index(written), written, {{{1, "b"}}, {{1, "C"}}});
  EXPECT_EQ(map, (dxf_raw::ClassNumberMap{{"A", 500}, {"B", 501}, {"C", 502}}));

  DxfTags seeded = tags_of("9|$HANDSEED;5|1000;5|3FF");
  dxf_raw::raise_handseed(seeded);
  EXPECT_EQ(seeded[1], DxfTag::text(5, "1000"));
  seeded = tags_of("9|$HANDSEED;5|1000;5|1000");
  dxf_raw::raise_handseed(seeded);
  EXPECT_EQ(seeded[1], DxfTag::text(5, "1001"));
}

TEST(Splice, FreshDrawingIsUnchangedAndKeptExtrasReturn) {
  DxfTags written = tags_of(
      "0|SECTION;2|HEADER;9|$HANDSEED;5|40;0|ENDSEC;0|SECTION;2|ENTITIES;0|LINE;5|30;100|AcDbEntity;8|0;"
      "100|AcDbLine;0|ENDSEC;0|SECTION;2|OBJECTS;0|DICTIONARY;5|C;3|ACAD_GROUP;350|D;0|ENDSEC;0|EOF");
  doc::EntityStore model;
  model.insert(doc::Entity{doc::Handle(0x30), {}, doc::Line{}});
  doc::RawDxf empty;
  DxfTags copy = written;
  dxf_raw::splice(copy, {&empty, {&model}, {}}, {}, true);
  EXPECT_EQ(copy, written);

  doc::RawDxf raw;
  raw.entity_extras[doc::Handle(0x30)].tags = {{284, "1"}};
  raw.directory[doc::Handle(0x900)] = {"LAYER", "X"};
  doc::Entity live{doc::Handle(0x30), {}, doc::Line{}};
  live.common.xdata = {{1001, "APPX"}, {1000, "v"}};
  model.insert(live);
  copy = written;
  dxf_raw::splice(copy, {&raw, {&model}, {}}, {}, false);
  EXPECT_EQ(render(copy),
            "0|SECTION;2|HEADER;9|$HANDSEED;5|40;0|ENDSEC;0|SECTION;2|ENTITIES;0|LINE;5|30;100|AcDbEntity;8|0;"
            "284|1;100|AcDbLine;1001|APPX;1000|v;0|ENDSEC;0|SECTION;2|OBJECTS;0|DICTIONARY;5|C;3|ACAD_GROUP;350|D;"
            "0|ENDSEC;0|EOF;");
}
