// Carrying a changed parameter through a dynamic block's lookup tables, both ways.
#include <cmath>

#include "doc/dynamic_block.hpp"
#include "doc/text_util.hpp"
#include "doc/dynblock_tags.hpp"

namespace doc {

namespace {
std::optional<ParamValue> value_of(const ParamValues& overrides, const DynamicBlockData& data,
                                   const ParamValues& current, std::int32_t node) {
  if (auto it = overrides.find(node); it != overrides.end()) return it->second;
  return DynamicBlock::parameter_value(data.parameters, current, node);
}

bool cell_matches(std::string_view cell, std::string_view value) {
  const std::string_view a = trim(cell), b = trim(value);
  const auto x = dynblock::parse_finite(a), y = dynblock::parse_finite(b);
  if (x && y) return std::fabs(*x - *y) <= std::fmax(std::fmax(std::fabs(*x), std::fabs(*y)), 1.0) * 1e-6;
  return iequals(a, b);
}

// The text a column compares its cells with, from the parameter's current value.
std::optional<std::string> comparison_text(const std::optional<ParamValue>& v, std::string_view property) {
  if (!v) return std::nullopt;
  const std::string p = ascii_lower(property);
  if (const auto* pts = std::get_if<ParamPoints>(&*v); pts && (p == "distance" || p == "updateddistance")) {
    const Vec3 d = pts->end - pts->base;
    return format_real(std::hypot(std::hypot(d.x, d.y), d.z));
  }
  if (const auto* t = std::get_if<ParamText>(&*v); t && (p == "lookupstring" || p == "visibilitystate")) {
    return t->value;
  }
  return std::nullopt;
}
}  // namespace

DynamicBlock::Result DynamicBlock::lookup_forward(ParamValues& overrides, const DynamicBlockData& data,
                                                  const ParamValues& current, std::int32_t changed_node,
                                                  std::string_view property) {
  for (std::size_t ai = 0; ai < data.actions.size(); ++ai) {
    const auto* la = std::get_if<LookupAction>(&data.actions[ai].kind);
    if (!la) continue;
    const bool starts = std::any_of(la->columns.begin(), la->columns.end(), [&](const LookupColumn& c) {
      return !c.lookup && c.node == changed_node && c.property.size() == 15 && iequals(c.property, property);
    });
    if (!starts) continue;
    std::size_t k = la->columns.size();
    for (std::size_t c = 0; c < la->columns.size(); ++c) {
      if (la->columns[c].lookup) {
        k = c;
        break;
      }
    }
    if (k == la->columns.size() || la->rows.empty()) continue;
    const std::int32_t n = la->columns[k].node;
    for (const auto& row : la->rows) {
      bool match = true;
      for (std::size_t c = 0; c < la->columns.size() && match; ++c) {
        const auto& col = la->columns[c];
        if (col.lookup) continue;
        const auto text = comparison_text(value_of(overrides, data, current, col.node), col.property);
        match = c < row.size() && text && cell_matches(row[c], *text);
      }
      if (!match) continue;
      if (k < row.size()) {
        overrides.insert_or_assign(n, ParamText{row[k]});
        const auto r = lookup_reverse(overrides, data, current, n, row[k], ai);
        if (!r) return std::unexpected(r.error());
      }
      break;
    }
  }
  return {};
}

std::expected<bool, std::string> DynamicBlock::lookup_reverse(ParamValues& overrides, const DynamicBlockData& data,
                                                              const ParamValues& current, std::int32_t node,
                                                              std::string_view text,
                                                              std::optional<std::size_t> skip_action) {
  bool found = false;
  for (std::size_t ai = 0; ai < data.actions.size(); ++ai) {
    if (skip_action && *skip_action == ai) continue;
    const auto* la = std::get_if<LookupAction>(&data.actions[ai].kind);
    if (!la) continue;
    std::size_t k = la->columns.size();
    for (std::size_t c = 0; c < la->columns.size(); ++c) {
      if (la->columns[c].lookup && la->columns[c].node == node) {
        k = c;
        break;
      }
    }
    if (k == la->columns.size()) continue;
    const std::vector<std::string>* row = nullptr;
    for (const auto& r : la->rows) {
      if (k < r.size() && iequals(trim(r[k]), trim(text))) {
        row = &r;
        break;
      }
    }
    if (!row) continue;
    const std::size_t n = std::min(row->size(), la->columns.size());
    for (std::size_t c = 0; c < n; ++c) {
      const auto& col = la->columns[c];
      const std::string& cell = (*row)[c];
      const DynamicParameter* p = find_parameter(data.parameters, col.node);
      if (!p) return std::unexpected("A lookup table refers to a missing parameter.");
      const std::string prop = ascii_lower(col.property);
      if (prop == "lookupstring" || (prop == "visibilitystate" && std::holds_alternative<VisibilityParam>(p->kind))) {
        overrides.insert_or_assign(col.node, ParamText{cell});
      } else if ((prop == "distance" || prop == "updateddistance") && std::holds_alternative<LinearParam>(p->kind)) {
        const auto number = dynblock::parse_finite(trim(cell));
        if (!number) return std::unexpected("A lookup table gives \"" + cell + "\" for a distance.");
        const auto v = value_of(overrides, data, current, col.node);
        if (const auto* pts = v ? std::get_if<ParamPoints>(&*v) : nullptr) {
          const auto [b, e] =
              linear_points(pts->base, pts->end, *number, std::get<LinearParam>(p->kind).from_midpoint);
          overrides.insert_or_assign(col.node, ParamPoints{b, e});
        }
      } else {
        return std::unexpected("A lookup table sets " + prop + ", which Vellmore can't change yet.");
      }
    }
    found = true;
  }
  return found;
}

}  // namespace doc
