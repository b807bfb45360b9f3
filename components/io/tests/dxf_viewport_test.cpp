// VIEWPORT records: read with their view, flags, clip and layer settings, written back with the same,
// and the overall viewport added for a layout that has none.
#include <gtest/gtest.h>

#include <numbers>

#include "dxf_fixture.hpp"
#include "dxf_round_trip.hpp"
#include "dxf_test_util.hpp"
#include "io/dxf_read.hpp"
#include "io/dxf_read_viewport.hpp"
#include "io/dxf_save.hpp"
#include "io/dxf_tags_read.hpp"
#include "io/dxf_write_viewport.hpp"
#include "quill_dxf/sections.hpp"
#include "render/scene.hpp"

namespace {

using quill_dxf::DwgVersion;
using quill_dxf::DxfRecord;

constexpr double kPi = std::numbers::pi;

doc::Viewport viewport(const std::string& pairs) {
  io::dxf_read::DxfReadState state;
  state.layer_names = {{"1A", "Walls"}, {"1B", "walls"}, {"1C", "Doors"}};
  return io::dxf_read::convert_viewport(io::test::tags_of(pairs), state);
}

// The VIEWPORT records of the saved file's ENTITIES and paper-space blocks, in file order.
std::vector<DxfRecord> viewport_records(const quill_dxf::DxfTags& tags) {
  std::vector<DxfRecord> out;
  for (const auto& s : quill_dxf::sections(tags))
    if (s.name == "ENTITIES" || s.name == "BLOCKS")
      for (const DxfRecord& r : quill_dxf::records(s.tags))
        if (r.kind == "VIEWPORT") out.push_back(r);
  return out;
}

std::vector<std::string> texts(quill_dxf::TagSpan tags, std::int32_t code) {
  std::vector<std::string> out;
  for (const auto& t : tags)
    if (t.code == code) out.push_back(t.value.to_text());
  return out;
}

doc::Entity viewport_entity(std::uint64_t handle, doc::Viewport vp) {
  doc::Entity e{doc::Handle(handle), {}, std::move(vp)};
  return e;
}

quill_dxf::DxfTags saved(const doc::Drawing& d, DwgVersion version = DwgVersion::AC1032) {
  auto bytes = io::dxf_bytes(d, version, false);
  auto tags = quill_dxf::read_tags(bytes, quill_dxf::kDefaultTagLimit);
  EXPECT_TRUE(tags.has_value());
  return tags.value_or(quill_dxf::DxfTags{});
}

}  // namespace

TEST(DxfViewport, RecordGroups) {
  EXPECT_NEAR(viewport("51|-90").twist, 1.5 * kPi, 1e-12);
  EXPECT_NEAR(viewport("51|450").twist, 0.5 * kPi, 1e-12);
  EXPECT_EQ(viewport("51|nan").twist, 0.0);
  doc::Viewport turned = viewport("12|1;22|0;17|5;27|5;51|90");
  EXPECT_NEAR(turned.view_center.x, 5.0, 1e-12);
  EXPECT_NEAR(turned.view_center.y, 4.0, 1e-12);
  EXPECT_EQ(turned.target, (geom::Vec3{5, 5, 0}));
  for (const auto& [pairs, id] : std::vector<std::pair<std::string, std::uint32_t>>{
           {"69|0", 0}, {"69|40000", 0}, {"", 0}, {"69|2", 2}, {"69|-3", 0}})
    EXPECT_EQ(viewport(pairs).id, id) << pairs;
  EXPECT_FALSE(viewport("90|131072").on);
  doc::Viewport locked = viewport("90|16384");
  EXPECT_TRUE(locked.locked && locked.on);
  EXPECT_TRUE(viewport("").on);
  EXPECT_EQ(viewport("90|65536;340|2F").clip, doc::Handle(0x2F));
  EXPECT_FALSE(viewport("90|0;340|2F").clip);
  EXPECT_FALSE(viewport("90|65536;340|0").clip);
  EXPECT_FALSE(viewport("90|65536;340|zz").clip);
  doc::Viewport bare = viewport("");
  EXPECT_EQ(bare.width, 1.0);
  EXPECT_EQ(bare.height, 1.0);
  EXPECT_EQ(bare.view_height, 1.0);
  EXPECT_EQ(bare.view_dir, (geom::Vec3{0, 0, 1}));
  EXPECT_EQ(bare.lens, 50.0);
  doc::Viewport view = viewport("16|1;26|-1;36|1;42|35");
  EXPECT_EQ(view.view_dir, (geom::Vec3{1, -1, 1}));
  EXPECT_EQ(view.lens, 35.0);
}

