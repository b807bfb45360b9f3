#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/session.hpp"
#include "engine/snap/cursor.hpp"
#include "engine/snap/tracking.hpp"
#include "test_support.hpp"

using namespace engine;
using geom::Vec2;

namespace {
constexpr double kPi = std::numbers::pi;
const TrackPoint kEnd = TrackSnapped{std::nullopt, "Endpoint", {1, 1}};
}  // namespace

TEST(TrackCurves, ClosestPointsRangesAndSameness) {
  const TrackCurve ray = TrackRay{{0, 0}, {1, 0}};
  EXPECT_EQ(TrackCurve::closest_point(ray, {-1, 5}), std::nullopt);
  EXPECT_EQ(TrackCurve::closest_point(ray, {3, 5}), (Vec2{3, 0}));
  const TrackCurve quarter = TrackCircle{true, 0, kPi / 2, {0, 0}, 1};
  const TrackCurve whole = TrackCircle{false, 0, 0, {0, 0}, 1};
  EXPECT_EQ(TrackCurve::closest_point(quarter, {-1, -1}), std::nullopt);
  const auto q = TrackCurve::closest_point(whole, {-1, -1});
  ASSERT_TRUE(q);
  EXPECT_NEAR(q->x, -std::sqrt(0.5), 1e-12);
  EXPECT_EQ(TrackCurve::closest_point(whole, {0, 0}), std::nullopt);
  EXPECT_TRUE(TrackCurve::contains_point(TrackCircle{true, 1, 1, {0, 0}, 1}, {-1, 0}));
  ASSERT_EQ(TrackCurve::pieces(quarter).size(), 1u);
  EXPECT_EQ(TrackCurve::pieces(quarter)[0].arc()->end, kPi);
  const TrackCurve el = TrackEllipse{false, 0, 0, {0, 0}, {4, 0}, 0.5};
  const auto qe = TrackCurve::closest_point(el, {0, 5});
  ASSERT_TRUE(qe);
  EXPECT_NEAR(qe->y, 2, 1e-9);

  EXPECT_TRUE(TrackPoint::same_as(TrackSnapped{TrackCurve{ray}, "Endpoint", {1, 1}}, kEnd));
  EXPECT_TRUE(TrackPoint::same_as(TrackParallel{{0, 0}, {1, 0}}, TrackParallel{{5, 0}, {-1, 0}}));
  EXPECT_FALSE(TrackPoint::same_as(TrackParallel{{0, 0}, {1, 0}}, TrackParallel{{0, 1}, {1, 0}}));
  EXPECT_FALSE(TrackPoint::same_as(TrackApparent{ray, {0, 0}}, TrackApparent{ray, {0, 0}}));
  EXPECT_FALSE(TrackPoint::same_as(kEnd, TrackTemporary{{1, 1}}));

  std::vector<TrackLine> many(100, TrackLine{TrackRay{{0, 0}, {1, 0}}, "Polar", {0, 0}, TrackSource::Polar});
  EXPECT_EQ(track::near_lines(many, {5, 0.1}, 1, 0.5).size(), 64u);
}

TEST(TrackCurves, PolylinePiecesToEntities) {
  geom::ArcSegment a;
  a.center = {0, 0};
  a.radius = 1;
  a.start = 0;
  a.end = kPi;
  const std::vector<geom::PathSegment> pieces = {geom::Line{{0, 0}, {1, 0}}, a};
  const auto out = polyline_pieces_to_entities(pieces, geom::Affine2{2, 0, 0, 1, 0, 0}, 3);
  ASSERT_TRUE(out);
  EXPECT_EQ(std::get<doc::Line>((*out)[0]).b, (doc::Vec3{2, 0, 3}));
  EXPECT_NEAR(std::get<doc::Ellipse>((*out)[1]).ratio, 0.5, 1e-12);
  EXPECT_FALSE(polyline_pieces_to_entities(pieces, geom::Affine2{0, 0, 0, 0, 0, 0}, 0));  // no axis left
}

