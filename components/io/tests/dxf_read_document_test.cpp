#include "io/dxf_read.hpp"

#include <gtest/gtest.h>

#include "dxf_fixture.hpp"
#include "io/dxf_read_layouts.hpp"

namespace {

using io_test::dxf_file;
using io_test::dxf_text;
using io_test::Pairs;

doc::Drawing read_ok(const std::string& text) {
  auto r = io::dxf_read::read_document(text);
  EXPECT_TRUE(r) << (r ? "" : r.error().to_string());
  return r ? std::move(*r) : doc::Drawing::new_();
}

Pairs lines(const std::vector<std::string>& handles) {
  Pairs out;
  for (const auto& h : handles) {
    out.insert(out.end(), {{0, "LINE"}, {5, h}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}});
  }
  return out;
}

TEST(ReadDocument, FailuresOfTagsAndSections) {
  EXPECT_EQ(io::dxf_read::read_document("").error().to_string(), "not a DXF file");
  EXPECT_EQ(io::dxf_read::read_document(dxf_text({{0, "EOF"}})).error().to_string(), "no sections found");
}

TEST(ReadDocument, UnknownSectionsGiveTheBareDrawing) {
  auto d = read_ok(dxf_file({{"THUMBNAILIMAGE", {{90, "0"}}}, {"MYSECTION", {}}}));
  ASSERT_FALSE(d.layers.empty());
  EXPECT_EQ(d.layers[0].name, "0");
  EXPECT_EQ(*d.header.get("INSUNITS"), doc::HeaderValue(std::int64_t{0}));
  EXPECT_EQ(d.handle_seed, 256u);
  ASSERT_EQ(d.layouts.size(), 1u);
  EXPECT_EQ(d.layouts[0].name, "Layout1");
  EXPECT_TRUE(d.skip_counts.empty());
  EXPECT_TRUE(d.notes.empty());
}

TEST(ReadDocument, HandleSeed) {
  struct Case {
    std::string handseed;
    bool own_record;
    std::uint64_t want;
    std::string kept_object = "";  // an object above the program's own seed
  };
  const Case cases[] = {
      {"200", false, 0x400}, {"1000", false, 0x1000}, {"1000", true, 0x500}, {"1000", true, 0x601, "600"}};
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, Pairs>> sections{{"HEADER", {{9, "$HANDSEED"}, {5, c.handseed}}},
                                                        {"ENTITIES", lines({"3FF", "100"})}};
    if (c.own_record) {
      sections.push_back({"OBJECTS",
                          {{0, "DICTIONARY"},
                           {5, "C"},
                           {3, "VELLMORE_HANDSEED"},
                           {350, "D"},
                           {0, "XRECORD"},
                           {5, "D"},
                           {1, "500"}}});
      Pairs& objects = sections.back().second;
      if (!c.kept_object.empty()) objects.insert(objects.end(), {{0, "XRECORD"}, {5, c.kept_object}, {330, "C"}});
    }
    auto d = read_ok(dxf_file(sections));
    EXPECT_EQ(d.handle_seed, c.want) << c.handseed << " " << c.own_record;
  }
  // A handle in the wrap-around region does not raise the seed, and is only reserved while reading.
  auto d = read_ok(dxf_file({{"ENTITIES", lines({"FFFFFFFF00000010"})}}));
  EXPECT_EQ(d.handle_seed, 256u);
  EXPECT_TRUE(d.reserved_handles.empty());
  EXPECT_TRUE(d.model.contains(doc::Handle{0xFFFFFFFF00000010ull}));
}

TEST(ReadDocument, TwoHeadersAndUnsectionedRecords) {
  std::string text = dxf_text({{0, "SECTION"}, {2, "HEADER"}, {9, "$CLAYER"}, {8, "A"}, {0, "ENDSEC"},
                               {0, "LINE"},    {8, "0"},      {0, "CIRCLE"},  {0, "SECTION"},
                               {2, "HEADER"},  {9, "$CLAYER"}, {8, "B"},       {0, "ENDSEC"},  {0, "EOF"}});
  auto d = read_ok(text);
  EXPECT_EQ(*d.header.get("CLAYER"), doc::HeaderValue("B"));
  EXPECT_EQ(d.skip_counts.at("(no section)"), 2u);
  EXPECT_EQ(d.skip_counts.size(), 1u);
}

TEST(ReadDocument, ContentAfterEofIsIgnored) {
  const std::string clean = dxf_file({{"HEADER", {{9, "$ACADVER"}, {1, "AC1015"}}}, {"ENTITIES", lines({"2A"})}});
  const std::string marker = "0\nEOF\n";
  ASSERT_TRUE(clean.ends_with(marker));
  const std::string body = clean.substr(0, clean.size() - marker.size());
  const std::string cases[] = {
      clean + std::string(512, '\0'),                      // padding
      clean + "\x1A",                                       // an end-of-file character
      clean + clean,                                        // a second copy
      clean + "0\nLINE\n8\n0\n",                           // stray records
      body + "0\nEOF      \n",                              // trailing blanks on the marker
      body + "0\nEOF                      \r\n" + clean,     // ... with a copy after
  };
  const doc::Drawing want = read_ok(clean);
  for (const auto& text : cases) {
    const doc::Drawing d = read_ok(text);
    EXPECT_EQ(d.model.count(), 1u);
    EXPECT_EQ(d.skip_counts, want.skip_counts);
    EXPECT_EQ(d.notes, want.notes);
  }
}