TEST(DxfViewport, FrozenLayersAndColours) {
  // Handles first, in the letter case of the first handle; then the program's list, each name once;
  // handles inside 102 groups and unknown handles are no layers.
  doc::Viewport vp = viewport(
      "331|1A;102|{ACAD_REACTORS;331|1C;102|};341|1b;331|99;1001|VELLMORE;1000|VPFROZEN;1002|{;1000|B;1000|WALLS;"
      "1002|};1000|VPCOLORS;1002|{;1000|Walls;1000|red;1000|Roof;1000|no such colour;1000|Odd;1002|}");
  EXPECT_EQ(vp.frozen_layers, (std::vector<std::string>{"Walls", "B"}));
  ASSERT_EQ(vp.layer_colors.size(), 1u);
  EXPECT_EQ(vp.layer_colors[0].first, "Walls");
  EXPECT_EQ(vp.layer_colors[0].second, doc::Color::from_index(1));
}

TEST(DxfViewport, WrittenRecord) {
  doc::Drawing d = doc::Drawing::new_();
  d.ensure_layer("WALLS");
  doc::Viewport base;
  base.center = {5, 4, 0};
  base.width = 10;
  base.height = 8;
  base.view_height = 20;
  base.id = 1;
  d.layouts[0].entities.insert(viewport_entity(0x100, base));
  doc::Viewport off = base;
  off.id = 0;
  off.on = false;
  d.layouts[0].entities.insert(viewport_entity(0x101, off));
  doc::Viewport big = base;
  big.id = 40000;
  big.twist = -kPi / 2;
  big.view_center = {1, 0};
  big.frozen_layers = {"Walls", "Ghost"};
  big.clip = doc::Handle(0x200);
  d.layouts[0].entities.insert(viewport_entity(0x102, big));
  doc::Viewport gone = base;
  gone.id = 0;
  gone.clip = doc::Handle(0x999);
  gone.layer_colors = {{"Walls", doc::Color::from_index(3)}};
  gone.twist = 4 * kPi;
  d.layouts[0].entities.insert(viewport_entity(0x103, gone));
  d.layouts[0].entities.insert(doc::Entity{doc::Handle(0x200), {}, doc::Circle{{1, 1, 0}, 2}});

  auto tags = saved(d);
  auto recs = viewport_records(tags);
  ASSERT_EQ(recs.size(), 4u);
  using io::dxf_read::tag_int;
  using io::dxf_read::tag_f64;
  EXPECT_EQ(tag_int(recs[0].tags, 68), 1);
  EXPECT_EQ(tag_int(recs[1].tags, 68), 0);
  EXPECT_EQ(tag_int(recs[1].tags, 69), 0);
  EXPECT_EQ(tag_int(recs[1].tags, 90), 32768 + 131072);
  EXPECT_EQ(tag_int(recs[2].tags, 68), 32767);
  EXPECT_EQ(tag_int(recs[2].tags, 69), 40000);
  EXPECT_NEAR(tag_f64(recs[2].tags, 51).value_or(0), 270.0, 1e-9);
  EXPECT_NEAR(tag_f64(recs[2].tags, 12).value_or(9), 0.0, 1e-12);
  EXPECT_NEAR(tag_f64(recs[2].tags, 22).value_or(9), -1.0, 1e-12);
  EXPECT_EQ(tag_int(recs[2].tags, 90), 32768 + 65536);
  EXPECT_EQ(io::dxf_read::tag_text(recs[2].tags, 340), "200");
  // WALLS by its layer record's handle, Ghost in the program's list; frozen layers before 90, 340 after.
  std::vector<std::string> frozen = texts(recs[2].tags, 331);
  ASSERT_EQ(frozen.size(), 1u);
  std::vector<std::int32_t> order;
  for (const auto& t : recs[2].tags)
    if (t.code == 331 || t.code == 90 || t.code == 340) order.push_back(t.code);
  EXPECT_EQ(order, (std::vector<std::int32_t>{331, 90, 340}));
  EXPECT_EQ(texts(recs[2].tags, 1000), (std::vector<std::string>{"VPFROZEN", "Ghost"}));
  EXPECT_FALSE(tag_f64(recs[3].tags, 51));
  EXPECT_EQ(tag_int(recs[3].tags, 90), 32768);
  EXPECT_FALSE(io::dxf_read::first_tag(recs[3].tags, 340));
  EXPECT_EQ(texts(recs[3].tags, 1001), (std::vector<std::string>{"VELLMORE"}));
  EXPECT_EQ(texts(recs[3].tags, 1000).front(), "VPCOLORS");

  auto old = viewport_records(saved(d, DwgVersion::AC1015));
  ASSERT_EQ(old.size(), 4u);
  EXPECT_EQ(texts(old[2].tags, 341).size(), 1u);
  EXPECT_TRUE(texts(old[2].tags, 331).empty());
}

