// Kept records on save: unknown entities back in their places with their current handle, owner and
// layer; sequences with their members; header variables in the units they were read in.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "dxf_fixture.hpp"
#include "io/dxf_raw_splice.hpp"
#include "io/dxf_read.hpp"
#include "io/dxf_save.hpp"
#include "io/dxf_write.hpp"
#include "quill_dxf/read.hpp"
#include "quill_dxf/sections.hpp"
#include "quill_dxf/write.hpp"

namespace {

using quill_dxf::DwgVersion;

doc::Entity unknown(std::uint64_t h, std::string type, std::vector<doc::RawTag> tags) {
  return doc::Entity{doc::Handle(h), {}, doc::Unknown{std::move(type), std::move(tags)}};
}

doc::Entity line(std::uint64_t h) { return doc::Entity{doc::Handle(h), {}, doc::Line{{0, 0, 0}, {1, 1, 0}}}; }

// The tags of the file that opening the DXF text and saving it at the version gives; none when it
// does not open.
std::optional<quill_dxf::DxfTags> opened_and_saved(std::string_view text, DwgVersion version) {
  auto opened = io::dxf_read::read_document(text);
  if (!opened) return std::nullopt;
  std::string saved = io::dxf_bytes(*opened, version, false);
  auto tags = quill_dxf::read_tags(saved, quill_dxf::tag_limit());
  if (!tags) return std::nullopt;
  return std::move(*tags);
}

// Types and handles of the records of a section, "TYPE:HANDLE" each.
std::vector<std::string> records_of(const quill_dxf::DxfTags& tags, std::string_view section) {
  std::vector<std::string> out;
  for (const auto& s : quill_dxf::sections(tags)) {
    if (s.name != section) continue;
    for (const auto& r : quill_dxf::records(s.tags)) {
      std::string h;
      for (const auto& t : r.tags)
        if (t.code == 5) {
          h = t.value.to_text();
          break;
        }
      out.push_back(r.kind + ":" + h);
    }
  }
  return out;
}

}  // namespace

TEST(DxfWriteKept, UnknownEntitiesGoBackBetweenTheirNeighbours) {
  doc::Drawing d = doc::Drawing::new_();
  d.model.insert(line(0x10));
  d.model.insert(unknown(0x11, "HATCH", {{5, "11"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "Old"},
                                         {102, "{ACAD_REACTORS"}, {330, "99"}, {102, "}"}, {100, "AcDbHatch"},
                                         {2, "ANSI31"}, {1001, "APPX"}, {1000, "kept"}}));
  d.model.insert(line(0x12));
  d.model.insert(unknown(0x13, " EOF", {{8, "0"}}));  // a type with a blank is never written
  d.model.insert(unknown(0x14, "WIPEOUT", {{8, "0"}}));
  auto tags = io::dxf_write::write_document(d, DwgVersion::AC1032, DwgVersion::AC1032, false);
  std::vector<std::string> want{"LINE:10", "HATCH:11", "LINE:12", "WIPEOUT:14"};
  EXPECT_EQ(records_of(tags, "ENTITIES"), want);
  auto back = io::dxf_read::read_document(quill_dxf::write_text(tags, true));
  ASSERT_TRUE(back);
  for (const auto& e : back->model) {
    const auto* u = doc::kind_as<doc::Unknown>(*e);
    if (!u || u->dxf_type != "HATCH") continue;
    // The entity's own layer replaces the kept one; the reactor group is left out; extended data stays.
    std::vector<doc::RawTag> body;
    for (const auto& t : u->tags)
      if (t.code != 5 && t.code != 330) body.push_back(t);
    std::vector<doc::RawTag> want_body{{100, "AcDbEntity"}, {8, "0"}, {100, "AcDbHatch"}, {2, "ANSI31"},
                                       {1001, "APPX"}, {1000, "kept"}};
    EXPECT_EQ(body, want_body);
  }
}

