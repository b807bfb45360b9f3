#pragma once
// FILLET and CHAMFER on lightweight polylines: the corner between two straight segments of one
// polyline (adjacent, or with one segment between them that goes), or between an end segment of an
// open polyline and a line.
#include <optional>
#include <variant>
#include <vector>

#include "engine/session.hpp"
#include "geom/arc.hpp"

namespace engine {

// The chamfer settings of FILLET/CHAMFER: two distances, or a length and an angle.
struct ChamferDistances {
  double d1 = 0.0, d2 = 0.0;
};
struct ChamferAngle {
  double length = 0.0, angle = 0.0;  // angle in radians
};
using ChamferSettings = std::variant<ChamferDistances, ChamferAngle>;
// The two cut distances along the unit directions u1 and u2 of a corner.
CmdResult<std::pair<double, double>> chamfer_distances(const ChamferSettings& s, geom::Vec2 u1, geom::Vec2 u2);

namespace fillet_pline {

struct NotApplicable {};
struct Done {
  doc::Handle handle;
};
struct NothingAdded {};
using PlineFilletOutcome = std::variant<NotApplicable, Done, NothingAdded>;

struct CornerCut {
  geom::Vec2 first, second;
  double bulge = 0.0;
};
// A direction from the corner towards a segment's kept far end, and the distance to that end.
struct Direction {
  geom::Vec2 unit;
  double length = 0.0;
};

CmdResult<PlineFilletOutcome> fillet_or_chamfer(Session& session, doc::Handle first, geom::Vec2 first_pick,
                                                doc::Handle second, geom::Vec2 second_pick, double radius,
                                                const std::optional<ChamferSettings>& chamfer, bool trim);
CmdResult<CornerCut> corner_cut(geom::Vec2 corner, Direction d1, Direction d2, double radius,
                                const std::optional<ChamferSettings>& chamfer);
std::optional<std::size_t> nearest_segment(const std::vector<geom::PathSegment>& segments, geom::Vec2 p);
Direction unit_from(geom::Vec2 corner, geom::Vec2 p);
bool nearer_end(const geom::PathSegment& segment, geom::Vec2 p);
void push_vertex(std::vector<geom::PolyVertex>& vertices, const geom::PolyVertex& v);

}  // namespace fillet_pline
}  // namespace engine
