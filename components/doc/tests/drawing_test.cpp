#include <gtest/gtest.h>

#include <limits>

#include "doc/drawing.hpp"
#include "drawing_fixtures.hpp"

using namespace doc;

namespace {
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

using fixtures::on_layer;
EntityKind a_line() { return Line{{0, 0, 0}, {1, 1, 0}}; }

std::shared_ptr<const Block> block_with(std::string name, std::vector<std::uint64_t> handles = {}) {
  auto b = std::make_shared<Block>(Block::new_(std::move(name)));
  for (auto h : handles) b->entities.insert(Entity{Handle{h}, Common{}, Line{}});
  return b;
}
}  // namespace

TEST(Drawing, NewHasDefaultTablesModelSpaceAndTwoLayouts) {
  const Drawing d = Drawing::new_();
  ASSERT_EQ(d.layers.size(), 2u);
  EXPECT_EQ(d.layers[0].name, "0");
  EXPECT_TRUE(d.layers[0].plot);
  EXPECT_EQ(d.layers[1].name, "Defpoints");
  EXPECT_FALSE(d.layers[1].plot);
  EXPECT_EQ(d.layers[1].color, Color::from_index(7));
  ASSERT_EQ(d.linetypes.size(), 3u);
  EXPECT_EQ(d.linetypes[2].name, "Continuous");
  EXPECT_EQ(d.linetypes[2].description, "Solid line");
  EXPECT_TRUE(d.linetypes[2].elements.empty());
  EXPECT_EQ(d.text_styles.at(0).font, "Vellmore Stroke");
  EXPECT_EQ(d.dim_styles.at(0).name, "Standard");
  EXPECT_EQ(d.mleader_styles.at(0).dogleg, 0.36);
  EXPECT_EQ(d.table_styles.at(0).margin, 0.06);
  EXPECT_EQ(d.mline_styles.at(0).name, "STANDARD");
  ASSERT_EQ(d.layouts.size(), 2u);
  EXPECT_EQ(d.layouts[0].name, "Layout1");
  EXPECT_EQ(d.layouts[0].tab_order, 1u);
  EXPECT_EQ(d.layouts[1].name, "Layout2");
  EXPECT_EQ(d.layouts[1].tab_order, 2u);
  EXPECT_EQ(d.layouts[0].page_setup, PageSetup::default_());
  EXPECT_FALSE(d.layouts[0].ucs_name);
  EXPECT_TRUE(d.model.empty());
  EXPECT_TRUE(d.header.empty());
  EXPECT_EQ(d.anno_scales.size(), 33u);
  EXPECT_EQ(d.handle_seed, 256u);
  EXPECT_FALSE(d.active_layout);
  EXPECT_FALSE(d.refedit);
  EXPECT_EQ(*d.raw, RawDxf{});
  EXPECT_EQ(d.constraint_settings.auto_types.size(), 9u);
  EXPECT_EQ(d.constraint_settings.bar_transparency, 50u);
}

TEST(Drawing, NewMetric) {
  const Drawing d = Drawing::new_metric();
  EXPECT_EQ(d.anno_scales.size(), 17u);
  ASSERT_EQ(d.dim_styles.size(), 2u);
  EXPECT_EQ(d.dim_styles[1].name, "ISO-25");
  ASSERT_EQ(d.mleader_styles.size(), 1u);
  EXPECT_EQ(d.mleader_styles[0].arrow_size, 2.5);
  EXPECT_EQ(d.mleader_styles[0].dogleg, 5.0);
  ASSERT_EQ(d.table_styles.size(), 1u);
  EXPECT_EQ(d.table_styles[0].text_height, 2.5);
  EXPECT_EQ(d.table_styles[0].margin, 1.0);
  EXPECT_EQ(d.header.text_or("DIMSTYLE", ""), "ISO-25");
  EXPECT_EQ(d.header.int_or("INSUNITS", 0), 4);
  EXPECT_EQ(d.header.int_or("MEASUREMENT", 0), 1);
}

TEST(Drawing, BlockAndLayoutConstructors) {
  const struct {
    const char* name;
    bool anonymous;
  } cases[] = {{"*U12", true}, {"*Model_Space", true}, {"door", false}, {"U*", false}, {"", false}};
  for (const auto& c : cases) {
    const Block b = Block::new_(c.name);
    EXPECT_EQ(b.anonymous, c.anonymous) << c.name;
    EXPECT_EQ(b.name, c.name);
    EXPECT_TRUE(b.explodable);
    EXPECT_EQ(b.units, 0u);
    EXPECT_EQ(b.base, (Vec3{}));
    EXPECT_FALSE(b.xref_path);
    EXPECT_FALSE(b.array);
    EXPECT_TRUE(b.entities.empty());
  }
  const PaperLayout l = PaperLayout::new_("Layout1", 1);
  EXPECT_EQ(l.tab_order, 1u);
  EXPECT_EQ(l.page_setup.device, "None");
  EXPECT_TRUE(l.entities.empty());
}