TEST(DxfWriteKept, ReferencesOfUnknownEntitiesFollowTheRecordsWrittenAnew) {
  doc::Drawing d = doc::Drawing::new_();
  // The input's layer "0" had handle 77; the save writes the layer under a handle of its own.
  d.raw_mut().referenced_entries[doc::Handle(0x77)] = {"LAYER", "0"};
  d.model.insert(unknown(0x11, "LEADER", {{100, "AcDbEntity"}, {8, "0"}, {100, "AcDbLeader"}, {340, "77"},
                                          {341, "5000"}, {1001, "ACAD"}, {1005, "77"}}));
  auto tags = io::dxf_write::write_document(d, DwgVersion::AC1032, DwgVersion::AC1032, false);
  std::string layer_handle;
  for (const auto& s : quill_dxf::sections(tags))
    for (const auto& r : quill_dxf::records(s.tags)) {
      if (r.kind != "LAYER") continue;
      std::string handle, name;
      for (const auto& t : r.tags) {
        if (t.code == 5) handle = t.value.to_text();
        if (t.code == 2) name = t.value.to_text();
      }
      if (name == "0") layer_handle = handle;
    }
  ASSERT_FALSE(layer_handle.empty());
  ASSERT_NE(layer_handle, "77");
  std::map<int, std::string> refs;
  bool in_leader = false;
  for (const auto& t : tags) {
    if (t.code == 0) in_leader = t.value.to_text() == "LEADER";
    if (in_leader && (t.code == 340 || t.code == 341 || t.code == 1005)) refs[t.code] = t.value.to_text();
  }
  // A reference the output cannot resolve keeps its value.
  std::map<int, std::string> want{{340, layer_handle}, {341, "5000"}, {1005, layer_handle}};
  EXPECT_EQ(refs, want);
}

TEST(DxfWriteKept, MembersOfAKeptSequenceFollowTheirOwner) {
  doc::Drawing d = doc::Drawing::new_();
  // A draw order moved the end of the sequence ahead of its owner.
  d.model.insert(unknown(0x21, "SEQEND", {{330, "20"}, {100, "AcDbEntity"}, {8, "0"}}));
  d.model.insert(unknown(0x20, "POLYLINE", {{330, "1F"}, {100, "AcDbEntity"}, {8, "0"}, {66, "1"}, {70, "8"}}));
  d.model.insert(unknown(0x22, "VERTEX", {{330, "20"}, {100, "AcDbEntity"}, {8, "0"}, {10, "1"}, {20, "2"}}));
  // Members without an owner handle (older files) belong to the sequence before them.
  d.model.insert(unknown(0x30, "INSERT", {{8, "0"}, {66, "1"}, {2, "B"}}));
  d.model.insert(unknown(0x31, "ATTRIB", {{8, "0"}, {2, "T"}}));
  d.model.insert(unknown(0x32, "SEQEND", {{8, "0"}}));
  // A member without any owner is not written.
  d.model.insert(unknown(0x40, "VERTEX", {{8, "0"}}));
  auto tags = io::dxf_write::write_document(d, DwgVersion::AC1032, DwgVersion::AC1032, false);
  std::vector<std::string> want{"POLYLINE:20", "VERTEX:22", "SEQEND:21", "INSERT:30", "ATTRIB:31", "SEQEND:32"};
  EXPECT_EQ(records_of(tags, "ENTITIES"), want);
  for (const auto& s : quill_dxf::sections(tags)) {
    if (s.name != "ENTITIES") continue;
    for (const auto& r : quill_dxf::records(s.tags)) {
      if (r.kind != "ATTRIB") continue;
      const quill_dxf::DxfTag* owner = nullptr;
      for (const auto& t : r.tags)
        if (t.code == 330 && !owner) owner = &t;
      ASSERT_NE(owner, nullptr);
      EXPECT_EQ(owner->value.to_text(), "30");
    }
  }
}

