#include <gtest/gtest.h>

#include <algorithm>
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

TEST(HandleIndex, TryInsertKeepsTheStoredValueAndReserveKeepsContents) {
  HandleIndex index;
  index.reserve(3);
  index.set(Handle{1}, 10);
  struct Case {
    std::uint64_t key;
    std::uint32_t offered;
    bool inserted;
    std::uint32_t stored;
  };
  for (const Case& c : {Case{1, 11, false, 10}, Case{2, 20, true, 20}, Case{2, 21, false, 20}, Case{0, 5, true, 5}}) {
    auto [value, inserted] = index.try_insert(Handle{c.key}, c.offered);
    EXPECT_EQ(inserted, c.inserted) << c.key;
    EXPECT_EQ(*value, c.stored) << c.key;
    EXPECT_EQ(*index.find(Handle{c.key}), c.stored) << c.key;
  }
  // Growing a filled index on request keeps every pair.
  index.reserve(10'000);
  EXPECT_EQ(index.size(), 3u);
  for (auto [key, value] : {std::pair<std::uint64_t, std::uint32_t>{0, 5}, {1, 10}, {2, 20}}) {
    ASSERT_NE(index.find(Handle{key}), nullptr) << key;
    EXPECT_EQ(*index.find(Handle{key}), value) << key;
  }
}

TEST(EntityStore, InsertOfStoredHandleReplacesWhetherOrNotACloneSharesTheIndex) {
  for (bool cloned : {false, true}) {
    auto s = store_of(3000);
    EntityStore before = cloned ? s : EntityStore{};
    s.insert(line(2500, 7.0));
    s.insert(line(4000));
    EXPECT_EQ(s.count(), 3001u) << cloned;
    EXPECT_EQ(std::get<Line>(s.get(Handle{2500})->kind).a.x, 7.0) << cloned;
    EXPECT_EQ(s.neighbours(Handle{2500})->second, Handle{2501}) << cloned;
    EXPECT_EQ(order(s).back(), 4000u) << cloned;
    if (cloned) {
      EXPECT_EQ(std::get<Line>(before.get(Handle{2500})->kind).a.x, 0.0);
      EXPECT_FALSE(before.contains(Handle{4000}));
      EXPECT_EQ(before.count(), 3000u);
    }
  }
}

// Lookups take a short cut when chunks sit in id order; fronts, moves, splits and removals break that
// order, and every handle must still be found where the store order says it is.
TEST(EntityStore, LookupsAgreeWithAReferenceOrderThroughReshaping) {
  auto s = store_of(5000);
  std::vector<std::uint64_t> ref = order(s);
  std::uint64_t x = 99;
  auto next = [&] {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    return x >> 33;
  };
  auto erase_ref = [&](std::uint64_t h) { ref.erase(std::find(ref.begin(), ref.end(), h)); };
  std::uint64_t fresh = 10'000;
  for (int step = 0; step < 3000; ++step) {
    const std::uint64_t h = ref[next() % ref.size()];
    switch (next() % 5) {
      case 0:
        ASSERT_TRUE(s.remove(Handle{h}));
        erase_ref(h);
        break;
      case 1:
        s.push_front(make_entity(line(++fresh)));
        ref.insert(ref.begin(), fresh);
        break;
      case 2:
        ASSERT_TRUE(s.move_to_front(Handle{h}));
        erase_ref(h);
        ref.insert(ref.begin(), h);
        break;
      case 3: {
        // Many moves next to one anchor grow its chunk past the split limit.
        const std::uint64_t anchor = ref[ref.size() / 2];
        if (anchor == h) break;
        ASSERT_TRUE(s.move_next_to(Handle{h}, Handle{anchor}, true));
        erase_ref(h);
        ref.insert(std::find(ref.begin(), ref.end(), anchor) + 1, h);
        break;
      }
      default:
        s.insert(line(++fresh));
        ref.push_back(fresh);
    }
  }
  ASSERT_EQ(order(s), ref);
  for (std::size_t i = 0; i < ref.size(); ++i) {
    auto e = s.get(Handle{ref[i]});
    ASSERT_NE(e, nullptr) << ref[i];
    EXPECT_EQ(e->handle.value, ref[i]);
    auto n = s.neighbours(Handle{ref[i]});
    ASSERT_TRUE(n);
    EXPECT_EQ(n->second, i + 1 < ref.size() ? std::optional<Handle>{Handle{ref[i + 1]}} : std::nullopt);
  }
  EXPECT_EQ(s.get(Handle{fresh + 1}), nullptr);
}

// Finding an entity in its chunk first looks where evenly rising handles would put it; uneven, falling
// and mixed handles must be found all the same.
TEST(EntityStore, FindsEveryHandleWhateverTheSpacingInItsChunk) {
  struct Case {
    const char* name;
    std::uint64_t (*handle)(std::uint64_t i);
  };
  const Case cases[] = {
      {"even", [](std::uint64_t i) { return 10 + 3 * i; }},
      {"bunched then far", [](std::uint64_t i) { return i < 900 ? i + 1 : 1'000'000 + i; }},
      {"falling", [](std::uint64_t i) { return 5000 - i; }},
      {"scrambled", [](std::uint64_t i) { return (i * 7919) % 1000 + 1; }},
  };
  for (const Case& c : cases) {
    EntityStore s;
    for (std::uint64_t i = 0; i < 1000; ++i) s.insert(line(c.handle(i)));
    ASSERT_EQ(s.chunk_count(), 1u) << c.name;
    for (std::uint64_t i = 0; i < 1000; ++i) {
      ASSERT_TRUE(s.neighbours(Handle{c.handle(i)})) << c.name << " " << i;
      EXPECT_EQ(s.get(Handle{c.handle(i)})->handle.value, c.handle(i)) << c.name;
    }
    EXPECT_EQ(s.get(Handle{999'999}), nullptr) << c.name;
  }
}
