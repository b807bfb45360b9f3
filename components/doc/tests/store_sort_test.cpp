#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <unordered_map>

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

namespace {

// A store reshaped by fronts, moves and removals (chunks out of id order, one chunk grown past 1024)
// and sort handles with ties, zeros and entries for handles the store does not hold.
struct SortFixture {
  doc::EntityStore store;
  std::unordered_map<doc::Handle, doc::Handle> sort_handles;

  SortFixture() {
    for (std::uint64_t h = 1; h <= 4000; ++h) store.insert(line(h));
    for (std::uint64_t h = 4001; h <= 4100; ++h) store.push_front(doc::make_entity(line(h)));
    for (std::uint64_t h = 2000; h < 2600; ++h) store.move_next_to(doc::Handle{h}, doc::Handle{10}, false);
    for (std::uint64_t h = 3000; h < 3050; ++h) store.remove(doc::Handle{h});
    std::uint64_t x = 7;
    for (std::uint64_t h = 1; h <= 4100; h += 2) {
      x = x * 6364136223846793005ULL + 1442695040888963407ULL;
      sort_handles[doc::Handle{h}] = doc::Handle{(x >> 33) % 500};  // 0 sometimes, many ties
    }
    sort_handles[doc::Handle{9999}] = doc::Handle{1};
  }

  // The new order by a plain stable sort of the old one.
  std::vector<std::uint64_t> reference() const {
    std::vector<std::uint64_t> out = handles(store);
    auto key = [&](std::uint64_t h) {
      auto it = sort_handles.find(doc::Handle{h});
      return it != sort_handles.end() ? it->second.value : h;
    };
    std::stable_sort(out.begin(), out.end(), [&](std::uint64_t a, std::uint64_t b) {
      const std::uint64_t ka = key(a), kb = key(b);
      if ((ka == 0) != (kb == 0)) return kb == 0;
      return ka < kb;
    });
    return out;
  }
};

}  // namespace

TEST(ApplySortHandles, MatchesAStableSortAndRebuildsAConsistentStore) {
  SortFixture f;
  const std::vector<std::uint64_t> expected = f.reference();
  const std::uint64_t count = f.store.count();
  f.store.apply_sort_handles(f.sort_handles);

  ASSERT_EQ(handles(f.store), expected);
  EXPECT_EQ(f.store.count(), count);
  // Full chunks but the last, ids unique.
  std::set<std::uint32_t> ids;
  for (std::size_t c = 0; c < f.store.chunk_count(); ++c) {
    const auto& chunk = *f.store.chunks()[c];
    EXPECT_EQ(chunk.entities.size(), c + 1 < f.store.chunk_count() ? 1024u : count - 1024 * c) << c;
    EXPECT_TRUE(ids.insert(chunk.id).second) << chunk.id;
    for (std::size_t i = 0; i < chunk.entities.size(); ++i) EXPECT_EQ(chunk.handles[i], chunk.entities[i]->handle);
  }
  // Every handle is indexed to its chunk; removed ones stay absent.
  for (std::uint64_t h : expected) {
    auto e = f.store.get(doc::Handle{h});
    ASSERT_NE(e, nullptr) << h;
    EXPECT_EQ(e->handle.value, h);
  }
  EXPECT_FALSE(f.store.contains(doc::Handle{3000}));
  EXPECT_FALSE(f.store.contains(doc::Handle{9999}));
  // The rebuilt store keeps working as a store.
  f.store.insert(line(5000));
  ASSERT_TRUE(f.store.move_next_to(doc::Handle{5000}, doc::Handle{expected[0]}, false));
  EXPECT_EQ(handles(f.store).front(), 5000u);
  EXPECT_NE(f.store.remove(doc::Handle{expected.back()}), nullptr);
  EXPECT_EQ(f.store.count(), count);
}

TEST(ApplySortHandles, ClonesOnEitherSideKeepTheirOrderAndShareTheEntities) {
  for (bool sort_original : {true, false}) {
    SortFixture f;
    doc::EntityStore clone = f.store;
    const std::vector<std::uint64_t> before = handles(f.store);
    const auto chunks_before = f.store.chunks();
    doc::EntityStore& sorted = sort_original ? f.store : clone;
    const doc::EntityStore& kept = sort_original ? clone : f.store;
    sorted.apply_sort_handles(f.sort_handles);

    EXPECT_EQ(handles(sorted), f.reference()) << sort_original;
    EXPECT_EQ(handles(kept), before) << sort_original;
    EXPECT_EQ(kept.chunks(), chunks_before) << sort_original;
    for (std::uint64_t h : before) {
      ASSERT_TRUE(kept.contains(doc::Handle{h})) << h;
      // The entities themselves were not copied.
      EXPECT_EQ(kept.get(doc::Handle{h}), sorted.get(doc::Handle{h})) << h;
    }
  }
}