TEST(DxfWriteKept, HeaderVariablesComeBackInTheirOwnUnits) {
  std::string text = io_test::dxf_file({{"HEADER",
                                         {{9, "$ACADVER"},
                                          {1, "AC1018"},
                                          {9, "$ANGBASE"},
                                          {50, "30.0"},
                                          {9, "$DIMJOGANG"},
                                          {40, "0.785398163397448"},
                                          {9, "$DIMDSEP"},
                                          {70, "44"},
                                          {9, "$CLAYER"},
                                          {8, "Walls"},
                                          {9, "$SOMEFUTUREVAR"},
                                          {40, "2.5"},
                                          {9, "$LIMMAX"},
                                          {10, "420.0"},
                                          {20, "297.0"},
                                          // Extents the (empty) model cannot measure stay as read.
                                          {9, "$EXTMIN"},
                                          {10, "1.0"},
                                          {20, "2.0"},
                                          {30, "-3.0"},
                                          {9, "$EXTMAX"},
                                          {10, "4.0"},
                                          {20, "5.0"},
                                          {30, "6.0"}}}});
  auto first = io::dxf_read::read_document(text);
  ASSERT_TRUE(first);
  auto second = io::dxf_read::read_document(io::dxf_bytes(*first, DwgVersion::AC1018, false));
  ASSERT_TRUE(second);
  auto third = io::dxf_read::read_document(io::dxf_bytes(*second, DwgVersion::AC1018, false));
  ASSERT_TRUE(third);
  for (const char* var : {"ANGBASE", "DIMJOGANG", "DIMDSEP", "CLAYER", "SOMEFUTUREVAR", "LIMMAX", "EXTMIN", "EXTMAX"}) {
    ASSERT_NE(first->header.get(var), nullptr) << var;
    ASSERT_NE(third->header.get(var), nullptr) << var;
    EXPECT_EQ(*first->header.get(var), *third->header.get(var)) << var;
  }
  EXPECT_EQ(*first->header.get("DIMDSEP"), doc::HeaderValue(","));
}

TEST(DxfWriteKept, AcdsDataKeepsTheRecordsOfWrittenSolids) {
  doc::RawDxf raw;
  raw.acds_data = {{70, "2"},         {0, "ACDSSCHEMA"}, {90, "0"},   {0, "ACDSRECORD"}, {90, "0"},
                   {320, "000001A2"}, {2, "ASM_Data"},   {0, "ACDSRECORD"}, {320, "1B0"}, {0, "ACDSRECORD"}};
  quill_dxf::DxfTags written{quill_dxf::DxfTag::text(0, "SECTION"), quill_dxf::DxfTag::text(2, "ENTITIES"),
                             quill_dxf::DxfTag::text(0, "3DSOLID"), quill_dxf::DxfTag::text(5, "1A2"),
                             quill_dxf::DxfTag::text(0, "ENDSEC"),  quill_dxf::DxfTag::text(0, "EOF")};
  quill_dxf::DxfTags older = written;
  io::dxf_raw::write_acds_data(older, raw, false);
  EXPECT_EQ(older, written);  // before AC1027 the section is never written
  io::dxf_raw::write_acds_data(written, raw, true);
  std::vector<std::string> types;
  for (const auto& t : written)
    if (t.code == 0) types.push_back(t.value.to_text());
  // The schema record stays, the record of the written solid stays, the others go; EOF stays last.
  std::vector<std::string> want{"SECTION", "3DSOLID", "ENDSEC", "SECTION", "ACDSSCHEMA", "ACDSRECORD", "ENDSEC", "EOF"};
  EXPECT_EQ(types, want);
  EXPECT_EQ(written[7], quill_dxf::DxfTag::integer(70, 2));  // the section's own values come first
  // Only the record of a solid that was erased: no section at all.
  quill_dxf::DxfTags erased{quill_dxf::DxfTag::text(0, "EOF")};
  raw.acds_data = {{0, "ACDSSCHEMA"}, {0, "ACDSRECORD"}, {320, "99"}};
  io::dxf_raw::write_acds_data(erased, raw, true);
  EXPECT_EQ(erased.size(), 1u);
}

