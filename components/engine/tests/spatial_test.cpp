#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "doc/extents.hpp"
#include "engine/select.hpp"
#include "engine/spatial.hpp"

using namespace engine;
using geom::Extents;
using geom::Vec2;

namespace {

doc::Entity line(double x0, double y0, double x1, double y1) {
  return doc::Entity{{}, {}, doc::Line{{x0, y0, 0}, {x1, y1, 0}}};
}

doc::Drawing drawing_with(std::size_t n, std::mt19937& rng) {
  doc::Drawing d = doc::Drawing::new_();
  std::uniform_real_distribution<double> pos(-1000, 1000), len(-20, 20);
  for (std::size_t i = 0; i < n; ++i) {
    doc::EntityKind k;
    switch (i % 5) {
      case 0: k = doc::Circle{{pos(rng), pos(rng), 0}, std::fabs(len(rng)) + 0.1}; break;
      case 1: k = doc::Point{{pos(rng), pos(rng), 0}}; break;
      case 2: k = i % 97 == 2 ? doc::EntityKind{doc::Ray{{{pos(rng), pos(rng), 0}, {1, 1, 0}}}}
                              : doc::EntityKind{doc::Arc{{pos(rng), pos(rng), 0}, 5, 0.5, 2.0}}; break;
      default: {
        const double x = pos(rng), y = pos(rng);
        k = doc::Line{{x, y, 0}, {x + len(rng), y + len(rng), 0}};
      }
    }
    EXPECT_TRUE(d.add_entity(std::nullopt, {}, std::move(k)));
  }
  return d;
}

bool overlaps(const Extents& a, const Extents& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

// The handles a linear scan finds: every entity whose extents meet the box, plus all rays.
std::vector<doc::Handle> scan(const doc::Drawing& d, const Extents& box) {
  std::vector<doc::Handle> out;
  for (const auto& e : d.model) {
    const bool ray = std::holds_alternative<doc::Ray>(e->kind) || std::holds_alternative<doc::XLine>(e->kind);
    if (ray || overlaps(doc::extents::entity_extents(d, *e), box)) out.push_back(e->handle);
  }
  return out;
}

// The handles the index yields, in store order; entries that only touch through the query's growth
// margin are kept only when their box really meets the box, as the scan does.
std::vector<doc::Handle> through_index(const doc::Drawing& d, const Extents& box) {
  const auto index = SpatialIndex::for_space(d, std::nullopt);
  EXPECT_TRUE(index);
  std::vector<doc::Handle> out;
  spatial::candidates(d, std::nullopt, index.get(), box, true, false, [&](const doc::EntityPtr& e, const Extents* b) {
    EXPECT_NE(b, nullptr);
    const bool ray = std::holds_alternative<doc::Ray>(e->kind) || std::holds_alternative<doc::XLine>(e->kind);
    if (ray || overlaps(*b, box)) out.push_back(e->handle);
    return true;
  });
  return out;
}

void expect_same_as_scan(const doc::Drawing& d, std::mt19937& rng, const char* when) {
  std::uniform_real_distribution<double> pos(-1100, 1100), size(0, 150);
  for (int q = 0; q < 40; ++q) {
    const double x = pos(rng), y = pos(rng);
    const Extents box{{x, y}, {x + size(rng), y + size(rng)}};
    ASSERT_EQ(through_index(d, box), scan(d, box)) << when << " query " << q;
  }
}

}  // namespace

TEST(SpatialIndex, MatchesLinearScanThroughEditsAndUndo) {
  SpatialIndex::clear_cache();
  std::mt19937 rng(1234);
  doc::Drawing d = drawing_with(4000, rng);
  expect_same_as_scan(d, rng, "fresh");

  // One edited entity: its chunk is copied on write, every other chunk is reused and the tree patched.
  const doc::Drawing before = d;
  const doc::Handle moved = (*std::next(d.model.begin(), 1500))->handle;
  ASSERT_TRUE(d.modify_entity(moved, [](doc::Entity& e) { e.kind = doc::Line{{5000, 5000, 0}, {5001, 5001, 0}}; }));
  expect_same_as_scan(d, rng, "after move");
  EXPECT_TRUE(SpatialIndex::for_space(d, std::nullopt)->patched());
  const Extents far{{4999, 4999}, {5002, 5002}};
  const auto rays = scan(before, far).size();  // every ray is a candidate wherever the box lies
  EXPECT_EQ(through_index(d, far).size(), rays + 1);

  // Removals and additions.
  std::uniform_int_distribution<std::size_t> pick(0, 3000);
  for (int i = 0; i < 50; ++i) d.remove_entity((*std::next(d.model.begin(), static_cast<long>(pick(rng))))->handle);
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(d.add_entity(std::nullopt, {}, line(i, i, i + 1, i + 2).kind));
  expect_same_as_scan(d, rng, "after removals and additions");

  // Undo: the earlier shared chunks come back and the earlier index fits again.
  const auto old_index = SpatialIndex::for_space(before, std::nullopt);
  expect_same_as_scan(before, rng, "after undo");
  EXPECT_EQ(SpatialIndex::for_space(before, std::nullopt), old_index);
  EXPECT_EQ(through_index(before, far).size(), rays);
}

TEST(SpatialIndex, ThresholdCacheAndContext) {
  SpatialIndex::clear_cache();
  doc::Drawing d = doc::Drawing::new_();
  for (int i = 0; i < 255; ++i) ASSERT_TRUE(d.add_entity(std::nullopt, {}, line(i, 0, i, 1).kind));
  EXPECT_EQ(SpatialIndex::for_space(d, std::nullopt), nullptr);
  ASSERT_TRUE(d.add_entity(std::nullopt, {}, line(300, 0, 300, 1).kind));
  const auto first = SpatialIndex::for_space(d, std::nullopt);
  ASSERT_TRUE(first);
  EXPECT_EQ(SpatialIndex::for_space(d, std::nullopt), first);
  EXPECT_EQ(SpatialIndex::for_space(d, "NoSuchLayout"), nullptr);
  EXPECT_EQ(first->bounds(), (Extents{{0, 0}, {300, 1}}));

  // A layer turned off makes the index unfit; the next one is bulk-loaded, not patched.
  d.layers[0].on = false;
  const auto second = SpatialIndex::for_space(d, std::nullopt);
  EXPECT_NE(second, first);
  EXPECT_FALSE(second->patched());
  d.layers[0].on = true;
  EXPECT_EQ(SpatialIndex::for_space(d, std::nullopt), first);  // still cached
  d.header.set("DIMSCALE", 2.0);
  EXPECT_NE(SpatialIndex::for_space(d, std::nullopt), first);
}

TEST(SpatialIndex, QueryBoxes) {
  SpatialIndex::clear_cache();
  doc::Drawing d = doc::Drawing::new_();
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(d.add_entity(std::nullopt, {}, line(i, 0, i, 1).kind));
  ASSERT_TRUE(d.add_entity(std::nullopt, {}, doc::XLine{{{0, 50, 0}, {1, 0, 0}}}));
  ASSERT_TRUE(d.add_entity(std::nullopt, {}, doc::Text{}));  // no extents: never in the tree
  const auto index = SpatialIndex::for_space(d, std::nullopt);
  ASSERT_TRUE(index);
  struct Case {
    Extents box;
    bool unbounded;
    std::optional<std::vector<std::uint32_t>> want;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {{{10, 0}, {11, 1}}, false, std::vector<std::uint32_t>{10, 11}},
      {{{10, 0}, {11, 1}}, true, std::vector<std::uint32_t>{10, 11, 300}},
      {{{10.5, 5}, {10.6, 6}}, false, std::vector<std::uint32_t>{}},
      {Extents::empty(), true, std::vector<std::uint32_t>{300}},
      {Extents::empty(), false, std::vector<std::uint32_t>{}},
      {{{-inf, 0}, {5, 1}}, false, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(index->query(c.box, c.unbounded), c.want);
  const auto last = index->entry_at(301);
  ASSERT_TRUE(last);
  EXPECT_TRUE(std::holds_alternative<doc::Text>((*last->entity)->kind));
  EXPECT_FALSE(index->entry_at(302));
}

// Area selections through the index give exactly what testing every entity gives, in model space
// and in a paper layout, before and after edits.
TEST(SpatialIndex, SelectionsMatchTestingEveryEntity) {
  SpatialIndex::clear_cache();
  std::mt19937 rng(99);
  doc::Drawing d = drawing_with(3000, rng);
  std::uniform_real_distribution<double> pos(-1000, 1000);
  for (int i = 0; i < 400; ++i) {
    const double x = pos(rng), y = pos(rng);
    ASSERT_TRUE(d.add_entity("Layout1", {}, line(x, y, x + 7, y - 3).kind));
  }
  const auto every = [&](std::optional<std::string_view> space, const Extents& w, bool crossing) {
    std::vector<doc::Handle> out;
    const double tol = select::shape_tolerance(w);
    for (const auto& e : *d.space(space))
      if (select::entity_in_window(d, *e, doc::extents::entity_extents(d, *e), w, crossing, tol))
        out.push_back(e->handle);
    return out;
  };
  std::uniform_real_distribution<double> size(1, 200);
  for (int round = 0; round < 2; ++round) {
    for (int q = 0; q < 30; ++q) {
      const double x = pos(rng), y = pos(rng);
      const Extents w{{x, y}, {x + size(rng), y + size(rng)}};
      for (const bool crossing : {false, true})
        for (const std::optional<std::string_view> space : {std::optional<std::string_view>{}, std::optional<std::string_view>{"Layout1"}})
          ASSERT_EQ(select::by_window(d, space, {}, w, crossing), every(space, w, crossing)) << round << " " << q;
    }
    // Edit a few entities of both spaces and ask again.
    for (int i = 0; i < 20; ++i) {
      const doc::Handle h = (*std::next(d.model.begin(), 100 * i))->handle;
      ASSERT_TRUE(d.modify_entity(h, [&](doc::Entity& e) { e.kind = line(pos(rng), pos(rng), 0, 0).kind; }));
    }
    d.remove_entity((*d.space("Layout1")->begin())->handle);
  }
}
