#include <gtest/gtest.h>

#include "doc/store.hpp"

namespace {

doc::Entity line(std::uint64_t h) { return doc::Entity{doc::Handle{h}, {}, doc::Line{}}; }

std::vector<std::uint64_t> handles(const doc::EntityStore& s) {
  std::vector<std::uint64_t> out;
  for (const auto& e : s) out.push_back(e->handle.value);
  return out;
}

TEST(ApplySortHandles, KeysZeroLastAndStableTies) {
  doc::EntityStore store;
  for (std::uint64_t h : {1, 2, 3, 4}) store.insert(line(h));
  store.apply_sort_handles({{doc::Handle{1}, doc::Handle{0}}, {doc::Handle{2}, doc::Handle{0x10}},
                            {doc::Handle{3}, doc::Handle{0x10}}, {doc::Handle{99}, doc::Handle{1}}});
  EXPECT_EQ(handles(store), (std::vector<std::uint64_t>{4, 2, 3, 1}));
  doc::EntityStore one;
  one.insert(line(7));
  one.apply_sort_handles({});
  EXPECT_EQ(handles(one), std::vector<std::uint64_t>{7});
}

TEST(ApplySortHandles, RebuildsChunksOf1024) {
  doc::EntityStore store;
  for (std::uint64_t h = 1; h <= 2500; ++h) store.insert(line(h));
  store.apply_sort_handles({{doc::Handle{1}, doc::Handle{0x100000}}});
  ASSERT_EQ(store.chunk_count(), 3u);
  EXPECT_EQ(store.chunks()[0]->entities.size(), 1024u);
  EXPECT_EQ(store.chunks()[1]->entities.size(), 1024u);
  EXPECT_EQ(store.chunks()[2]->entities.size(), 452u);
  EXPECT_EQ(store.chunks()[2]->entities.back()->handle.value, 1u);
  EXPECT_TRUE(store.contains(doc::Handle{1}));
}

}  // namespace