TEST(DxfWriteKept, NamedPlotStylesFollowTheirKeptPlaceholders) {
  std::string text = io_test::dxf_file(
      {{"HEADER", {{9, "$ACADVER"}, {1, "AC1018"}}},
       {"TABLES",
        {{0, "TABLE"}, {2, "LAYER"}, {5, "2"}, {0, "LAYER"}, {5, "10"}, {100, "AcDbSymbolTableRecord"},
         {100, "AcDbLayerTableRecord"}, {2, "Walls"}, {70, "0"}, {62, "7"}, {6, "Continuous"}, {390, "F2"},
         {0, "ENDTAB"}}},
       {"ENTITIES",
        {{0, "LINE"}, {5, "20"}, {100, "AcDbEntity"}, {8, "Walls"}, {390, "F2"}, {100, "AcDbLine"}, {10, "0"},
         {20, "0"}, {30, "0"}, {11, "1"}, {21, "1"}, {31, "0"}}},
       {"OBJECTS",
        {{0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"}, {3, "ACAD_PLOTSTYLENAME"}, {350, "E"},
         {0, "ACDBDICTIONARYWDFLT"}, {5, "E"}, {330, "C"}, {100, "AcDbDictionary"}, {3, "Normal"}, {350, "F1"},
         {3, "Heavy"}, {350, "F2"}, {100, "AcDbDictionaryWithDefault"}, {340, "F1"},
         {0, "ACDBPLACEHOLDER"}, {5, "F1"}, {330, "E"}, {0, "ACDBPLACEHOLDER"}, {5, "F2"}, {330, "E"}}}});
  auto first = io::dxf_read::read_document(text);
  ASSERT_TRUE(first);
  ASSERT_NE(first->layer("Walls"), nullptr);
  ASSERT_EQ(first->layer("Walls")->plot_style, "Heavy");
  auto second = io::dxf_read::read_document(io::dxf_bytes(*first, DwgVersion::AC1018, false));
  ASSERT_TRUE(second);
  ASSERT_NE(second->layer("Walls"), nullptr);
  EXPECT_EQ(second->layer("Walls")->plot_style, "Heavy");
  ASSERT_EQ(second->model.size(), 1u);
  EXPECT_EQ((*second->model.begin())->common.plot_style, "Heavy");
}

TEST(DxfWriteKept, ClassRecordsCarryInstanceCountsFromAC1018On) {
  doc::Drawing d = doc::Drawing::new_();
  d.raw_mut().classes = {{{1, "ACAD_TABLE"}, {2, "AcDbTable"}, {3, "ObjectDBX Classes"}, {90, "1025"}, {91, "7"},
                          {280, "0"}, {281, "1"}},
                         {{1, "WIPEOUT"}, {2, "AcDbWipeout"}, {3, "WipeOut"}, {90, "127"}, {280, "0"}, {281, "1"}}};
  d.model.insert(unknown(0x60, "acad_table", {{100, "AcDbEntity"}, {8, "0"}}));
  d.model.insert(unknown(0x61, "ACAD_TABLE", {{100, "AcDbEntity"}, {8, "0"}}));
  auto classes_of = [&](DwgVersion v) {
    auto tags = io::dxf_write::write_document(d, v, v, v == DwgVersion::AC1015);
    std::vector<std::vector<int>> out;
    std::vector<std::int64_t> counts;
    for (const auto& s : quill_dxf::sections(tags)) {
      if (s.name != "CLASSES") continue;
      for (const auto& r : quill_dxf::records(s.tags)) {
        out.emplace_back();
        for (const auto& t : r.tags) {
          out.back().push_back(t.code);
          if (t.code == 91) counts.push_back(t.value.as_int());
        }
      }
    }
    return std::pair{out, counts};
  };
  auto [later, counts] = classes_of(DwgVersion::AC1018);
  std::vector<std::vector<int>> want{{1, 2, 3, 90, 91, 280, 281}, {1, 2, 3, 90, 91, 280, 281}};
  EXPECT_EQ(later, want);
  EXPECT_EQ(counts, (std::vector<std::int64_t>{2, 0}));
  auto [oldest, none] = classes_of(DwgVersion::AC1015);
  std::vector<std::vector<int>> want_old{{1, 2, 3, 90, 280, 281}, {1, 2, 3, 90, 280, 281}};
  EXPECT_EQ(oldest, want_old);
  EXPECT_TRUE(none.empty());
}

TEST(DxfWriteKept, ASecondSaveWritesEveryRecordUnderItsFirstHandle) {
  doc::Drawing d = doc::Drawing::new_();
  d.layers.push_back(doc::Layer::new_("Walls"));
  d.layouts.push_back(doc::PaperLayout::new_("Sheet", 1));
  doc::ObjectGroup g;
  g.name = "PAIR";
  g.members = {doc::Handle(0x60)};
  d.groups.push_back(g);
  // Out of handle order: model space gets a draw-order table in its block record's extension dictionary.
  d.model.insert(line(0x70));
  d.model.insert(line(0x60));
  d.header.set_text("CMLEADERSTYLE", "Standard");  // as the reader's defaults have it
  std::string first = io::dxf_bytes(d, DwgVersion::AC1032, false);
  auto back = io::dxf_read::read_document(first);
  ASSERT_TRUE(back);
  // A line drawn after opening takes a handle no input record has.
  back->model.insert(line(back->handle_seed));
  auto first_tags = quill_dxf::read_tags(first, quill_dxf::tag_limit());
  std::string second = io::dxf_bytes(*back, DwgVersion::AC1032, false);
  auto second_tags = quill_dxf::read_tags(second, quill_dxf::tag_limit());
  ASSERT_TRUE(first_tags && second_tags);
  // Kept records go back at the end of their section, so the order may differ; the handles may not.
  for (std::string_view section : {"TABLES", "BLOCKS", "OBJECTS"}) {
    auto a = records_of(*first_tags, section), b = records_of(*second_tags, section);
    std::ranges::sort(a);
    std::ranges::sort(b);
    EXPECT_EQ(a, b) << section;
  }
}

TEST(DxfWriteKept, SeedAndCurrentNamesTravelInTheProgramsRecords) {
  doc::Drawing d = doc::Drawing::new_();
  d.handle_seed = 0x480;
  d.header.set_text("CMLEADERSTYLE", "Callouts");
  d.header.set_text("UCSNAME", "Front");
  d.model.insert(line(0x60));
  auto back = io::dxf_read::read_document(io::dxf_bytes(d, DwgVersion::AC1032, false));
  ASSERT_TRUE(back);
  // The seed covers the records written again under their handles, and does not climb from save to save.
  EXPECT_GE(back->handle_seed, 0x480u);
  auto again = io::dxf_read::read_document(io::dxf_bytes(*back, DwgVersion::AC1032, false));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->handle_seed, back->handle_seed);
  EXPECT_EQ(*back->header.get("CMLEADERSTYLE"), doc::HeaderValue("Callouts"));
  EXPECT_EQ(*back->header.get("UCSNAME"), doc::HeaderValue("Front"));
  // The records are read into the drawing, not kept besides.
  for (const auto& o : back->raw->objects) EXPECT_NE(o.type_name, "XRECORD");
}

