#pragma once
// Object-snap tracking and polar tracking: alignment lines from the base point and from acquired
// points, the acquisition of points the cursor rests on, and the tracking point at the cursor.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "doc/drawing.hpp"
#include "engine/pick.hpp"
#include "engine/snap/records.hpp"

namespace engine {

struct Settings;

// The geometry of one tracking line.
struct TrackRay {
  geom::Vec2 origin, dir;
};
struct TrackLineGeom {
  geom::Vec2 point, dir;
};
struct TrackCircle {
  bool arc = false;
  double start = 0.0, end = 0.0;
  geom::Vec2 center;
  double radius = 0.0;
};
struct TrackEllipse {
  bool arc = false;
  double start = 0.0, end = 0.0;
  geom::Vec2 center, major;
  double ratio = 1.0;
};
struct TrackCurve : std::variant<TrackRay, TrackLineGeom, TrackCircle, TrackEllipse> {
  using std::variant<TrackRay, TrackLineGeom, TrackCircle, TrackEllipse>::variant;

  static bool is_valid(const TrackCurve& c);
  static bool contains_point(const TrackCurve& c, geom::Vec2 p);
  static std::optional<geom::Vec2> closest_point(const TrackCurve& c, geom::Vec2 p);
  static std::vector<geom::PathSegment> pieces(const TrackCurve& c);
};

struct TrackSnapped {
  std::optional<TrackCurve> curve;
  std::string_view name;
  geom::Vec2 point;
};
struct TrackParallel {
  geom::Vec2 point, dir;
};
struct TrackApparent {
  TrackCurve curve;
  geom::Vec2 point;
};
struct TrackTemporary {
  geom::Vec2 point;
};
struct TrackPoint : std::variant<TrackSnapped, TrackParallel, TrackApparent, TrackTemporary> {
  using std::variant<TrackSnapped, TrackParallel, TrackApparent, TrackTemporary>::variant;
  static bool same_as(const TrackPoint& a, const TrackPoint& b);
};

enum class TrackSource : std::uint8_t { Polar = 0, Tracking = 1, Extension = 2, Parallel = 3, Apparent = 4 };

struct TrackLine {
  TrackCurve curve;
  std::string_view name;
  geom::Vec2 anchor;
  TrackSource source = TrackSource::Polar;
};
struct TrackLineNear {
  const TrackLine* line = nullptr;
  geom::Vec2 closest;
  double distance = 0.0;
};

struct TrackingHit {
  std::vector<TrackLine> lines;
  geom::Vec2 point;
  std::optional<std::string_view> name;
};

// Where the cursor rested on a tracking alignment: the tracked point the alignment runs through, the
// cursor's position on it and the raw cursor position it was taken at. A point-only record (a curve
// alignment, or no direction) gives no path to measure a typed distance along.
struct TrackingHover {
  geom::Vec2 tracked_point;
  geom::Vec2 position;
  geom::Vec2 cursor;
  bool point_only = false;
  bool stale = false;
};

// The origin and unit direction of a straight tracking alignment, for a distance typed along it.
std::optional<std::pair<geom::Vec2, geom::Vec2>> tracking_path_direction(const TrackingHover& hover);

struct TrackingSetup {
  std::vector<double> polar_angles;
  std::vector<double> tracking_angles;
  std::uint32_t osmode = 0;
  bool tracking_on = false;
  bool acquire_with_shift = false;
};

struct TrackingState {
  static constexpr std::size_t kMaxAcquired = 7;
  std::optional<TrackPoint> hover;
  double hover_since = 0.0;
  std::optional<TrackPoint> last_toggled;
  std::vector<TrackPoint> acquired;
  std::optional<TrackingHit> last_result;

  // Whether the cursor rests on a candidate that is not yet acquired or released.
  bool update_acquisition(const std::optional<TrackPoint>& candidate, double time, bool acquire_with_shift,
                          bool shift_held);
  void add_temporary_point(double x, double y);
  void clear() { *this = TrackingState{}; }

 private:
  void toggle(const TrackPoint& p);
};

// The perpendicularity condition of the curve root finder: u · v.
inline double vec2_dot(geom::Vec2 u, geom::Vec2 v) { return u.x * v.x + u.y * v.y; }

// A polyline's pieces under a placement as lines and ellipses at the elevation; none when an arc's
// image has no usable axis (explode of polylines without widths).
std::optional<std::vector<doc::EntityKind>> polyline_pieces_to_entities(const std::vector<geom::PathSegment>& pieces,
                                                                        const geom::Affine2& m, double elevation);

std::vector<double> polar_angle_list(double increment, const std::vector<double>& extra, double base);
// The polar and tracking angles and flags of the drafting settings (ORTHOMODE already as Shift left it).
TrackingSetup tracking_setup(const Settings& s, double angbase, double ucs_angle, std::optional<double> last_angle);

namespace track {

std::vector<TrackLineNear> near_lines(const std::vector<TrackLine>& lines, geom::Vec2 p, double reach, double tol);
std::optional<TrackPoint> acquirable(geom::Vec2 cursor, const SnapHit* hit, double aperture, std::uint32_t osmode,
                                     bool tracking_on, bool base_present, const std::vector<geom::Curve>& curves);
std::optional<TrackPoint> acquirable_near(const doc::Drawing& drawing, SpaceName space, geom::Vec2 cursor,
                                          const SnapHit* hit, double aperture, const TrackingSetup& setup,
                                          std::optional<geom::Vec2> base);
std::vector<TrackLine> lines(const TrackingState& state, const TrackingSetup& setup, std::optional<geom::Vec2> base);
std::optional<TrackingHit> at_cursor(TrackingState& state, const doc::Drawing& drawing, SpaceName space,
                                     geom::Vec2 p, double aperture, double tolerance, const TrackingSetup& setup,
                                     std::optional<geom::Vec2> base);
std::optional<TrackingHit> polar_distance_snap(const TrackingHit& hit, double step);

}  // namespace track
}  // namespace engine
