#include <gtest/gtest.h>

#include <set>

#include "doc/array_contents.hpp"

using namespace doc;

namespace {
ArrayParams rect_3x2x2() {
  ArrayParams p;
  p.source = "Old";
  p.kind = RectArray{3, 2, 1, 1, 0, 0};
  p.levels = 2;
  return p;
}
EntityStore inserts(std::size_t n, const std::string& block) {
  EntityStore s;
  for (std::size_t k = 0; k < n; ++k) {
    Insert i;
    i.block = block;
    s.insert(Entity{Handle{0x100 + k}, {}, i});
  }
  return s;
}
EntityStore with_member(EntityStore s, std::size_t k, EntityKind kind) {
  std::size_t pos = 0;
  for (const auto& e : EntityStore(s)) {
    if (pos++ == k) s.replace(Entity{e->handle, {}, std::move(kind)});
  }
  return s;
}
}  // namespace

TEST(ArrayContents, CountsAndBlockNames) {
  for (std::size_t n : {11u, 13u}) {
    ArrayParams p = rect_3x2x2();
    EXPECT_FALSE(match_block_contents(p, inserts(n, "Chair"))) << n;
  }
  ArrayParams p = rect_3x2x2();
  EXPECT_TRUE(match_block_contents(p, inserts(12, "Chair")));
  EXPECT_EQ(p.source, "Chair");

  Insert other;
  other.block = "Table";
  const EntityStore mixed = with_member(inserts(12, "Chair"), 4, other);  // item (1, 1, 0)
  ArrayParams unlisted = rect_3x2x2();
  EXPECT_FALSE(match_block_contents(unlisted, mixed));
  ArrayParams listed = rect_3x2x2();
  listed.replaced = {{1, 1, 0, "Was"}};
  EXPECT_TRUE(match_block_contents(listed, mixed));
  EXPECT_EQ(listed.replaced[0].block, "Table");
  EXPECT_EQ(listed.source, "Chair");

  ArrayParams with_line = rect_3x2x2();
  EXPECT_FALSE(match_block_contents(with_line, with_member(inserts(12, "Chair"), 7, Line{})));

  Insert upper;
  upper.block = "CHAIR";
  ArrayParams cased = rect_3x2x2();
  EXPECT_TRUE(match_block_contents(cased, with_member(inserts(12, "Chair"), 5, upper)));
  EXPECT_EQ(cased.source, "Chair");

  ArrayParams all_replaced = rect_3x2x2();
  all_replaced.kind = RectArray{1, 1, 0, 0, 0, 0};
  all_replaced.levels = 1;
  all_replaced.replaced = {{0, 0, 0, ""}};
  EXPECT_TRUE(match_block_contents(all_replaced, inserts(1, "X")));
  EXPECT_EQ(all_replaced.source, "Old");
}

TEST(ArrayContents, ReplacedIndexAndItemEntities) {
  ArrayParams p = rect_3x2x2();
  p.replaced = {{3, 0, 0, "OutsideGrid"}, {0, 1, 0, "First"}, {0, 1, 0, "Second"}};
  const auto index = replaced_blocks(p);
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(index.at({0, 1, 0}), "Second");

  Drawing d = Drawing::new_();
  const auto items = item_entities(p, d);
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 12u);
  std::set<Handle> handles;
  for (const auto& e : *items) handles.insert(e.handle);
  EXPECT_EQ(handles.size(), 12u);
  EXPECT_EQ(d.handle_seed, items->back().handle.value + 1);
  const auto& fourth = std::get<Insert>((*items)[3].kind);
  EXPECT_EQ(fourth.block, "Second");
  EXPECT_EQ((*items)[3].common.linetype, "ByBlock");
  EXPECT_EQ(std::get<Insert>((*items)[0].kind).block, "Old");

  ArrayParams blank = p;
  blank.source = "   ";
  EXPECT_FALSE(item_entities(blank, d));
}
