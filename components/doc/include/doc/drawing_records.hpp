#pragma once
// Collections of the drawing that other parts of the system maintain; the drawing creates them
// empty (or with their defaults) and carries them through clones.
#include <cstdint>
#include <string>
#include <vector>

#include "doc/handle.hpp"
#include "doc/layer.hpp"

namespace doc {

// A saved copy of the layer table.
struct LayerState {
  std::string name;
  std::vector<Layer> layers;
  std::int64_t mask = 0;
  std::string current;
  std::string description;
  friend bool operator==(const LayerState&, const LayerState&) = default;
};

struct ObjectGroup {
  std::string name;
  std::string description;
  std::vector<Handle> members;
  bool selectable = true;
  friend bool operator==(const ObjectGroup&, const ObjectGroup&) = default;
};

// Constraint inference settings.
struct ConstraintSettings {
  std::uint8_t infer = 0;
  double distance_tolerance = 0.05;
  double angle_tolerance = 1.0;
  std::vector<std::string> auto_types{"Coincident", "Collinear", "Parallel",   "Perpendicular", "Horizontal",
                                      "Vertical",   "Tangent",   "Concentric", "Equal"};
  std::uint8_t bars_visible = 1;
  std::vector<std::uint64_t> bar_exceptions;
  std::uint8_t dims_visible = 1;
  std::vector<std::uint64_t> dim_exceptions;
  std::uint8_t bar_transparency = 50;
  friend bool operator==(const ConstraintSettings&, const ConstraintSettings&) = default;
};

}  // namespace doc
