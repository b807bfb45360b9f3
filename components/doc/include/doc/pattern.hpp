#pragma once
#include <vector>

#include "geom/types.hpp"

namespace doc {

// One line family of a hatch pattern; hatches and pattern files hold it unchanged.
struct PatternLine {
  double angle = 0.0;  // degrees, as written in the pattern source
  geom::Vec2 origin;
  geom::Vec2 delta;
  std::vector<double> dashes;  // dash lengths with their signs
  friend bool operator==(const PatternLine&, const PatternLine&) = default;
};

}  // namespace doc
