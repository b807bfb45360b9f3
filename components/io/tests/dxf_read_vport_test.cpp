#include "io/dxf_read_vport.hpp"

#include <gtest/gtest.h>

#include <numbers>

#include "dxf_fixture.hpp"

namespace {

using io_test::Pairs;
using io_test::tags;

io_test::Pairs vport(const std::string& name, double x0, double y0, double x1, double y1, double twist = 0,
                     double height = 10) {
  return {{2, name},
          {10, std::to_string(x0)},
          {20, std::to_string(y0)},
          {11, std::to_string(x1)},
          {21, std::to_string(y1)},
          {12, "5"},
          {22, "6"},
          {40, std::to_string(height)},
          {51, std::to_string(twist)}};
}

// Reads VPORT records in order, as the TABLES reader does, then prunes.
doc::Drawing read_vports(const std::vector<Pairs>& records) {
  doc::Drawing d = doc::Drawing::new_();
  bool taken = false;
  for (const auto& r : records) {
    auto t = tags(r);
    io::dxf_read::read_vport_record(d, t, taken);
  }
  io::dxf_read::prune_viewport_configs(d.viewport_configs);
  return d;
}

TEST(Vport, ActiveSingleTileBecomesTheViewOnly) {
  auto d = read_vports({vport("*ACTIVE", 0, 0, 1, 1)});
  EXPECT_EQ(*d.header.get("VIEWCTR"), doc::HeaderValue(geom::Vec3{5, 6, 0}));
  EXPECT_EQ(*d.header.get("VIEWSIZE"), doc::HeaderValue(10.0));
  EXPECT_TRUE(d.viewport_configs.empty());
}

TEST(Vport, TwistedOrRepeatedActiveIsKept) {
  auto twisted = read_vports({vport("*active", 0, 0, 1, 1, 30)});
  ASSERT_EQ(twisted.viewport_configs.size(), 1u);
  EXPECT_EQ(twisted.viewport_configs[0].name, "*Active");
  ASSERT_EQ(twisted.viewport_configs[0].tiles.size(), 1u);
  EXPECT_NEAR(twisted.viewport_configs[0].tiles[0].twist, std::numbers::pi / 6, 1e-12);

  auto first = vport("*ACTIVE", 0, 0, 0.5, 1);
  auto second = vport("*ACTIVE", 0.5, 0, 1, 1);
  second[5] = {12, "100"};  // a different centre: only the first one sets the view
  auto two = read_vports({first, second});
  EXPECT_EQ(*two.header.get("VIEWCTR"), doc::HeaderValue(geom::Vec3{5, 6, 0}));
  ASSERT_EQ(two.viewport_configs.size(), 1u);
  EXPECT_EQ(two.viewport_configs[0].tiles.size(), 2u);
}

TEST(Vport, CornerTolerances) {
  auto narrow = read_vports({vport("A", 0.5, 0, 0.5000005, 1)});
  EXPECT_TRUE(narrow.viewport_configs.empty());
  auto edge = read_vports({vport("A", -0.0000000005, 0, 1.0000000005, 1)});
  ASSERT_EQ(edge.viewport_configs.size(), 1u);
  EXPECT_EQ(edge.viewport_configs[0].tiles[0].min.x, 0.0);
  EXPECT_EQ(edge.viewport_configs[0].tiles[0].max.x, 1.0);
}

TEST(Vport, SnapGridIconOfFirstActiveEvenWithoutView) {
  auto r = vport("*ACTIVE", 0, 0, 1, 1, 0, 0);  // height 0: no tile, no view
  r.insert(r.end(), {{14, "0"}, {24, "1"}, {15, "0"}, {25, "0"}, {13, "2"}, {23, "3"}, {74, "7"}, {50, "0.5"}});
  auto d = read_vports({r});
  EXPECT_FALSE(d.header.get("VIEWSIZE") && *d.header.get("VIEWSIZE") == doc::HeaderValue(0.0));
  EXPECT_TRUE(d.viewport_configs.empty());
  EXPECT_EQ(*d.header.get("GRIDUNIT"), doc::HeaderValue(geom::Vec3{0, 0, 0}));
  EXPECT_EQ(*d.header.get("SNAPBASE"), doc::HeaderValue(geom::Vec3{2, 3, 0}));
  EXPECT_EQ(*d.header.get("UCSICON"), doc::HeaderValue(std::int64_t{3}));
  EXPECT_EQ(*d.header.get("SNAPANG"), doc::HeaderValue(0.5));
  auto neg = vport("*ACTIVE", 0, 0, 1, 1);
  neg.push_back({74, "-2"});
  EXPECT_EQ(*read_vports({neg}).header.get("UCSICON"), doc::HeaderValue(std::int64_t{0}));
}

}  // namespace
