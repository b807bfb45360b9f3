#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "dxf_test_util.hpp"
#include "io/dxf_read_ocs.hpp"
#include "io/dxf_tags_read.hpp"

using namespace io;
using io::test::tags_of;

TEST(TagReaders, FirstTagWins) {
  auto tags = tags_of("41|abc;41|2;10|1;10|2;10|3;20|4;20|5;30|9;5|1F");
  EXPECT_EQ(dxf_read::tag_f64_or(tags, 41, 1.0), 0.0);
  EXPECT_EQ(dxf_read::tag_f64_or(tags, 42, 1.0), 1.0);
  EXPECT_EQ(dxf_read::tag_int(tags, 43), std::nullopt);
  EXPECT_EQ(dxf_read::tag_point(tags, 10), (geom::Vec3{1, 4, 9}));
  EXPECT_EQ(dxf_read::tag_points(tags, 10), (std::vector<geom::Vec2>{{1, 4}, {2, 5}}));
  EXPECT_EQ(dxf_read::tag_text(tags, 5), "1F");
  auto angles = tags_of("50|1;10|0;50|2;50|3");
  EXPECT_EQ(dxf_read::nth_tag_with_code(angles, 50, 1)->value.as_f64(), 2.0);
  EXPECT_EQ(dxf_read::nth_tag_with_code(angles, 50, 3), nullptr);
  auto split = tags_of("8|A;10|1;20|2;10|3");
  auto pieces = dxf_read::tag_pieces_after(split, 10);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].size(), 1u);
  EXPECT_EQ(pieces[1].size(), 1u);
  EXPECT_TRUE(pieces[2].empty());
  EXPECT_EQ(dxf_read::join_text_chunks(tags_of("2|a;1|x;3|b;2|c")), "abc");
}

TEST(TagReaders, ViewCentre) {
  auto tags = tags_of("12|1;22|0;17|10;27|20");
  geom::Vec2 p = dxf_read::dcs_point_to_wcs(tags, 12, 17, std::numbers::pi / 2);
  EXPECT_NEAR(p.x, 10, 1e-12);
  EXPECT_NEAR(p.y, 19, 1e-12);
  auto huge = tags_of("12|1e308;22|1e308;17|1e308;27|0");
  EXPECT_EQ(dxf_read::dcs_point_to_wcs(huge, 12, 17, 0.0), (geom::Vec2{1e308, 1e308}));
}

TEST(TagReaders, AppGroup) {
  auto tags = tags_of("8|0;1001|ACAD;1000|a;1001| Vellmore ;1000|b;1070|1;1001|X;1000|c");
  auto g = xdata::app_group(tags, "VELLMORE");
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].value.str(), "b");
  EXPECT_TRUE(xdata::app_group(tags, "NONE").empty());
}

TEST(SmallConversions, EllipticArcAndWipeout) {
  std::vector<geom::Vec2> pts;
  dxf_read::elliptic_arc_points({{0, 0}, {2, 0}, 0.5, 0.0, std::numbers::pi}, 0, 8, pts);
  ASSERT_EQ(pts.size(), 9u);
  EXPECT_NEAR(pts[0].x, 2, 1e-12);
  EXPECT_NEAR(pts[4].x, 0, 1e-12);
  EXPECT_NEAR(pts[4].y, 1, 1e-12);
  EXPECT_NEAR(pts[8].x, -2, 1e-12);
  geom::Vec3 p{10, 20, 0}, u{1, 0, 0}, v{0, 2, 0};
  auto w = dxf_read::wipeout_clip_points(p, u, v, {{-0.5, -0.5}, {99.5, 49.5}});
  EXPECT_EQ(w[0], (geom::Vec2{10, 22}));                    // P + V
  EXPECT_EQ(w[1], (geom::Vec2{10 + 100, 20 + (1 - 50) * 2}));  // P + W U + (1 - H) V
  std::vector<geom::PolyVertex> verts{{{1, 2}, 0.5, 1, 2}};
  dxf_read::Matrix4 m{2, 0, 0, 1, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1e-301};
  dxf_read::project_vertices(verts, 0.0, m);
  EXPECT_EQ(verts[0], (geom::PolyVertex{{3, 6}, 0.5, 1, 2}));  // w below 1e-300 counts as 1
}

