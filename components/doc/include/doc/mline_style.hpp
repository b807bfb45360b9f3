#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/color.hpp"

namespace doc {

struct MLineElement {
  double offset = 0.0;
  Color color;
  std::string linetype;
  friend bool operator==(const MLineElement&, const MLineElement&) = default;
};

struct MLineCaps {
  bool line = false;
  bool outer_arc = false;
  bool inner_arcs = false;
  double angle = 1.5707963267948966;
  friend bool operator==(const MLineCaps&, const MLineCaps&) = default;
};

// A multiline style record; multilines carry a full copy of the style they were drawn with.
struct MLineStyle {
  std::string name;
  std::string description;
  std::vector<MLineElement> elements;
  MLineCaps start_caps;
  MLineCaps end_caps;
  bool joints = false;
  std::optional<Color> fill;

  // The built-in "STANDARD" style.
  static MLineStyle standard();
  // Canonical form: finite offsets below 1e12 in magnitude, at most 16 elements sorted by offset (largest
  // first), at least one element, cap angles within 10 to 170 degrees.
  MLineStyle normalized() const;
  friend bool operator==(const MLineStyle&, const MLineStyle&) = default;
};

class HeaderVars;

// The first style whose name equals the trimmed request ignoring ASCII case (stored names are not trimmed).
const MLineStyle* find_mline_style(std::span<const MLineStyle> styles, std::string_view name);
// The style CMLSTYLE names (a text), else the list's "STANDARD", else the built-in one.
MLineStyle current_mline_style(const HeaderVars& header, std::span<const MLineStyle> styles);

}  // namespace doc
