#include <gtest/gtest.h>

#include "doc/dynblock_tags.hpp"

using namespace doc;
using namespace doc::dynblock;

TEST(TagCursor, ReadsForwardWithinItsBudget) {
  const std::vector<RawTag> tags{{10, "1"}, {20, "2"}, {40, "x"}, {30, "3"}, {90, "2147483648"}, {91, " -5 "},
                                 {41, "1e999"}, {42, "nan"}, {43, "2.5"}};
  TagCursor c(tags);
  EXPECT_EQ(c.read_point(10, 20, 30), (Vec3{1, 2, 0}));  // the z does not follow directly
  EXPECT_EQ(c.read_real(40), 0.0);
  EXPECT_EQ(c.read_real(30), 3.0);  // the cursor stayed after the y
  EXPECT_EQ(c.read_int(90), 0);     // above 32 bits
  EXPECT_EQ(c.read_int(91), -5);
  EXPECT_EQ(c.read_real(41), 0.0);
  EXPECT_FALSE(c.read_real_opt(42));
  EXPECT_EQ(c.read_real(43), 2.5);
  EXPECT_EQ(c.read_text(1), "");
}

TEST(TagCursor, SubclassGroups) {
  const std::vector<RawTag> tags{{5, "A"}, {100, "AcDbOne"}, {1, "x"}, {100, "AcDbTwo "}, {1, "y"}};
  const auto groups = split_groups(tags);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].tags.size(), 1u);
  EXPECT_EQ(group(groups, "acdbone")[0].value, "x");
  EXPECT_TRUE(group(groups, "AcDbTwo").empty());  // a trailing space makes another name
}

TEST(DynamicBlockLists, VisibilityStatesAndCounts) {
  const std::vector<RawTag> tags{{303, "A"}, {94, "-3"}, {95, "1000"}, {333, "zz"}, {333, "1F"},
                                 {94, "1"}, {332, "2A"}};
  TagCursor c(tags);
  const auto states = read_visibility_states(c, 2);
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].name, "A");
  EXPECT_TRUE(states[0].visible.empty());
  EXPECT_EQ(states[0].active, (std::vector<Handle>{Handle{0x1F}}));  // "zz" adds nothing; the count moves on
  EXPECT_EQ(states[1].name, "");
  EXPECT_EQ(states[1].visible, (std::vector<Handle>{Handle{0x2A}}));
}

TEST(DynamicBlockLists, CellsRowsColumnsAndHandles) {
  const std::vector<std::string> cells{"1", "2", "3", "4", "5", "6", "7"};
  const auto rows = cut_rows(cells, 3);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2], std::vector<std::string>{"7"});
  EXPECT_EQ(cut_rows(cells, 0).size(), 7u);

  const std::vector<RawTag> tags{{303, "ignored"}, {94, "4"}, {282, "1"}, {305, "Custom"}, {304, "LookupString"}};
  TagCursor c(tags);
  const auto cols = read_lookup_columns(c, 1);
  EXPECT_EQ(cols, (std::vector<LookupColumn>{{4, "LookupString", true, "Custom"}}));

  const std::unordered_map<Handle, Handle> map{{Handle{1}, Handle{10}}};
  EXPECT_EQ(map_handles({Handle{1}, Handle{2}}, map), (std::vector<Handle>{Handle{10}, Handle{2}}));
  EXPECT_EQ(map_handles({Handle{3}}, {}), std::vector<Handle>{Handle{3}});

  EntityStore store;
  Insert ins;
  ins.block = "*U12";
  store.insert(Entity{Handle{1}, {}, ins});
  EXPECT_TRUE(block_named_in(store, "*u12"));
  EXPECT_FALSE(block_named_in(store, "*U12 "));
}