TEST(DxfWriteKept, AttributesAndVerticesKeepTheirHandlesAndWhatHangsOnThem) {
  std::string text = io_test::dxf_file(
      {{"HEADER", {{9, "$ACADVER"}, {1, "AC1018"}}},
       {"TABLES", {{0, "TABLE"}, {2, "APPID"}, {5, "9"}, {0, "APPID"}, {5, "12"}, {2, "MYAPP"}, {70, "0"}, {0, "ENDTAB"}}},
       {"BLOCKS",
        {{0, "BLOCK"}, {5, "40"}, {8, "0"}, {2, "B"}, {70, "2"}, {10, "0"}, {20, "0"}, {30, "0"}, {3, "B"},
         {0, "ATTDEF"}, {5, "41"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "1"}, {1, ""}, {3, "Date?"},
         {2, "DATE"}, {70, "0"}, {0, "ENDBLK"}, {5, "42"}, {8, "0"}}},
       {"ENTITIES",
        {{0, "INSERT"}, {5, "50"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockReference"}, {66, "1"}, {2, "B"},
         {10, "0"}, {20, "0"}, {30, "0"},
         {0, "ATTRIB"}, {5, "51"}, {102, "{ACAD_XDICTIONARY"}, {360, "70"}, {102, "}"}, {330, "50"},
         {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbText"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "1"},
         {1, "21/04/2020"}, {100, "AcDbAttribute"}, {2, "DATE"}, {70, "0"}, {1001, "MYAPP"}, {1000, "mine"},
         {0, "SEQEND"}, {5, "52"}, {330, "50"}, {100, "AcDbEntity"}, {8, "0"},
         {0, "POLYLINE"}, {5, "60"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDb3dPolyline"}, {66, "1"}, {10, "0"},
         {20, "0"}, {30, "0"}, {70, "8"},
         {0, "VERTEX"}, {5, "61"}, {330, "60"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbVertex"},
         {100, "AcDb3dPolylineVertex"}, {10, "1"}, {20, "2"}, {30, "0"}, {70, "32"},
         {0, "VERTEX"}, {5, "62"}, {330, "60"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbVertex"},
         {100, "AcDb3dPolylineVertex"}, {10, "3"}, {20, "4"}, {30, "0"}, {70, "32"},
         {0, "SEQEND"}, {5, "63"}, {330, "60"}, {100, "AcDbEntity"}, {8, "0"}}},
       {"OBJECTS",
        {{0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"}, {3, "MYAPP_LINKS"}, {350, "80"},
         // The attribute's field, in its extension dictionary.
         {0, "DICTIONARY"}, {5, "70"}, {330, "51"}, {100, "AcDbDictionary"}, {280, "1"}, {3, "ACAD_FIELD"},
         {360, "71"}, {0, "XRECORD"}, {5, "71"}, {330, "70"}, {100, "AcDbXrecord"}, {1, "field"},
         // A record that points at the second vertex.
         {0, "XRECORD"}, {5, "80"}, {330, "C"}, {100, "AcDbXrecord"}, {331, "62"}}}});
  auto tags = opened_and_saved(text, DwgVersion::AC1018);
  ASSERT_TRUE(tags);
  std::vector<std::string> members;
  for (const std::string& r : records_of(*tags, "ENTITIES"))
    if (r.starts_with("ATTRIB") || r.starts_with("VERTEX") || r.starts_with("SEQEND")) members.push_back(r);
  EXPECT_EQ(members, (std::vector<std::string>{"ATTRIB:51", "SEQEND:52", "VERTEX:61", "VERTEX:62", "SEQEND:63"}));
  // The attribute still owns its field and carries its extended data; the record still names the vertex.
  std::map<std::string, std::vector<std::pair<int, std::string>>> by_handle;
  for (const auto& s : quill_dxf::sections(*tags))
    for (const auto& r : quill_dxf::records(s.tags)) {
      std::string h;
      std::vector<std::pair<int, std::string>> body;
      for (const auto& t : r.tags) {
        if (t.code == 5 && h.empty()) h = t.value.to_text();
        body.emplace_back(t.code, t.value.to_text());
      }
      by_handle[h] = body;
    }
  auto has = [&](const std::string& h, int code, const std::string& value) {
    const auto& b = by_handle[h];
    return std::find(b.begin(), b.end(), std::pair{code, value}) != b.end();
  };
  EXPECT_TRUE(has("51", 360, "70"));
  EXPECT_TRUE(has("51", 1000, "mine"));
  EXPECT_TRUE(has("70", 330, "51"));
  EXPECT_TRUE(has("71", 1, "field"));
  EXPECT_TRUE(has("80", 331, "62"));
}

TEST(DxfWriteKept, UnknownEntitiesKeepTheOrderOfTheirGroups) {
  std::string text = io_test::dxf_file(
      {{"HEADER", {{9, "$ACADVER"}, {1, "AC1032"}}},
       {"ENTITIES",
        {{0, "ARC_DIMENSION"}, {5, "50"}, {102, "{ACAD_XDICTIONARY"}, {360, "70"}, {102, "}"},
         {102, "{ACAD_REACTORS"}, {330, "80"}, {102, "}"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"},
         {100, "AcDbDimension"}, {10, "1"}, {20, "2"}, {30, "0"}}},
       {"OBJECTS",
        {{0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"}, {3, "MYAPP_ASSOC"}, {350, "80"},
         {0, "DICTIONARY"}, {5, "70"}, {330, "50"}, {100, "AcDbDictionary"}, {280, "1"},
         {0, "XRECORD"}, {5, "80"}, {330, "C"}, {100, "AcDbXrecord"}, {1, "association"}}}});
  auto tags = opened_and_saved(text, DwgVersion::AC1032);
  ASSERT_TRUE(tags);
  std::vector<std::string> groups;
  for (const auto& s : quill_dxf::sections(*tags))
    for (const auto& r : quill_dxf::records(s.tags)) {
      if (r.kind != "ARC_DIMENSION") continue;
      for (const auto& t : r.tags)
        if (t.code == 102 || t.code == 360 || (t.code == 330 && !groups.empty() && groups.back() == "{ACAD_REACTORS"))
          groups.push_back(t.value.to_text());
    }
  EXPECT_EQ(groups, (std::vector<std::string>{"{ACAD_XDICTIONARY", "70", "}", "{ACAD_REACTORS", "80", "}"}));
}