TEST(Drawing, NameLookupsIgnoreCaseButSpaceDoesNot) {
  Drawing d = Drawing::new_();
  EXPECT_NE(d.layer("DEFPOINTS"), nullptr);
  EXPECT_NE(d.linetype("continuous"), nullptr);
  EXPECT_NE(d.text_style("STANDARD"), nullptr);
  EXPECT_NE(d.dim_style("standard"), nullptr);
  EXPECT_EQ(d.layer("missing"), nullptr);
  ASSERT_NE(d.layout("layout1"), nullptr);
  EXPECT_EQ(d.layout("layout1")->name, "Layout1");
  EXPECT_EQ(d.space("layout1"), nullptr);
  EXPECT_EQ(d.space("Layout1"), &d.layouts[0].entities);
  EXPECT_EQ(d.space(std::nullopt), &d.model);
  ASSERT_NE(d.anno_scale("  1:50\t"), nullptr);
  EXPECT_EQ(d.anno_scale("  1:50\t")->drawing_units, 50.0);
}

TEST(Drawing, BlockLookupExactFirstThenAnyCaseInNameOrder) {
  Drawing d = Drawing::new_();
  d.blocks["Door"] = block_with("Door");
  EXPECT_EQ(d.block("DOOR"), d.blocks["Door"]);
  d.blocks["DOOR"] = block_with("DOOR");
  EXPECT_EQ(d.block("DOOR"), d.blocks["DOOR"]);
  EXPECT_EQ(d.block("door"), d.blocks["DOOR"]);  // "DOOR" sorts before "Door"
  EXPECT_EQ(d.block("window"), nullptr);
}

TEST(Drawing, NextHandle) {
  struct Case {
    const char* what;
    std::uint64_t seed;
    std::vector<std::uint64_t> directory;  // handles the kept records use
    std::vector<std::uint64_t> model;
    std::uint64_t want;
  };
  const Case cases[] = {
      {"seed free", 256, {}, {}, 256},
      {"seed in kept records", 256, {256, 257}, {}, 258},
      {"zero is never given", 0, {}, {}, 1},
      // A stale seed never hands out a handle an entity already holds.
      {"store below wrap region", 300, {}, {300}, 301},
      {"run in store and kept records", 300, {301}, {300, 302}, 303},
      {"largest value", kMax, {}, {}, kMax},
      {"wraps past the largest value", kMax, {kMax}, {}, Drawing::kWrapRegion},
      {"store in wrap region", Drawing::kWrapRegion, {}, {Drawing::kWrapRegion}, Drawing::kWrapRegion + 1},
  };
  for (const auto& c : cases) {
    Drawing d = Drawing::new_();
    d.handle_seed = c.seed;
    for (auto h : c.directory) d.raw_mut().directory[Handle{h}] = {"LAYER", "X"};
    for (auto h : c.model) d.model.insert(Entity{Handle{h}, Common{}, Line{}});
    EXPECT_EQ(d.next_handle(), Handle{c.want}) << c.what;
    EXPECT_EQ(d.handle_seed, c.seed) << c.what;
  }
}

TEST(Drawing, NextHandleSkipsReservedLayoutAndBlockHandles) {
  for (const std::uint64_t w : {std::uint64_t{300}, Drawing::kWrapRegion}) {
    Drawing d = Drawing::new_();
    d.handle_seed = w;
    d.reserved_handles.insert(Handle{w});
    d.blocks["A"] = block_with("A");
    d.blocks["B"] = block_with("B", {w + 1});
    d.layouts[1].entities.insert(Entity{Handle{w + 2}, Common{}, Line{}});
    EXPECT_EQ(d.next_handle(), Handle{w + 3}) << w;
  }
  // Blocks whose handle ranges overlap, and a walk that wraps around past the largest handle.
  Drawing overlap = Drawing::new_();
  overlap.handle_seed = 300;
  overlap.blocks["A"] = block_with("A", {300, 305});
  overlap.blocks["B"] = block_with("B", {301, 302});
  overlap.layouts[0].entities.insert(Entity{Handle{303}, Common{}, Line{}});
  overlap.model.insert(Entity{Handle{304}, Common{}, Line{}});
  EXPECT_EQ(overlap.next_handle(), Handle{306});
  Drawing wrap = Drawing::new_();
  wrap.handle_seed = kMax;
  wrap.blocks["W"] = block_with("W", {Drawing::kWrapRegion, kMax});
  EXPECT_EQ(wrap.next_handle(), Handle{Drawing::kWrapRegion + 1});
  // A run of taken handles is skipped as a whole.
  Drawing run = Drawing::new_();
  run.handle_seed = 10;
  for (std::uint64_t h = 10; h < 20; ++h) run.raw_mut().directory[Handle{h}] = {"LAYER", std::to_string(h)};
  EXPECT_EQ(run.next_handle(), Handle{20});
}

