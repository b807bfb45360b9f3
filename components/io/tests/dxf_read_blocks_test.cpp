#include "io/dxf_read_blocks.hpp"

#include <gtest/gtest.h>

#include "dxf_fixture.hpp"

namespace {

using io_test::Pairs;

struct Walk {
  std::vector<io::dxf_read::DxfBlock> blocks;
  io::dxf_read::ReaderContext ctx;
  io::dxf_read::SkipCounts skips;
};

Walk walk(const Pairs& section) {
  auto t = io_test::tags(section);
  Walk w;
  doc::Drawing d = doc::Drawing::new_();
  std::uint64_t cells = io::dxf_read::kTableCellBudget;
  w.blocks = io::dxf_read::read_blocks(t, d, w.ctx, cells, w.skips);
  return w;
}

TEST(ReadBlocks, BlocksWithEntitiesFlagsAndStrays) {
  auto w = walk({{8, "stray before any record"},
                 {0, "block"},
                 {0, "BLOCK"},
                 {2, "Door"},
                 {4, "a door"},
                 {10, "1"},
                 {20, "2"},
                 {70, "13"},
                 {1, "door.dwg"},
                 {0, "LINE"},
                 {5, "A1"},
                 {8, "0"},
                 {0, "ENDBLK"},
                 {0, "BLOCK"},
                 {70, "2"},
                 {0, "ENDBLK"},
                 {0, "ENDBLK"}});
  ASSERT_EQ(w.blocks.size(), 2u);
  EXPECT_EQ(w.blocks[0].name, "Door");
  EXPECT_EQ(w.blocks[0].description, "a door");
  EXPECT_EQ(w.blocks[0].base, (geom::Vec3{1, 2, 0}));
  EXPECT_EQ(w.blocks[0].ref_flags, 12);
  EXPECT_EQ(w.blocks[0].entities.size(), 1u);
  EXPECT_EQ(w.blocks[1].name, "");
  EXPECT_EQ(w.blocks[1].ref_flags, 0);
  EXPECT_TRUE(w.blocks[1].entities.empty());
  EXPECT_EQ(w.skips.at("BLOCKS"), 1u);  // the lower-case "block"
  EXPECT_EQ(w.ctx.xref_paths.at("DOOR"), "door.dwg");
  EXPECT_FALSE(w.ctx.current_block);
}

TEST(ReadBlocks, XrefFlagAsTextAndMissingPath) {
  std::vector<quill_dxf::DxfTag> t{quill_dxf::DxfTag::text(0, "BLOCK"), quill_dxf::DxfTag::text(2, "ext"),
                                   quill_dxf::DxfTag::text(70, "4"), quill_dxf::DxfTag::text(0, "ENDBLK")};
  Walk w;
  doc::Drawing d = doc::Drawing::new_();
  std::uint64_t cells = io::dxf_read::kTableCellBudget;
  w.blocks = io::dxf_read::read_blocks(t, d, w.ctx, cells, w.skips);
  EXPECT_EQ(w.ctx.xref_paths.at("EXT"), "");
  EXPECT_EQ(w.blocks.at(0).ref_flags, 4);
}

TEST(ReadBlocks, UnclosedBlocksAndOnlyEndblks) {
  auto w = walk({{0, "BLOCK"}, {2, "A"}, {0, "BLOCK"}, {2, "B"}, {0, "LINE"}, {8, "0"}});
  ASSERT_EQ(w.blocks.size(), 1u);
  EXPECT_EQ(w.blocks[0].name, "A");
  // The second BLOCK went to the entity reading: kept as an entity or counted as not converted.
  std::uint64_t counted = w.skips.contains("BLOCKS") ? w.skips.at("BLOCKS") : 0;
  EXPECT_EQ(w.blocks[0].entities.size() + counted, 2u);
  auto only_ends = walk({{0, "ENDBLK"}, {0, "ENDBLK"}});
  EXPECT_TRUE(only_ends.blocks.empty());
  EXPECT_TRUE(only_ends.skips.empty());
}

}  // namespace
