#include <gtest/gtest.h>

#include <numbers>

#include "doc/extents.hpp"
#include "drawing_fixtures.hpp"

using namespace doc;
using geom::Extents;
using fixtures::expect_box;

namespace {
void add_member(Drawing& d, const std::string& block, EntityKind k, Common c = {}) {
  auto it = d.blocks.find(block);
  auto b = it == d.blocks.end() ? std::make_shared<Block>(Block::new_(block)) : std::make_shared<Block>(*it->second);
  b->entities.insert(Entity{Handle{0x900 + b->entities.size()}, std::move(c), std::move(k)});
  d.blocks[block] = b;
}
// Block "B" is the unit square (0, 0)..(1, 1).
Drawing with_unit_block() {
  Drawing d = fixtures::with_off_and_frozen_layers();
  add_member(d, "B", Line{{0, 0, 0}, {1, 1, 0}});
  return d;
}
Insert ref(std::string block, Vec3 at) {
  Insert i;
  i.block = std::move(block);
  i.insert = at;
  return i;
}
Extents box_of(const Drawing& d, const EntityKind& k) { return extents::entity_extents(d, Entity{Handle{1}, {}, k}); }
Attrib attrib(std::string tag, std::string value) {
  Attrib a;
  a.tag = std::move(tag);
  a.text.value = std::move(value);
  a.text.height = 1;
  a.text.insert = {20, 20, 0};
  return a;
}
}  // namespace