TEST(Drawing, AddEntityAllocatesAndAdvancesSeed) {
  Drawing d = Drawing::new_();
  auto h = d.add_entity(std::nullopt, Common{}, a_line());
  ASSERT_TRUE(h);
  EXPECT_EQ(*h, Handle{256});
  EXPECT_EQ(d.handle_seed, 257u);
  auto h2 = d.add_entity("Layout2", on_layer("Walls"), a_line());
  ASSERT_TRUE(h2);
  EXPECT_EQ(*h2, Handle{257});
  EXPECT_NE(d.layer("walls"), nullptr);
  EXPECT_EQ(d.entity(*h2)->common.layer, "Walls");
  EXPECT_EQ(d.space_of(*h2), (Space{"Layout2"}));
  EXPECT_EQ(d.space_of(*h), Space{});

  d.handle_seed = kMax;
  auto top = d.add_entity(std::nullopt, Common{}, a_line());
  ASSERT_TRUE(top);
  EXPECT_EQ(*top, Handle{kMax});
  EXPECT_EQ(d.handle_seed, Drawing::kWrapRegion);
}

TEST(Drawing, AddEntityNeverReplacesALiveEntity) {
  // An entity put into a store directly, at the handle the seed names.
  Drawing d = Drawing::new_();
  d.model.insert(Entity{Handle{256}, Common{}, Circle{{0, 0, 0}, 1}});
  d.blocks["B"] = block_with("B", {257});
  auto h = d.add_entity(std::nullopt, Common{}, a_line());
  ASSERT_TRUE(h);
  EXPECT_EQ(*h, Handle{258});
  EXPECT_EQ(d.handle_seed, 259u);
  EXPECT_EQ(d.model.count(), 2u);
  EXPECT_TRUE(std::holds_alternative<Circle>(d.model.get(Handle{256})->kind));
}

TEST(Drawing, AddEntityToUnknownSpaceLeavesTheDrawingAsItWas) {
  Drawing d = Drawing::new_();
  const std::size_t layers = d.layers.size();
  auto r = d.add_entity("layout1", on_layer("NEW"), a_line());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "no such space layout1");
  EXPECT_EQ(d.layer("NEW"), nullptr);
  EXPECT_EQ(d.layers.size(), layers);
  EXPECT_EQ(d.handle_seed, 256u);
  EXPECT_TRUE(d.model.empty());
  EXPECT_TRUE(d.layouts[0].entities.empty());
}

TEST(Drawing, EnsureLayer) {
  Drawing d = Drawing::new_();
  EXPECT_FALSE(d.ensure_layer("defpoints"));
  EXPECT_TRUE(d.ensure_layer("Walls"));
  EXPECT_FALSE(d.ensure_layer("WALLS"));
  EXPECT_EQ(d.layers.size(), 3u);
  EXPECT_EQ(d.layers.back().linetype, "Continuous");
}

TEST(Drawing, FindAndRemoveOverSpacesButNotBlocks) {
  Drawing d = Drawing::new_();
  auto in_model = *d.add_entity(std::nullopt, Common{}, a_line());
  auto in_layout = *d.add_entity("Layout1", Common{}, a_line());
  d.blocks["B"] = block_with("B", {9000});
  EXPECT_EQ(d.entity(Handle{9000}), nullptr);
  EXPECT_EQ(d.space_of(Handle{9000}), std::nullopt);
  EXPECT_EQ(d.remove_entity(Handle{9000}), nullptr);
  EXPECT_TRUE(d.blocks["B"]->entities.contains(Handle{9000}));

  auto removed = d.remove_entity(in_layout);
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(removed->handle, in_layout);
  EXPECT_EQ(d.entity(in_layout), nullptr);
  EXPECT_NE(d.remove_entity(in_model), nullptr);
  EXPECT_TRUE(d.model.empty());
}

