#include <gtest/gtest.h>

#include "doc/cow.hpp"
#include "engine/cmd/edit/entity_lists.hpp"
#include "engine/session.hpp"
#include "../test_support.hpp"

using namespace engine;

TEST(EntityLists, FiltersAndPositions) {
  Session s = test::session_with_drawing();
  const doc::Handle free = test::add_on_layer(s, "Free");
  const doc::Handle locked = test::add_on_layer(s, "Locked");
  const doc::Handle text = test::add(s, doc::Text{});
  const doc::Handle dim = test::add(s, doc::Dimension{});
  const doc::Handle hatch = test::add(s, doc::Hatch{});
  for (auto& l : doc::make_mut(s.current()->drawing).layers)
    if (l.name == "LOCKED" || l.name == "Locked") l.locked = true;
  const doc::Drawing& d = test::drawing(s);
  const doc::Handle nowhere{0xFFFF};
  EXPECT_EQ(erase::unlocked_layer_handles(d, {free, locked, nowhere}), (std::vector<doc::Handle>{free, nowhere}));
  std::vector<doc::Handle> hs{locked, free};
  stretch::unlocked_handles(s, hs);
  EXPECT_EQ(hs, std::vector<doc::Handle>{free});

  EXPECT_EQ(draworder::hatch_handles(d.model), std::vector<doc::Handle>{hatch});
  EXPECT_EQ(draworder::annotation_handles(d.model, draworder::AnnotationMode::All), (std::vector<doc::Handle>{text, dim}));
  EXPECT_EQ(draworder::annotation_handles(d.model, draworder::AnnotationMode::Leaders), std::vector<doc::Handle>{});
  const draworder::Positions pos{{free, 0}, {locked, 1}, {text, 2}};
  EXPECT_EQ(draworder::positions({text, nowhere, free, text}, pos),
            (std::vector<std::pair<std::size_t, doc::Handle>>{{2, text}, {0, free}, {2, text}}));
  EXPECT_EQ(draworder::reference_positions({text, free}, {text}, pos),
            (std::vector<std::pair<std::size_t, doc::Handle>>{{0, free}}));

  std::set<doc::Handle> present;
  oops::present_handles(d.model, {text, nowhere}, present);
  EXPECT_EQ(present, std::set<doc::Handle>{text});
}

TEST(EntityLists, ElevationsAndGroupCopies) {
  using arrayedit::Elevation;
  EXPECT_EQ(arrayedit::entity_elevation(doc::Line{{0, 0, 2}, {1, 0, 2 + 1e-10}}), (Elevation{true, 2}));
  EXPECT_EQ(arrayedit::entity_elevation(doc::Line{{0, 0, 2}, {1, 0, 3}}), (Elevation{false, 2}));
  EXPECT_EQ(arrayedit::entity_elevation(doc::Polyline3d{}), (Elevation{true, 0}));
  EXPECT_EQ(arrayedit::entity_elevation(doc::Circle{{0, 0, 5}, 1}), (Elevation{true, 5}));
  EXPECT_FALSE(arrayedit::entity_elevation(doc::XLine{}));

  const doc::Handle a{1}, b{2}, c{3};
  const std::vector<doc::ObjectGroup> groups{{"Whole", "d", {a, b}, false}, {"Part", "", {a, c}, true}, {"Empty", "", {}, true}};
  const auto copies = groups::copies_of_groups(groups, {{a, doc::Handle{11}}, {b, doc::Handle{12}}});
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0], (doc::ObjectGroup{"", "d", {doc::Handle{11}, doc::Handle{12}}, false}));
  EXPECT_TRUE(groups::copies_of_groups(groups, {}).empty());
}
