#pragma once
// Walking along an object's path of line and arc pieces: lengths, the point and direction at a
// distance, the nearest place to a point, and the path run backwards.
#include <optional>
#include <vector>

#include "engine/entity_segments.hpp"

namespace engine::pathwalk {

struct Place {
  geom::Vec2 point;
  geom::Vec2 tangent;  // unit, in the running direction
  // The tangent's angle in [0, 2π); 0 when it is not finite.
  double angle() const;
};

class Walk {
 public:
  explicit Walk(EntityPath path);
  double length() const { return total_; }
  const EntityPath& path() const { return path_; }
  // The place at a distance (clamped to the path); none when no point results.
  std::optional<Place> at(double distance) const;
  // Piece index plus the fraction along it of the path's point nearest p (the first piece wins a tie).
  double closest_param(geom::Vec2 p) const;

 private:
  EntityPath path_;
  std::vector<double> ends_;  // running sums of the piece lengths
  double total_ = 0.0;
};

// Sweep of an arc piece in [0, 2π); at most 1e-9 (or not finite) counts as a full turn.
double arc_sweep(const geom::ArcSegment& a);
double piece_length(const geom::PathSegment& piece);
// Pieces in reverse order, each run the other way.
EntityPath reversed(const EntityPath& path);

}  // namespace engine::pathwalk
