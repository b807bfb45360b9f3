#pragma once
// The predefined hatch patterns, in inches.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/pattern.hpp"

namespace doc {

class HeaderVars;

struct HatchPattern {
  std::string name;
  std::string description;
  std::vector<PatternLine> lines;  // empty for SOLID
  friend bool operator==(const HatchPattern&, const HatchPattern&) = default;
};

namespace hatch_patterns {

// A new list of the 23 predefined patterns.
std::vector<HatchPattern> catalog();
// The pattern of that name (ASCII case ignored, not trimmed), in inches.
std::optional<HatchPattern> builtin(std::string_view name);
// The pattern in the drawing's units: lengths times 25.4 when MEASUREMENT reads as the integer 1.
std::optional<HatchPattern> for_drawing(const HeaderVars& header, std::string_view name);

}  // namespace hatch_patterns

}  // namespace doc
