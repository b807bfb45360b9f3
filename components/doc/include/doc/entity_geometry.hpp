#pragma once
// Geometry that the drawing model derives from entity payloads.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/dim_style.hpp"
#include "doc/entity/helix.hpp"
#include "doc/entity/mline.hpp"
#include "doc/entity/tolerance.hpp"
#include "doc/entity_kinds.hpp"
#include "doc/header_vars.hpp"
#include "doc/text_style.hpp"

namespace doc {

// One face of a polyface mesh as a 3D face: none when a, b or c is 0 or a number exceeds the vertex count.
std::optional<Face3d> polyface_face(std::span<const Vec3> vertices, const std::array<std::int32_t, 4>& face);

// Per list: none when it is empty or holds a coordinate that is not finite, else its (min, max) box.
std::vector<std::optional<std::pair<Vec2, Vec2>>> points_bounds(const std::vector<std::vector<Vec2>>& lists);
// The most characters in a piece of the text split at `separator`, and never less than `start`.
std::size_t longest_line(std::string_view text, std::string_view separator, std::size_t start);
// True when the marks have no optional part and no breaks (a NaN never equals the default).
bool dim_marks_is_default(const DimMarks& marks);

struct ToleranceTextMetrics {
  double height = 0.18;
  double gap = 0.09;
};

// Text height and gap of a tolerance frame from its dimension style, the text styles and DIMSCALE.
ToleranceTextMetrics tolerance_text_metrics(const Tolerance& tol, std::span<const DimStyle> dim_styles,
                                            std::span<const TextStyle> text_styles, const HeaderVars& header);

}  // namespace doc
