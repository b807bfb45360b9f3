// A small drawing of every section read end to end through the opener.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "io/io.hpp"

namespace {

doc::Drawing open_fixture() {
  std::ifstream in(std::filesystem::path(VELLMORE_TEST_DATA) / "small_drawing.dxf", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  auto r = io::load(s.str(), "small_drawing.dxf");
  EXPECT_TRUE(r) << (r ? "" : r.error().to_string());
  return r ? std::move(r->drawing) : doc::Drawing::new_();
}

std::vector<std::uint64_t> handles(const doc::EntityStore& s) {
  std::vector<std::uint64_t> out;
  for (const auto& e : s) out.push_back(e->handle.value);
  return out;
}

TEST(SmallDrawing, HeaderAndTables) {
  doc::Drawing d = open_fixture();
  EXPECT_EQ(*d.header.get("INSUNITS"), doc::HeaderValue(std::int64_t{4}));
  EXPECT_EQ(*d.header.get("ACADVER"), doc::HeaderValue("AC1015"));
  EXPECT_EQ(*d.header.get("VIEWCTR"), doc::HeaderValue(geom::Vec3{50, 25, 0}));
  EXPECT_EQ(*d.header.get("VIEWSIZE"), doc::HeaderValue(80.0));
  EXPECT_EQ(d.handle_seed, 0x200u);
  const doc::Layer* walls = d.layer("Walls");
  ASSERT_TRUE(walls);
  EXPECT_FALSE(walls->on);
  EXPECT_EQ(walls->linetype, "DASHED");
  EXPECT_EQ(walls->lineweight, doc::Lineweight::hundredths(50));
  ASSERT_TRUE(d.layer("Doors"));  // named only by an entity
  const doc::Linetype* dashed = d.linetype("DASHED");
  ASSERT_TRUE(dashed);
  EXPECT_EQ(dashed->elements.size(), 2u);
  ASSERT_TRUE(d.text_style("Notes"));
  EXPECT_EQ(d.text_style("Notes")->font, "romans.shx");
  ASSERT_TRUE(d.dim_style("Arch"));
  EXPECT_EQ(d.dim_style("Arch")->arrow_size, 0.25);
  EXPECT_EQ(d.dim_style("Arch")->text_style, "Notes");
}

TEST(SmallDrawing, BlocksLayoutsAndDrawOrder) {
  doc::Drawing d = open_fixture();
  auto door = d.block("Door");
  ASSERT_TRUE(door);
  EXPECT_EQ(door->description, "single door");
  EXPECT_EQ(door->base, (geom::Vec3{1, 2, 0}));
  EXPECT_EQ(door->units, 4);
  EXPECT_EQ(handles(door->entities), (std::vector<std::uint64_t>{0x32, 0x33}));
  EXPECT_FALSE(d.block("*Model_Space"));
  EXPECT_FALSE(d.block("*Paper_Space"));
  ASSERT_EQ(d.layouts.size(), 1u);
  const doc::PaperLayout& sheet = d.layouts[0];
  EXPECT_EQ(sheet.name, "Sheet A");
  EXPECT_EQ(sheet.page_setup.device, "None");
  EXPECT_EQ(sheet.page_setup.paper, "ISO A4 (210.00 x 297.00 MM)");
  EXPECT_TRUE(sheet.page_setup.landscape);
  EXPECT_EQ(sheet.page_setup.paper_mm, std::optional<bool>(true));
  ASSERT_TRUE(sheet.limits);
  EXPECT_EQ(sheet.limits->max, (geom::Vec2{297, 210}));
  EXPECT_EQ(handles(sheet.entities), (std::vector<std::uint64_t>{0x43}));
  EXPECT_FALSE(d.active_layout);
  // The draw-order table moves line 40 behind everything else of model space.
  EXPECT_EQ(handles(d.model), (std::vector<std::uint64_t>{0x41, 0x42, 0x44, 0x40}));
  auto foobar = d.model.get(doc::Handle{0x44});
  ASSERT_TRUE(foobar);
  const auto* unknown = doc::kind_as<doc::Unknown>(*foobar);
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->dxf_type, "FOOBAR");
  // What the model does not hold of an entity (here its material) stays for the next save.
  ASSERT_TRUE(d.raw);
  ASSERT_TRUE(d.raw->entity_extras.contains(doc::Handle{0x41}));
  EXPECT_EQ(d.raw->entity_extras.at(doc::Handle{0x41}).tags, (std::vector<doc::RawTag>{{347, "1A"}}));
}

}  // namespace

namespace {

std::string fixture_text() {
  std::ifstream in(std::filesystem::path(VELLMORE_TEST_DATA) / "small_drawing.dxf", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Cut anywhere, or with any one line pair missing, the drawing opens or fails with a message.
TEST(SmallDrawing, DamagedCopiesNeverCrash) {
  std::string text = fixture_text();
  for (std::size_t cut = 0; cut < text.size(); cut += 5) {
    auto r = io::load(std::string_view(text).substr(0, cut), "cut.dxf");
    if (!r) {
      EXPECT_FALSE(r.error().to_string().empty()) << cut;
    }
  }
  std::vector<std::size_t> line_starts{0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') line_starts.push_back(i + 1);
  }
  for (std::size_t k = 0; k + 2 < line_starts.size(); k += 2) {
    std::string damaged = text.substr(0, line_starts[k]) + text.substr(line_starts[k + 2]);
    auto r = io::load(damaged, "pair.dxf");
    if (!r) {
      EXPECT_FALSE(r.error().to_string().empty()) << k;
    }
  }
}

}  // namespace