TEST(SmallConversions, NamesAndLayouts) {
  auto names = dxf_read::names_by_upper_case({"Door", "door"});
  EXPECT_EQ(names.at("DOOR"), "door");
  std::unordered_map<std::string, std::string> owners{{"1F", "*Paper_Space0"}, {"2A", "*Model_Space"}};
  std::map<std::string, std::string> blocks{{"*PAPER_SPACE0", "Sheet A"}};
  EXPECT_EQ(dxf_read::layout_for_record(" 1f ", false, owners, blocks, "Layout1"), "Sheet A");
  EXPECT_EQ(dxf_read::layout_for_record("2A", false, owners, blocks, "Layout1"), std::nullopt);
  EXPECT_EQ(dxf_read::layout_for_record(std::nullopt, true, owners, blocks, "Layout1"), "Layout1");
  std::vector<dxf_read::PaperViewRecord> views{{std::nullopt, true, std::nullopt},
                                               {std::nullopt, false, "*PAPER_SPACE12"},
                                               {std::nullopt, false, "*MODEL_SPACE"},
                                               {"1F", false, std::nullopt}};
  EXPECT_EQ(dxf_read::paper_view_names(views, owners, blocks, "Layout1"),
            (std::set<std::string>{"Layout1", "Sheet A"}));
}

TEST(Ocs, ToWorld) {
  EXPECT_EQ(ocs::to_wcs({0, 0, 1}, {1, 2, 3}), (geom::Vec3{1, 2, 3}));
  EXPECT_FALSE(ocs::points_need_transform({0, 0, -1}, {{1, 2, 0}, {5, -3, 2}}));
  EXPECT_FALSE(ocs::points_need_transform({0, 0, 0}, {{1, 2, 0}}));
  EXPECT_FALSE(ocs::points_need_transform({NAN, 0, 1}, {{1, 2, 0}}));
  EXPECT_TRUE(ocs::points_need_transform({1, 0, 0}, {{1, 0, 0}}));
  // A full circle of two bulge-1 vertices becomes straight vertices on the mapped circle.
  std::vector<geom::PolyVertex> circle{{{1, 0}, 1, 0, 0}, {{-1, 0}, 1, 0, 0}};
  auto w = ocs::polyline_to_wcs({1, 0, 0}, 0.0, circle, true);
  ASSERT_GT(w.vertices.size(), 8u);
  for (const auto& v : w.vertices) {
    EXPECT_EQ(v.bulge, 0.0);
    // Extrusion +X maps OCS (x, y, 0) to world (0, x, y): the projected (x, y) is (0, ocs x).
    EXPECT_NEAR(v.p.x, 0.0, 1e-12);
    EXPECT_LE(std::fabs(v.p.y), 1.0 + 1e-12);
  }
  EXPECT_NEAR(ocs::angle_to_wcs(geom::ocs::matrix({0, 0, -1}), 0.0), std::numbers::pi, 1e-12);
  EXPECT_EQ(norm_angle(-0.0), 0.0);
  EXPECT_EQ(norm_angle(INFINITY), 0.0);
  EXPECT_NEAR(norm_angle(-std::numbers::pi / 2), 1.5 * std::numbers::pi, 1e-12);
}

TEST(TagReaders, Hyperlink) {
  using V = std::vector<doc::RawTag>;
  EXPECT_EQ(dxf_read::entity_hyperlink(V{{1001, "X"}, {1000, "no"}, {1001, " pe_url "}, {1070, "1"}, {1000, " http://a "}}),
            "http://a");
  EXPECT_EQ(dxf_read::entity_hyperlink(V{{1001, "PE_URL"}, {1000, "  "}}), std::nullopt);
  EXPECT_EQ(dxf_read::entity_hyperlink(V{{1001, "PE_URL"}, {1000, std::string(2049, 'a')}}), std::nullopt);
  EXPECT_EQ(dxf_read::entity_hyperlink(V{{1001, "PE_URL"}, {1001, "B"}, {1000, "x"}}), std::nullopt);
  EXPECT_EQ(dxf_read::entity_hyperlink(V{{1000, "x"}}), std::nullopt);
}