TEST(DxfViewport, OverallViewportAddedOnceBeforeTheFirst) {
  doc::Drawing d = doc::Drawing::new_();
  d.layouts[0].page_setup.scale = 2.0;
  doc::Viewport a;
  a.id = 2;
  a.width = a.height = a.view_height = 1;
  doc::Viewport b = a;
  b.id = 3;
  d.layouts[0].entities.insert(viewport_entity(0x100, a));
  d.layouts[0].entities.insert(viewport_entity(0x101, b));
  // The second layout has its own overall viewport, after another one: nothing is added there.
  doc::Viewport one = a;
  one.id = 1;
  d.layouts[1].entities.insert(viewport_entity(0x110, b));
  d.layouts[1].entities.insert(viewport_entity(0x111, one));
  auto recs = viewport_records(saved(d));
  std::vector<std::string> marks;
  for (const DxfRecord& r : recs) {
    auto handle = io::dxf_read::tag_text(r.tags, 5).value_or("");
    auto m = texts(r.tags, 1000);
    marks.push_back(m.empty() ? handle : m.front());
  }
  // Layout order of the writer: the current layout first.
  std::vector<std::string> want1 = {"PAPERVIEW", "100", "101", "111", "110"};
  std::vector<std::string> want2 = {"111", "110", "PAPERVIEW", "100", "101"};
  EXPECT_TRUE(marks == want1 || marks == want2) << ::testing::PrintToString(marks);
  for (const DxfRecord& r : recs) {
    if (texts(r.tags, 1000).empty()) continue;
    auto sheet = render::scene::layout_paper(d, d.layouts[0].name);
    ASSERT_TRUE(sheet);
    EXPECT_NEAR(io::dxf_read::tag_f64(r.tags, 40).value_or(0), sheet->width / 2, 1e-9);
    EXPECT_NEAR(io::dxf_read::tag_f64(r.tags, 45).value_or(0), sheet->height / 2, 1e-9);
    EXPECT_EQ(io::dxf_read::tag_int(r.tags, 69), 1);
  }
  // Reading the file back drops the added viewport and keeps the numbers of the others.
  auto back = io::dxf_read::read_document(io::dxf_bytes(d, DwgVersion::AC1032, false));
  ASSERT_TRUE(back.has_value());
  const doc::PaperLayout* l = back->layout(d.layouts[0].name);
  ASSERT_NE(l, nullptr);
  std::vector<std::uint32_t> ids;
  for (const auto& e : l->entities)
    if (const auto* vp = doc::kind_as<doc::Viewport>(*e)) ids.push_back(vp->id);
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{2, 3}));
}

