#include "io/dxf_read_placement.hpp"

#include <gtest/gtest.h>

#include "io/dxf_read_block_defs.hpp"
#include "io/dxf_write_arrows.hpp"

namespace {

using io::dxf_read::DxfBlock;
using io::dxf_read::LayoutMapping;
using io::dxf_read::ReadEntity;
using io::dxf_read::ReaderContext;

doc::Entity line(std::uint64_t h, std::string layer = "0") {
  doc::Entity e{doc::Handle{h}, {}, doc::Line{}};
  e.common.layer = std::move(layer);
  return e;
}

doc::Entity insert(std::uint64_t h, std::string block) {
  doc::Insert ins;
  ins.block = std::move(block);
  return doc::Entity{doc::Handle{h}, {}, ins};
}

ReadEntity rec(doc::Entity e, std::optional<std::string> owner = std::nullopt, bool paper = false) {
  ReadEntity r;
  r.handle = e.handle;
  r.entity = std::move(e);
  r.owner = std::move(owner);
  r.paper = paper;
  return r;
}

std::vector<std::uint64_t> handles(const doc::EntityStore& s) {
  std::vector<std::uint64_t> out;
  for (const auto& e : s) out.push_back(e->handle.value);
  return out;
}

struct Fixture {
  doc::Drawing d = doc::Drawing::new_();
  ReaderContext ctx;
  LayoutMapping mapping;
  Fixture() {
    d.layouts.clear();
    d.layouts.push_back(doc::PaperLayout::new_("Sheet", 1));
    d.layouts.push_back(doc::PaperLayout::new_("Other", 2));
    ctx.block_record_names = {{"1F", "*Model_Space"}, {"2A", "*Paper_Space"}, {"2B", "*Paper_Space1"},
                              {"3C", "Door"}};
    mapping.block_layouts = {{"*PAPER_SPACE", "Sheet"}};
    mapping.default_layout = "Sheet";
  }
};

TEST(LayoutOfOwner, PaperFlagWinsOverOwner) {
  Fixture f;
  auto of = [&](std::optional<std::string> owner, bool paper) {
    return io::dxf_read::layout_of_owner(owner, paper, f.ctx, f.mapping.block_layouts, f.mapping.default_layout);
  };
  EXPECT_EQ(of(std::nullopt, true), std::optional<std::string>("Sheet"));
  EXPECT_EQ(of(" 1f ", true), std::optional<std::string>("Sheet"));
  EXPECT_EQ(of("2B", false), std::optional<std::string>("Sheet"));  // *Paper_Space1 is not mapped
  EXPECT_EQ(of("FFFF", false), std::nullopt);
  EXPECT_EQ(of("1F", false), std::nullopt);
  EXPECT_EQ(of("3C", false), std::nullopt);
}

TEST(PlaceEntities, SpacesAndMissingLayers) {
  Fixture f;
  std::size_t layers_before = f.d.layers.size();
  std::vector<ReadEntity> records;
  records.push_back(rec(line(1, "Walls")));
  records.push_back(rec(line(2, "WALLS")));
  records.push_back(rec(line(3, "0"), "2A"));
  records.push_back(rec(line(4, "Gone"), std::nullopt, true));
  f.mapping.default_layout = "Nowhere";
  f.mapping.block_layouts.clear();
  io::dxf_read::place_entities(f.d, std::move(records), f.ctx, f.mapping);
  EXPECT_EQ(handles(f.d.model), (std::vector<std::uint64_t>{1, 2}));
  EXPECT_TRUE(f.d.layouts[0].entities.empty());
  ASSERT_EQ(f.d.layers.size(), layers_before + 2);  // "Walls" once, and "Gone" although dropped
  EXPECT_EQ(f.d.layers[layers_before].name, "Walls");
}

TEST(DrawOrder, LastTableWinsAndZeroGoesLast) {
  Fixture f;
  for (std::uint64_t h : {1, 2, 3, 4}) f.d.model.insert(line(h));
  io::dxf_read::SortentsTable early{"1F", {{doc::Handle{1}, doc::Handle{0x50}}}};
  io::dxf_read::SortentsTable late{"1F",
                                   {{doc::Handle{1}, doc::Handle{0}},
                                    {doc::Handle{2}, doc::Handle{0x10}},
                                    {doc::Handle{3}, doc::Handle{0x10}},
                                    {doc::Handle{99}, doc::Handle{0x1}}}};
  io::dxf_read::apply_draw_order(f.d, {early, late}, f.ctx.block_record_names, f.mapping);
  EXPECT_EQ(handles(f.d.model), (std::vector<std::uint64_t>{4, 2, 3, 1}));
}

TEST(DrawOrder, PaperSpacesBlocksAndNoNames) {
  Fixture f;
  for (std::uint64_t h : {1, 2}) f.d.layouts[0].entities.insert(line(h));
  auto door = doc::Block::new_("Door");
  for (std::uint64_t h : {5, 6}) door.entities.insert(line(h));
  f.d.blocks["Door"] = std::make_shared<doc::Block>(std::move(door));
  auto shared = f.d.blocks["Door"];
  std::vector<io::dxf_read::SortentsTable> tables{
      {"2A", {{doc::Handle{1}, doc::Handle{9}}}},
      {"3C", {{doc::Handle{5}, doc::Handle{9}}}},
  };
  io::dxf_read::apply_draw_order(f.d, tables, {}, f.mapping);
  EXPECT_EQ(handles(f.d.layouts[0].entities), (std::vector<std::uint64_t>{1, 2}));
  io::dxf_read::apply_draw_order(f.d, tables, f.ctx.block_record_names, f.mapping);
  EXPECT_EQ(handles(f.d.layouts[0].entities), (std::vector<std::uint64_t>{2, 1}));
  EXPECT_EQ(handles(f.d.blocks["Door"]->entities), (std::vector<std::uint64_t>{6, 5}));
  EXPECT_EQ(handles(shared->entities), (std::vector<std::uint64_t>{5, 6}));  // a shared block is copied first
}

struct Blocks : Fixture {
  void build(std::vector<DxfBlock> blocks) { io::dxf_read::build_blocks(d, std::move(blocks), ctx, mapping); }
};

DxfBlock block(std::string name, std::vector<doc::Entity> es, std::int64_t flags = 0) {
  DxfBlock b;
  b.name = std::move(name);
  b.ref_flags = flags;
  for (auto& e : es) b.entities.push_back(rec(std::move(e)));
  return b;
}

TEST(BuildBlocks, ModelPaperAndOrdinaryBlocks) {
  Blocks f;
  std::size_t layers_before = f.d.layers.size();
  f.mapping.block_layouts["*PAPER_SPACE7"] = "Missing";
  f.build({block("*model_SPACE", {line(1, "New"), line(2, "NEW")}), block("*Model_Space2", {line(3)}),
           block("*Paper_Space", {line(4, "PaperOnly")}), block("*PAPER_SPACE3", {line(5)}),
           block("*Paper_Space7", {line(6)}), block("", {line(7)})});
  EXPECT_EQ(handles(f.d.model), (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(f.d.layers.size(), layers_before + 1);
  EXPECT_EQ(handles(f.d.layouts[0].entities), (std::vector<std::uint64_t>{4, 5}));
  ASSERT_TRUE(f.d.blocks.contains("*Model_Space2"));
  EXPECT_TRUE(f.d.blocks.at("*Model_Space2")->anonymous);
  ASSERT_TRUE(f.d.blocks.contains(""));
  EXPECT_FALSE(f.d.blocks.at("")->anonymous);
}

TEST(BuildBlocks, XrefsSettingsTablesAndReplacement) {
  Blocks f;
  f.ctx.xref_paths = {{"EXT", "ext.dwg"}, {"PLAIN", "p.dwg"}};
  f.ctx.block_settings["DOOR"] = {4, false};
  f.ctx.table_blocks.insert("*T1");
  f.build({block("Ext", {line(1)}, 4), block("Over", {line(2)}, 12), block("Plain", {line(3)}),
           block("*T1", {line(4)}), block("Door", {line(5)}), block("Door", {line(6), line(7)}),
           block("door", {line(8)})});
  const auto& ext = *f.d.blocks.at("Ext");
  EXPECT_TRUE(ext.entities.empty());
  EXPECT_EQ(ext.xref_path, std::optional<std::string>("ext.dwg"));
  EXPECT_FALSE(ext.xref_overlay);
  EXPECT_EQ(f.d.blocks.at("Over")->xref_path, std::optional<std::string>(""));
  EXPECT_TRUE(f.d.blocks.at("Over")->xref_overlay);
  EXPECT_EQ(f.d.blocks.at("Plain")->xref_path, std::optional<std::string>("p.dwg"));
  EXPECT_EQ(f.d.blocks.at("Plain")->entities.size(), 1u);
  EXPECT_FALSE(f.d.blocks.contains("*T1"));
  EXPECT_EQ(f.d.blocks.at("Door")->entities.size(), 2u);
  EXPECT_EQ(f.d.blocks.at("Door")->units, 4);
  EXPECT_FALSE(f.d.blocks.at("door")->explodable);
  EXPECT_TRUE(f.ctx.xref_paths.empty());
}

TEST(BuildBlocks, WriterArrowheadDuplicatesAreDropped) {
  auto dot = [](std::uint64_t first) {
    std::vector<doc::Entity> es = io::dxf_write::arrow_block_entities(3);
    for (auto& e : es) e.handle = doc::Handle{first++};
    return es;
  };
  std::vector<doc::Entity> extra = dot(100);
  extra.push_back(line(200));
  std::vector<doc::Entity> other_layer = dot(300);
  other_layer.back().common.layer = "Arrows";
  Blocks f;
  f.ctx.referenced_blocks.insert("_DOTSMALL");
  std::vector<doc::Entity> small = io::dxf_write::arrow_block_entities(4);
  for (std::uint64_t i = 0; i < small.size(); ++i) small[i].handle = doc::Handle{400 + i};
  f.build({block("_dot", dot(1)), block("_DotSmall", small)});
  EXPECT_FALSE(f.d.blocks.contains("_dot"));
  EXPECT_TRUE(f.d.blocks.contains("_DotSmall"));  // referenced by an insert
  Blocks g;
  g.build({block("_Dot", extra)});
  EXPECT_TRUE(g.d.blocks.contains("_Dot"));
  Blocks h;
  h.build({block("_Dot", other_layer)});
  EXPECT_TRUE(h.d.blocks.contains("_Dot"));
}

doc::ArrayParams rect(std::uint32_t cols, std::uint32_t rows) {
  doc::ArrayParams p;
  p.source = "ITEM";
  p.kind = doc::RectArray{cols, rows, 1.0, 1.0, 0.0, 0.0};
  return p;
}

doc::EntityStore inserts(const std::vector<std::string>& names) {
  doc::EntityStore s;
  std::uint64_t h = 1;
  for (const auto& n : names) s.insert(insert(h++, n));
  return s;
}

TEST(MatchArrayItems, CountKindAndNames) {
  auto p = rect(3, 2);
  EXPECT_TRUE(io::dxf_read::match_array_items(p, inserts({"Bolt", "bolt", "BOLT", "Bolt", "Bolt", "Bolt"})));
  EXPECT_EQ(p.source, "Bolt");
  auto fewer = rect(3, 2);
  EXPECT_FALSE(io::dxf_read::match_array_items(fewer, inserts({"B", "B", "B", "B", "B"})));
  auto more = rect(3, 2);
  EXPECT_FALSE(io::dxf_read::match_array_items(more, inserts({"B", "B", "B", "B", "B", "B", "B"})));
  auto other = rect(3, 2);
  EXPECT_FALSE(io::dxf_read::match_array_items(other, inserts({"B", "B", "C", "B", "B", "B"})));
  auto replaced = rect(3, 2);
  replaced.replaced.push_back({2, 0, 0, ""});
  EXPECT_TRUE(io::dxf_read::match_array_items(replaced, inserts({"B", "B", "C", "B", "B", "B"})));
  EXPECT_EQ(replaced.replaced[0].block, "C");
  doc::EntityStore mixed = inserts({"B", "B", "B", "B", "B"});
  mixed.insert(line(99));
  auto with_line = rect(3, 2);
  EXPECT_FALSE(io::dxf_read::match_array_items(with_line, mixed));
}

TEST(BuildBlocks, ArrayParamsOnlyWhenTheyFit) {
  Blocks f;
  f.ctx.block_arrays["*A1"] = rect(3, 2);
  f.ctx.block_arrays["*A2"] = rect(3, 2);
  std::vector<doc::Entity> six, five;
  for (std::uint64_t h = 1; h <= 6; ++h) six.push_back(insert(h, "Bolt"));
  for (std::uint64_t h = 11; h <= 15; ++h) five.push_back(insert(h, "Bolt"));
  f.build({block("*A1", six), block("*A2", five)});
  ASSERT_TRUE(f.d.blocks.at("*A1")->array);
  EXPECT_EQ(f.d.blocks.at("*A1")->array->source, "Bolt");
  EXPECT_FALSE(f.d.blocks.at("*A2")->array);
  EXPECT_EQ(f.ctx.block_arrays.at("*A1").source, "ITEM");
}

}  // namespace
