#include <gtest/gtest.h>

#include <map>

#include "doc/store.hpp"

using namespace doc;

namespace {
Entity line(std::uint64_t h, double x = 0.0) {
  return Entity{Handle{h}, Common{}, Line{{x, 0, 0}, {x + 1, 0, 0}}};
}
EntityStore store_of(std::uint64_t n, std::uint64_t first = 1) {
  EntityStore s;
  for (std::uint64_t i = 0; i < n; ++i) s.insert(line(first + i));
  return s;
}
std::vector<std::uint64_t> order(const EntityStore& s) {
  std::vector<std::uint64_t> out;
  for (const auto& e : s) out.push_back(e->handle.value);
  return out;
}
}  // namespace

TEST(EntityStore, ChunksFillTo1024AndEmptyChunksGo) {
  auto s = store_of(1025);
  EXPECT_EQ(s.count(), 1025u);
  ASSERT_EQ(s.chunk_count(), 2u);
  EXPECT_EQ(s.chunks()[0]->entities.size(), 1024u);
  EXPECT_EQ(s.chunks()[1]->entities.size(), 1u);
  ASSERT_TRUE(s.remove(Handle{1025}));
  EXPECT_EQ(s.chunk_count(), 1u);
  EXPECT_EQ(s.count(), 1024u);
  EXPECT_FALSE(s.contains(Handle{1025}));
}

TEST(EntityStore, InsertOfStoredHandleReplacesInPlace) {
  auto s = store_of(3);
  s.insert(line(2, 50.0));
  EXPECT_EQ(order(s), (std::vector<std::uint64_t>{1, 2, 3}));
  EXPECT_EQ(s.count(), 3u);
  EXPECT_EQ(std::get<Line>(s.get(Handle{2})->kind).a.x, 50.0);
}

TEST(EntityStore, UnknownHandlesChangeNothing) {
  auto s = store_of(3);
  EXPECT_FALSE(s.replace(line(9)));
  EXPECT_EQ(s.remove(Handle{9}), nullptr);
  EXPECT_EQ(s.count(), 3u);
  EXPECT_EQ(s.get(Handle{9}), nullptr);
  EXPECT_EQ(s.get_mut(Handle{9}), nullptr);
  EXPECT_EQ(s.neighbours(Handle{9}), std::nullopt);
}

TEST(EntityStore, CloneSharesUntilEditedAndOriginalStaysUnchanged) {
  auto original = store_of(2000);
  EntityStore clone = original;
  // The clone shares every chunk and every entity.
  for (std::size_t i = 0; i < original.chunk_count(); ++i) EXPECT_EQ(original.chunks()[i], clone.chunks()[i]);

  clone.get_mut(Handle{5})->common.layer = "Edited";
  clone.remove(Handle{1500});
  clone.replace(line(7, 99.0));
  clone.insert(line(5000));

  EXPECT_EQ(original.count(), 2000u);
  EXPECT_EQ(original.get(Handle{5})->common.layer, "0");
  EXPECT_TRUE(original.contains(Handle{1500}));
  EXPECT_EQ(std::get<Line>(original.get(Handle{7})->kind).a.x, 0.0);
  EXPECT_FALSE(original.contains(Handle{5000}));
  EXPECT_EQ(clone.get(Handle{5})->common.layer, "Edited");
  EXPECT_EQ(clone.count(), 2000u);
  // Only the edited chunks were copied; untouched entities are still shared.
  EXPECT_EQ(original.get(Handle{6}), clone.get(Handle{6}));
  EXPECT_NE(original.get(Handle{5}), clone.get(Handle{5}));
}

TEST(EntityStore, MoveNextToRefusesSelfAndMissingAnchor) {
  auto s = store_of(4);
  EXPECT_FALSE(s.move_next_to(Handle{2}, Handle{2}, true));
  EXPECT_FALSE(s.move_next_to(Handle{2}, Handle{99}, true));
  EXPECT_EQ(order(s), (std::vector<std::uint64_t>{1, 2, 3, 4}));
  EXPECT_TRUE(s.move_next_to(Handle{4}, Handle{1}, true));
  EXPECT_EQ(order(s), (std::vector<std::uint64_t>{1, 4, 2, 3}));
  EXPECT_TRUE(s.move_next_to(Handle{1}, Handle{3}, false));
  EXPECT_EQ(order(s), (std::vector<std::uint64_t>{4, 2, 1, 3}));
}