TEST(DxfViewport, ReadAndWrittenBackUnchanged) {
  const io_test::Pairs tables = {
      {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {5, "1A"}, {100, "AcDbSymbolTableRecord"}, {100, "AcDbLayerTableRecord"},
      {2, "Walls"}, {70, "0"}, {62, "7"}, {6, "CONTINUOUS"}, {0, "ENDTAB"}};
  const io_test::Pairs entities = {
      {0, "VIEWPORT"}, {5, "4A"}, {330, "C"}, {100, "AcDbEntity"}, {67, "1"}, {8, "0"}, {100, "AcDbViewport"},
      {10, "17.25"}, {20, "11.5"}, {30, "0"}, {40, "36.3"}, {41, "27.1"}, {68, "1"}, {69, "1"}, {12, "17.25"},
      {22, "11.5"}, {45, "27.1"}, {90, "32864"},
      {0, "VIEWPORT"}, {5, "4B"}, {330, "C"}, {100, "AcDbEntity"}, {67, "1"}, {8, "0"}, {100, "AcDbViewport"},
      {10, "5"}, {20, "6"}, {30, "0"}, {40, "8"}, {41, "6"}, {68, "2"}, {69, "2"}, {12, "1.5"}, {22, "-2"},
      {16, "1"}, {26, "-1"}, {36, "1"}, {17, "3"}, {27, "4"}, {37, "0.5"}, {42, "35"}, {45, "12"}, {51, "30"},
      {331, "1A"}, {90, "16384"}, {1001, "VELLMORE"}, {1000, "VPFROZEN"}, {1002, "{"}, {1000, "Ghost"},
      {1002, "}"}, {1000, "VPCOLORS"}, {1002, "{"}, {1000, "Walls"}, {1000, "blue"}, {1002, "}"}};
  auto d = io::dxf_read::read_document(io_test::dxf_file({{"TABLES", tables}, {"ENTITIES", entities}}));
  ASSERT_TRUE(d.has_value());
  const doc::PaperLayout* l = nullptr;
  for (const auto& x : d->layouts)
    if (!x.entities.empty()) l = &x;
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->entities.size(), 2u);
  auto it = l->entities.begin();
  const auto& first = std::get<doc::Viewport>((*it)->kind);
  const auto& second = std::get<doc::Viewport>((*++it)->kind);
  EXPECT_EQ(first.id, 1u);
  EXPECT_EQ(first.view_center, (geom::Vec2{17.25, 11.5}));
  EXPECT_EQ(second.frozen_layers, (std::vector<std::string>{"Walls", "Ghost"}));
  EXPECT_EQ(second.layer_colors.size(), 1u);
  EXPECT_TRUE(second.locked);
  EXPECT_EQ(second.lens, 35.0);
  EXPECT_EQ(second.target, (geom::Vec3{3, 4, 0.5}));

  for (bool binary : {false, true}) {
    auto back = io::dxf_read::read_document(io::dxf_bytes(*d, DwgVersion::AC1032, binary));
    ASSERT_TRUE(back.has_value());
    const doc::PaperLayout* lb = back->layout(l->name);
    ASSERT_NE(lb, nullptr);
    std::vector<std::string> diffs;
    io::test::compare_store(l->entities, lb->entities, l->name, diffs);
    for (const auto& diff : diffs) ADD_FAILURE() << (binary ? "binary: " : "ASCII: ") << diff;
  }
}