TEST(Tracking, AcquisitionTiming) {
  TrackingState st;
  EXPECT_TRUE(st.update_acquisition(kEnd, 10.0, false, false));
  EXPECT_TRUE(st.update_acquisition(kEnd, 10.39, false, false));
  EXPECT_TRUE(st.acquired.empty());
  EXPECT_FALSE(st.update_acquisition(kEnd, 10.4, false, false));
  EXPECT_EQ(st.acquired.size(), 1u);
  EXPECT_FALSE(st.update_acquisition(kEnd, 20.0, false, false));  // resting on changes nothing
  EXPECT_EQ(st.acquired.size(), 1u);
  EXPECT_FALSE(st.update_acquisition(std::nullopt, 21, false, false));
  st.update_acquisition(kEnd, 22, false, false);
  st.update_acquisition(kEnd, 22.5, false, false);
  EXPECT_TRUE(st.acquired.empty());  // released

  // With Shift: resting never acquires; a Shift frame does, once.
  TrackingState sh;
  EXPECT_FALSE(sh.update_acquisition(kEnd, 0, true, false));
  EXPECT_FALSE(sh.update_acquisition(kEnd, 5, true, false));
  EXPECT_TRUE(sh.acquired.empty());
  sh.update_acquisition(kEnd, 6, true, true);
  sh.update_acquisition(kEnd, 7, true, true);
  EXPECT_EQ(sh.acquired.size(), 1u);

  TrackingState many;
  for (int i = 0; i < 8; ++i) many.add_temporary_point(i, 0);
  EXPECT_EQ(many.acquired.size(), 7u);
  many.add_temporary_point(7, 0);
  EXPECT_EQ(many.acquired.size(), 7u);
}

TEST(Tracking, PolarAnglesAndTrackingPoints) {
  auto deg = [](double d) { return d * kPi / 180; };
  auto list = polar_angle_list(deg(90), {deg(45), deg(180)}, 0);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_NEAR(list[4], deg(45), 1e-12);
  EXPECT_EQ(polar_angle_list(deg(0.5), {deg(45.25)}, 0).size(), 360u);

  doc::Drawing d = doc::Drawing::new_();
  TrackingState st;
  st.acquired.push_back(TrackSnapped{std::nullopt, "Endpoint", {10, 5}});
  TrackingSetup setup;
  setup.polar_angles = {0, kPi / 2};
  setup.tracking_angles = {0, kPi / 2, kPi, 3 * kPi / 2};
  setup.tracking_on = true;
  // The polar ray from the base (0, 0) along x meets the vertical tracking ray down from (10, 5).
  auto hit = track::at_cursor(st, d, std::nullopt, {10.2, 0.1}, 0.5, 0.3, setup, Vec2{0, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.x, 10, 1e-12);
  EXPECT_NEAR(hit->point.y, 0, 1e-12);
  EXPECT_EQ(hit->lines.size(), 2u);
  EXPECT_TRUE(st.last_result);
  // Projection needs the cursor within the tolerance; polar snap moves to whole steps.
  hit = track::at_cursor(st, d, std::nullopt, {3, 0.2}, 0.5, 0.3, setup, Vec2{0, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->point, (Vec2{3, 0}));
  const auto snapped = track::polar_distance_snap(*hit, 10);
  ASSERT_TRUE(snapped);
  EXPECT_EQ(snapped->point, (Vec2{10, 0}));
  EXPECT_FALSE(track::at_cursor(st, d, std::nullopt, {3, 0.4}, 0.5, 0.3, setup, Vec2{0, 0}));
  // Within the tolerance of the anchor: no tracking point.
  EXPECT_FALSE(track::at_cursor(st, d, std::nullopt, {0.2, 0.0}, 0.5, 0.3, setup, Vec2{0, 0}));
}

TEST(Tracking, CursorPipelineAcquiresAndTracks) {
  Session s = test::session_with_drawing();
  test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}});
  s.settings.osmode = SnapKind::Endpoint;
  s.settings.otrack = true;
  CursorSnapInput in;
  in.aperture = 0.5;
  in.tracking_tolerance = 0.2;
  in.time = 1.0;
  auto r = snap_cursor(s, 10.1, 0.1, in);
  EXPECT_TRUE(r.object_snap.found());
  EXPECT_TRUE(r.acquisition_pending);
  in.time = 1.5;
  r = snap_cursor(s, 10.1, 0.1, in);
  EXPECT_FALSE(r.acquisition_pending);
  ASSERT_EQ(s.tracking.acquired.size(), 1u);
  // Above the acquired endpoint, away from any snap: the vertical tracking ray takes the point.
  in.time = 2.0;
  r = snap_cursor(s, 10.1, 6, in);
  EXPECT_FALSE(r.object_snap.found());
  ASSERT_TRUE(r.tracking);
  EXPECT_NEAR(r.point.x, 10, 1e-12);
  EXPECT_NEAR(r.point.y, 6, 1e-12);
}