TEST(BlockExtents, PlacementGridAndClip) {
  const Drawing d = with_unit_block();
  Insert scaled = ref("B", {10, 0, 0});
  scaled.scale = {2, 3, 1};
  Insert turned = scaled;
  turned.rotation = std::numbers::pi / 2;
  Insert grid = scaled;
  grid.cols = 3, grid.rows = 2, grid.col_spacing = 5, grid.row_spacing = 4;
  Insert rows_only = scaled;
  rows_only.cols = 0, rows_only.rows = 5, rows_only.col_spacing = 5, rows_only.row_spacing = 4;
  Insert clipped = scaled;
  clipped.clip = ClipBoundary{{{0, 0}, {0.5, 0.5}}};
  Insert inverted = clipped;
  inverted.clip->inverted = true;
  struct Case {
    const char* what;
    Insert ins;
    double x0, y0, x1, y1;
  } const cases[] = {
      {"scaled", scaled, 10, 0, 12, 3},
      {"rotated", turned, 7, 0, 10, 2},
      {"grid", grid, 10, 0, 22, 7},
      {"rows only", rows_only, 10, 0, 12, 19},
      {"clipped", clipped, 10, 0, 11, 1.5},
      {"inverted clip", inverted, 10, 0, 12, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Extents b = box_of(d, c.ins);
    expect_box(b, c.x0, c.y0, c.x1, c.y1);
  }
}

TEST(BlockExtents, AttributesAndMissingBlocks) {
  Drawing d = with_unit_block();
  Attrib tag_def;
  tag_def.tag = "T";
  add_member(d, "TagsOnly", tag_def);
  Attrib def;
  def.tag = "F";
  add_member(d, "B", def, fixtures::on_layer("Frozen"));
  Insert only_attribs = ref("TagsOnly", {0, 0, 0});
  only_attribs.attribs = {attrib("T", "abc")};
  expect_box(box_of(d, only_attribs), 20, 20, 22.7, 21);
  Insert missing = ref("Nowhere", {0, 0, 0});
  missing.attribs = only_attribs.attribs;
  expect_box(box_of(d, missing), 20, 20, 22.7, 21);

  Insert hidden = ref("B", {0, 0, 0});
  hidden.attribs = {attrib("F", "abc"), attrib("X", "abc"), attrib("Y", "abc")};
  hidden.attribs[0].text.insert = {50, 50, 0};   // layer through its definition: frozen
  hidden.attribs[1].props.layer = "Off";         // off layers are left out here
  hidden.attribs[1].text.insert = {60, 60, 0};
  hidden.attribs[2].invisible = true;
  hidden.attribs[2].text.insert = {70, 70, 0};
  expect_box(box_of(d, hidden), 0, 0, 1, 1);
  // The space extents count off layers.
  d.model.insert(Entity{Handle{0x50}, {}, hidden});
  expect_box(d.extents(std::nullopt), 0, 0, 62.7, 61);
}

TEST(BlockExtents, MemberLayersAndSelfReference) {
  Drawing d = with_unit_block();
  add_member(d, "B", Line{{5, 5, 0}, {6, 6, 0}}, fixtures::on_layer("Off"));
  add_member(d, "B", Line{{9, 9, 0}, {10, 10, 0}}, fixtures::on_layer("Frozen"));
  expect_box(box_of(d, ref("B", {0, 0, 0})), 0, 0, 1, 1);
  d.model.insert(Entity{Handle{0x50}, {}, ref("B", {0, 0, 0})});
  expect_box(d.extents(std::nullopt), 0, 0, 6, 6);

  add_member(d, "Loop", Line{{0, 0, 0}, {1, 0, 0}});
  Insert self = ref("Loop", {1, 1, 0});
  add_member(d, "Loop", self);
  const Extents b = box_of(d, ref("Loop", {0, 0, 0}));
  EXPECT_FALSE(b.is_empty());
  expect_box(b, 0, 0, 16, 15);
}

TEST(BlockExtents, Dimensions) {
  Drawing d = with_unit_block();
  d.header.set("DIMSCALE", 2.0);
  Dimension r;
  r.kind.type = DimKind::Type::Radius;
  r.p15 = {3, 4, 0};
  r.style = "NoSuchStyle";
  expect_box(box_of(d, r), -0.9, -0.9, 3.9, 4.9);
  r.style = "Standard";  // text height 0.18 x style scale 1
  expect_box(box_of(d, r), -0.45, -0.45, 3.45, 4.45);
  r.block = "Missing";
  expect_box(box_of(d, r), -0.45, -0.45, 3.45, 4.45);
  r.block = "B";
  r.insertion_point = {10, 10, 0};
  expect_box(box_of(d, r), -0.45, -0.45, 11, 11);
  Dimension ord;
  ord.kind.type = DimKind::Type::Ordinate;
  ord.defpt = {100, 100, 0};
  ord.p13 = {0, 0, 0};
  ord.p14 = {1, 0, 0};
  ord.style = "None";
  d.header.set("DIMSCALE", std::string(" 0.5 "));
  expect_box(box_of(d, ord), -0.225, -0.225, 1.225, 0.225);
}

TEST(BlockExtents, Multileaders) {
  const Drawing d = with_unit_block();
  MLeader ml;
  ml.leaders = {{{0, 0, 0}, {2, 2, 0}}};
  ml.landing = {3, 2, 0};
  ml.text = MText{};
  ml.text->insert = {4, 2, 0};
  ml.text->height = 1;
  expect_box(box_of(d, ml), 0, 0, 4, 2);  // blank text adds its insertion point only
  ml.text->contents = "ab";
  expect_box(box_of(d, ml), 0, 0, 5.6, 2);
  ml.block = ref("Missing", {30, 30, 0});
  expect_box(box_of(d, ml), 0, 0, 5.6, 2);
  ml.block = ref("B", {30, 30, 0});
  expect_box(box_of(d, ml), 0, 0, 31, 31);
}

TEST(InsertAttribs, ResolveEscapeAndMatrix) {
  Common base;
  base.color = Color::from_index(1);
  base.layer = "Walls";
  EXPECT_EQ(AttribProps::resolve({}, base), base);
  AttribProps bylayer;
  bylayer.color = Color{};
  EXPECT_EQ(AttribProps::resolve(bylayer, base).color, Color{});
  EXPECT_EQ(AttribProps::resolve(bylayer, base).layer, "Walls");

  Attrib a;
  EXPECT_FALSE(Attrib::as_text(a));
  a.multiline = MultilineAttrib{};
  a.multiline->mtext.contents = "{\\C1;red}";
  a.multiline->read_as = "red";
  a.text.value = "red";
  EXPECT_EQ(Attrib::as_text(a)->contents, "{\\C1;red}");
  a.text.value = "a{b}c\\d\r\ne";
  EXPECT_EQ(Attrib::as_text(a)->contents, "a\\{b\\}c\\\\d\\Pe");
  a.text.value = "";
  EXPECT_EQ(Attrib::as_text(a)->contents, "");

  Insert ins;
  ins.insert = {3, 4, 9};
  EXPECT_EQ(Insert::matrix(ins, {0, 0}), (geom::Affine2{1, 0, 0, 1, 3, 4}));
  ins.scale = {-1, 1, 1};
  const Vec2 p = Insert::matrix(ins, {0, 0}).apply({1, 0});
  EXPECT_DOUBLE_EQ(p.x, 2);
  EXPECT_DOUBLE_EQ(p.y, 4);
  ins.scale = {2, 2, 1};
  const Vec2 at_base = Insert::matrix(ins, {1, 1}).apply({1, 1});
  EXPECT_DOUBLE_EQ(at_base.x, 3);
  EXPECT_DOUBLE_EQ(at_base.y, 4);
}