TEST(Drawing, DimensionHandlesKeepOrderAndDropOthers) {
  Drawing d = Drawing::new_();
  auto dim1 = *d.add_entity("Layout1", Common{}, Dimension{});
  auto line = *d.add_entity(std::nullopt, Common{}, a_line());
  auto dim2 = *d.add_entity(std::nullopt, Common{}, Dimension{});
  const std::vector<Handle> asked{dim2, line, Handle{5}, dim1};
  EXPECT_EQ(d.dimension_handles(asked), (std::vector<Handle>{dim2, dim1}));
}

TEST(Drawing, UnusedBlockName) {
  Drawing d = Drawing::new_();
  EXPECT_EQ(d.unused_block_name("A"), "A1");
  d.blocks["A1"] = block_with("A1");
  d.blocks["a2"] = block_with("a2");
  EXPECT_EQ(d.unused_block_name("A"), "A3");
}

TEST(Drawing, EntityShownAndCountsForExtents) {
  Drawing d = fixtures::with_off_and_frozen_layers();
  struct Case {
    const char* what;
    Entity e;
    bool shown, counts;
  };
  Entity invisible{Handle{1}, Common{}, Line{}};
  invisible.common.visible = false;
  const Case cases[] = {
      {"plain", {Handle{2}, Common{}, Line{}}, true, true},
      {"missing layer", {Handle{3}, on_layer("Nowhere"), Line{}}, true, true},
      {"off layer", {Handle{4}, on_layer("OFF"), Line{}}, false, true},
      {"frozen layer", {Handle{5}, on_layer("frozen"), Line{}}, false, false},
      {"invisible", invisible, false, false},
      {"hidden", {Handle{6}, Common{}, Line{}}, false, false},
  };
  d.hidden.insert(Handle{6});
  for (const auto& c : cases) {
    EXPECT_EQ(d.entity_shown(c.e), c.shown) << c.what;
    EXPECT_EQ(d.counts_for_extents(c.e), c.counts) << c.what;
  }
}

TEST(Drawing, ModifyEntity) {
  Drawing d = Drawing::new_();
  auto h = *d.add_entity("Layout2", Common{}, a_line());
  const Drawing snapshot = d;
  ASSERT_TRUE(d.modify_entity(h, [](Entity& e) {
    e.common.layer = "Edited";
    e.handle = Handle{1};  // an edit cannot move the entity away from its handle
  }));
  EXPECT_EQ(d.entity(h)->common.layer, "Edited");
  EXPECT_EQ(d.entity(h)->handle, h);
  EXPECT_EQ(snapshot.entity(h)->common.layer, "0");
  auto missing = d.modify_entity(Handle{77}, [](Entity&) {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(), "no such entity Handle(77)");
}

TEST(Drawing, CloneStaysUnchangedAfterEditsOfTheClone) {
  Drawing original = Drawing::new_();
  auto h = *original.add_entity(std::nullopt, Common{}, a_line());
  auto p = *original.add_entity("Layout1", Common{}, a_line());
  original.blocks["B"] = block_with("B", {5000});
  original.raw_mut().objects.push_back({"XRECORD", {{1, "x"}}, Handle{0x99}});

  Drawing clone = original;
  EXPECT_EQ(clone.raw, original.raw);  // shared until changed
  ASSERT_TRUE(clone.modify_entity(h, [](Entity& e) { e.common.color = Color::from_index(1); }));
  clone.remove_entity(p);
  ASSERT_TRUE(clone.add_entity(std::nullopt, Common{}, a_line()));
  clone.raw_mut().objects[0].tags[0].value = "changed";
  clone.ensure_layer("CloneOnly");
  clone.refedit = RefEditState{};

  EXPECT_EQ(original.entity(h)->common.color, Color::by_layer());
  EXPECT_NE(original.entity(p), nullptr);
  EXPECT_EQ(original.model.count(), 1u);
  EXPECT_EQ(original.raw->objects[0].tags[0].value, "x");
  EXPECT_EQ(original.layer("CloneOnly"), nullptr);
  EXPECT_FALSE(original.refedit);
  EXPECT_EQ(original.handle_seed, 258u);
  EXPECT_EQ(clone.handle_seed, 259u);
  EXPECT_EQ(original.blocks["B"], clone.blocks["B"]);
}