TEST(ReadDocument, CountUnsectionedRecords) {
  auto t = io_test::tags({{0, "LINE"},
                          {0, "SECTION"},
                          {0, "SECTION"},
                          {0, "CIRCLE"},
                          {0, "ENDSEC"},
                          {0, "ARC"},
                          {0, "ENDSEC"},
                          {0, "POINT"},
                          {0, "EOF"}});
  EXPECT_EQ(io::dxf_read::count_unsectioned_records(t), 3u);
}

doc::Entity viewport(std::uint64_t handle, std::uint32_t id) {
  doc::Viewport vp;
  vp.id = id;
  return doc::Entity{doc::Handle{handle}, {}, vp};
}

doc::Entity line(std::uint64_t handle) { return doc::Entity{doc::Handle{handle}, {}, doc::Line{}}; }

std::vector<std::uint32_t> ids(const doc::PaperLayout& l) {
  std::vector<std::uint32_t> out;
  for (const auto& e : l.entities) {
    if (const auto* vp = doc::kind_as<doc::Viewport>(*e)) out.push_back(vp->id);
  }
  return out;
}

TEST(ReadDocument, ViewportNumbering) {
  doc::Drawing d = doc::Drawing::new_();
  d.layouts.clear();
  auto add = [&](std::string name, std::vector<doc::Entity> es) {
    auto l = doc::PaperLayout::new_(std::move(name), 1);
    for (auto& e : es) l.entities.insert(std::move(e));
    d.layouts.push_back(std::move(l));
  };
  add("Two", {viewport(1, 0), viewport(2, 0)});
  add("AfterLine", {line(3), viewport(4, 0), viewport(5, 0)});
  add("HasOne", {viewport(6, 0), viewport(7, 1)});
  add("FirstZero", {viewport(8, 0), viewport(9, 3)});
  add("Marked", {viewport(10, 0)});
  io::dxf_read::number_viewports(d, {"Marked"});
  EXPECT_EQ(ids(d.layouts[0]), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(ids(d.layouts[1]), (std::vector<std::uint32_t>{2, 3}));
  EXPECT_EQ(ids(d.layouts[2]), (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(ids(d.layouts[3]), (std::vector<std::uint32_t>{1, 3}));
  EXPECT_EQ(ids(d.layouts[4]), (std::vector<std::uint32_t>{0}));
}

TEST(ReadDocument, CoarseHatchNote) {
  EXPECT_FALSE(io::dxf_read::coarse_hatch_note(0));
  EXPECT_EQ(*io::dxf_read::coarse_hatch_note(1),
            "DXF: 1 hatch has more boundary curve points than Vellmore reads from one file; past that, elliptic and "
            "spline edges were read coarsely.");
  EXPECT_TRUE(io::dxf_read::coarse_hatch_note(100)->starts_with("DXF: 100 hatches have more"));
}

TEST(ReadDocument, SectionsLandInTheDrawing) {
  auto d = read_ok(dxf_file(
      {{"HEADER", {{9, "$INSUNITS"}, {70, "4"}}},
       {"TABLES",
        {{0, "TABLE"},   {2, "LAYER"},  {0, "LAYER"},      {5, "10"}, {2, "Walls"}, {62, "1"},
         {0, "ENDTAB"},  {0, "TABLE"},  {2, "BLOCK_RECORD"}, {0, "BLOCK_RECORD"}, {5, "1F"}, {2, "*Model_Space"},
         {0, "BLOCK_RECORD"}, {5, "20"}, {2, "Door"}, {0, "ENDTAB"}}},
       {"BLOCKS",
        {{0, "BLOCK"}, {2, "Door"}, {10, "1"}, {20, "2"}, {30, "0"}, {0, "LINE"}, {5, "30"}, {8, "0"}, {0, "ENDBLK"},
         {0, "BLOCK"}, {2, "*Model_Space"}, {0, "ENDBLK"}}},
       {"ENTITIES", lines({"40", "41"})}}));
  EXPECT_EQ(*d.header.get("INSUNITS"), doc::HeaderValue(std::int64_t{4}));
  ASSERT_TRUE(d.layer("Walls"));
  auto door = d.block("Door");
  ASSERT_TRUE(door);
  EXPECT_EQ(door->base, (geom::Vec3{1, 2, 0}));
  EXPECT_EQ(door->entities.size(), 1u);
  EXPECT_EQ(d.model.size(), 2u);
  EXPECT_FALSE(d.block("*Model_Space"));
}

}  // namespace
