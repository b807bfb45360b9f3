#pragma once
// Multiline geometry: element lines between the vertices (with cuts left open), caps, joints and fill.
#include <cstdint>
#include <vector>

#include "doc/entity_kinds.hpp"
#include "geom/arc.hpp"

namespace doc {

struct MLineSegment {
  Vec2 start;
  std::uint64_t element = 0;  // index into the style's elements as stored
  Vec2 end;
  friend bool operator==(const MLineSegment&, const MLineSegment&) = default;
};

struct MLineGeometry {
  std::vector<MLineSegment> segments;
  std::vector<geom::Segment> caps;  // cap lines and arcs, then joint lines
  std::vector<std::vector<Vec2>> fill;
  friend bool operator==(const MLineGeometry&, const MLineGeometry&) = default;
};

namespace mline {

// A multiline of the points (z = 0, no cuts) with a full copy of the style.
MLine new_(const MLineStyle& style, const std::vector<Vec2>& points, bool closed, MLineJustification justification,
           double scale);
// Offsets of the elements after justification and scale, in element order.
std::vector<double> element_offsets(const MLine& m);
// Unit direction of every segment (zero for a zero-length one).
std::vector<Vec2> segment_directions(const MLine& m);
// One miter vector per vertex: element points are vertex + miter × offset.
std::vector<Vec2> miters(const MLine& m);
MLineGeometry geometry(const MLine& m);
// The element pieces as lines, then the caps and joints; the fill is not part of it.
std::vector<geom::Segment> curves(const MLine& m);

}  // namespace mline

}  // namespace doc
