#include <gtest/gtest.h>

#include "engine/area_select.hpp"

using namespace engine;

TEST(AreaSelection, KeywordsPromptsAndSelections) {
  const std::pair<const char*, std::optional<AreaMode>> words[] = {
      {" W ", AreaMode::Window}, {"crossing", AreaMode::Crossing}, {"F", AreaMode::Fence},
      {"wp", AreaMode::WindowPolygon}, {"CPolygon", AreaMode::CrossingPolygon}, {"box", AreaMode::Box},
      {"g", AreaMode::Group}, {"b", std::nullopt}, {"", std::nullopt}};
  for (const auto& [t, m] : words) {
    const auto a = AreaSelection::from_keyword(t);
    EXPECT_EQ(a.has_value(), m.has_value()) << t;
    if (a && m) {
      EXPECT_EQ(a->mode, *m) << t;
    }
  }

  doc::Drawing d = doc::Drawing::new_();
  const auto h = d.add_entity(std::nullopt, {}, doc::Line{{1, 1, 0}, {2, 2, 0}});
  ASSERT_TRUE(h);
  // A window given right to left is still a window; a box given right to left crosses.
  auto w = *AreaSelection::from_keyword("w");
  EXPECT_EQ(w.prompt().message, "Specify first corner");
  EXPECT_FALSE(w.add_point(1.5, 3));
  EXPECT_EQ(w.prompt().message, "Specify opposite corner");
  EXPECT_EQ(w.prompt().base_point, (geom::Vec2{1.5, 3}));
  EXPECT_TRUE(w.add_point(0, 0));
  EXPECT_EQ(w.select(d, std::nullopt, {}), (std::vector<doc::Handle>{}));
  auto box = *AreaSelection::from_keyword("box");
  box.add_point(1.5, 3);
  box.add_point(0, 0);
  EXPECT_EQ(box.select(d, std::nullopt, {}), (std::vector<doc::Handle>{*h}));

  // A polygon closed after two points selects nothing; after three it selects.
  auto cp = *AreaSelection::from_keyword("cp");
  EXPECT_FALSE(cp.add_point(0, 1.5));
  EXPECT_FALSE(cp.add_point(3, 1.5));
  EXPECT_EQ(cp.prompt().keywords, (std::vector<std::string>{"Undo"}));
  EXPECT_EQ(cp.select(d, std::nullopt, {}), std::nullopt);
  cp.add_point(3, 5);
  EXPECT_EQ(cp.select(d, std::nullopt, {}), (std::vector<doc::Handle>{*h}));

  auto f = *AreaSelection::from_keyword("f");
  for (int i = 0; i < 10001; ++i) f.add_point(i, 0);
  EXPECT_EQ(f.points.size(), AreaSelection::kMaxPoints);
  f.add_point(NAN, 0);
  EXPECT_EQ(f.points.size(), AreaSelection::kMaxPoints);
  EXPECT_EQ(AreaSelection::from_keyword("group")->select(d, std::nullopt, {}), std::nullopt);
}