TEST(EntityStore, AnchorChunkGrowsTo2048ThenSplits) {
  auto s = store_of(1024 + 1025);  // chunk 0: 1..1024, chunk 1: 1025..2049
  for (std::uint64_t h = 1025; h < 1025 + 1024; ++h) ASSERT_TRUE(s.move_next_to(Handle{h}, Handle{1}, true));
  ASSERT_EQ(s.chunk_count(), 2u);
  EXPECT_EQ(s.chunks()[0]->entities.size(), 2048u);
  ASSERT_TRUE(s.move_next_to(Handle{2049}, Handle{1}, true));
  ASSERT_EQ(s.chunk_count(), 2u);  // the emptied chunk went, the split added one
  EXPECT_EQ(s.chunks()[0]->entities.size(), 1024u);
  EXPECT_EQ(s.chunks()[1]->entities.size(), 1025u);
  for (std::uint64_t h = 1; h <= 2049; ++h) ASSERT_NE(s.get(Handle{h}), nullptr) << h;
  EXPECT_EQ(s.count(), 2049u);
}

TEST(EntityStore, PushFrontIntoFullFirstChunkStartsANewOne) {
  auto s = store_of(1024);
  s.push_front(make_entity(line(5000)));
  ASSERT_EQ(s.chunk_count(), 2u);
  EXPECT_EQ((*s.begin())->handle, Handle{5000});
  EXPECT_EQ(s.chunks()[0]->entities.size(), 1u);
}

TEST(EntityStore, FrontAndBackMoves) {
  auto s = store_of(3);
  EXPECT_TRUE(s.move_to_front(Handle{3}));
  EXPECT_TRUE(s.move_to_back(Handle{1}));
  EXPECT_FALSE(s.move_to_back(Handle{7}));
  EXPECT_EQ(order(s), (std::vector<std::uint64_t>{3, 2, 1}));
}

TEST(EntityStore, Neighbours) {
  auto single = store_of(1);
  EXPECT_EQ(single.neighbours(Handle{1}), std::make_pair(std::optional<Handle>{}, std::optional<Handle>{}));
  auto s = store_of(1026);
  EXPECT_EQ(s.neighbours(Handle{1}), std::make_pair(std::optional<Handle>{}, std::optional<Handle>{Handle{2}}));
  // Across the chunk boundary.
  EXPECT_EQ(s.neighbours(Handle{1025}),
            std::make_pair(std::optional<Handle>{Handle{1024}}, std::optional<Handle>{Handle{1026}}));
}

TEST(HandleIndex, AgreesWithAReferenceMapThroughInsertsOverwritesAndErases) {
  HandleIndex index;
  std::map<std::uint64_t, std::uint32_t> ref;
  std::uint64_t x = 12345;
  auto next = [&] {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    return x >> 33;
  };
  // Small key range so that overwrites, erases of present keys and long probe runs all happen.
  for (int step = 0; step < 200'000; ++step) {
    const std::uint64_t key = next() % 5000;
    const auto value = static_cast<std::uint32_t>(next());
    if (next() % 3 == 0) {
      EXPECT_EQ(index.erase(Handle{key}), ref.erase(key) == 1);
    } else {
      index.set(Handle{key}, value);
      ref[key] = value;
    }
  }
  EXPECT_EQ(index.size(), ref.size());
  for (std::uint64_t key = 0; key < 5000; ++key) {
    const std::uint32_t* got = index.find(Handle{key});
    auto it = ref.find(key);
    ASSERT_EQ(got != nullptr, it != ref.end()) << key;
    if (got) {
      EXPECT_EQ(*got, it->second) << key;
    }
  }
  EXPECT_FALSE(HandleIndex{}.contains(Handle{0}));
  EXPECT_FALSE(HandleIndex{}.erase(Handle{0}));
}
