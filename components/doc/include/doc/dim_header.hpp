#pragma once
// The link between the header's DIMxxx variables and the current dimension style, and the placement
// of a dimension line under text the user moved.
#include <span>

#include <nlohmann/json_fwd.hpp>

#include "doc/dim_style.hpp"
#include "doc/entity_kinds.hpp"
#include "doc/header_vars.hpp"

namespace doc {

// The style named by DIMSTYLE (a text; "Standard" when absent or of another kind), first match ignoring
// ASCII case; null when the list has none.
const DimStyle* current_dim_style(const HeaderVars& header, std::span<const DimStyle> styles);
// The header's DIMxxx values that differ from the current style, as an overrides object by field key.
nlohmann::json header_dim_overrides(const HeaderVars& header, std::span<const DimStyle> styles);
// Rewrites the DIMxxx variables the header holds from the current style, keeping each variable's kind;
// variables that cannot hold the style's value are removed, missing ones are never created.
void sync_header_dim_vars(HeaderVars& header, std::span<const DimStyle> styles);
// With text moved by the user and the style's textMove 0, moves a linear or aligned dimension's line
// so that it runs under the text.
void relocate_dim_line(const DimStyle& style, Dimension& dim, double fallback_scale);

}  // namespace doc
