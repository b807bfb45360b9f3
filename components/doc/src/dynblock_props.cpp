// The custom properties a dynamic block reference shows: distances, positions, visibility states
// and lookup values, with the choices a user may pick from.
#include <cmath>
#include <cstdio>

#include "doc/drawing.hpp"
#include "doc/dynamic_block.hpp"
#include "doc/text_util.hpp"
#include "dynblock_internal.hpp"
#include "doc/dynblock_tags.hpp"

namespace doc {

namespace {
std::string fixed(double v, int decimals) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

int display_decimals(const Drawing& d) {
  const HeaderValue* v = d.header.get("LUPREC");
  // Only a whole number counts: a real with a fraction does not.
  if (!v || (v->if_real() && std::trunc(*v->if_real()) != *v->if_real())) return 4;
  const auto n = v->as_int();
  if (!n) return 4;
  return static_cast<int>(std::clamp<std::int64_t>(*n, 0, 8));
}

double distance3(Vec3 a, Vec3 b) {
  const Vec3 d = b - a;
  return std::hypot(std::hypot(d.x, d.y), d.z);
}

// Numbers within a relative 1e-6 of each other, else texts equal ignoring ASCII case.
bool cell_matches(std::string_view cell, std::string_view current) {
  const std::string_view a = trim(cell), b = trim(current);
  const auto x = dynblock::parse_finite(a), y = dynblock::parse_finite(b);
  if (x && y) return std::fabs(*x - *y) <= 1e-6 * std::fmax(1.0, std::fmax(std::fabs(*x), std::fabs(*y)));
  return iequals(a, b);
}

bool settable_property(std::string_view p) {
  const std::string l = ascii_lower(p);
  return l == "distance" || l == "updateddistance" || l == "visibilitystate" || l == "lookupstring";
}

DynamicProperty lookup_row(const DynamicBlockData& data, const ParamValues& values, const DynamicParameter& p,
                           const LookupParam& lp) {
  DynamicProperty row{lp.label, "Custom", {}, false};
  enum class Match { NoneSeen, Text, NoMatch } state = Match::NoneSeen;
  std::string matched;
  bool any = false, editable = true;
  for (const auto& a : data.actions) {
    const auto* la = std::get_if<LookupAction>(&a.kind);
    if (!la || la->columns.empty() || la->rows.empty()) continue;
    std::size_t k = la->columns.size();
    for (std::size_t c = 0; c < la->columns.size(); ++c) {
      if (la->columns[c].lookup && la->columns[c].node == p.node) {
        k = c;
        break;
      }
    }
    if (k == la->columns.size()) continue;
    any = true;
    row.value = la->columns[k].unmatched;
    for (const auto& r : la->rows) {
      if (k < r.size() && std::find(row.choices.begin(), row.choices.end(), r[k]) == row.choices.end()) {
        row.choices.push_back(r[k]);
      }
    }
    std::optional<std::string> match;
    for (const auto& r : la->rows) {
      bool all = true;
      for (std::size_t c = 0; c < la->columns.size() && all; ++c) {
        const auto& col = la->columns[c];
        if (col.lookup) continue;
        const auto text = DynamicBlock::property_text(data.parameters, values, col.node, col.property);
        all = c < r.size() && text && cell_matches(r[c], *text);
      }
      if (!all) continue;
      if (k < r.size()) match = r[k];
      break;
    }
    if (state == Match::NoneSeen) {
      state = match ? Match::Text : Match::NoMatch;
      if (match) matched = *match;
    } else if (state == Match::Text && !(match && *match == matched)) {
      state = Match::NoMatch;
    }
    if (editable) {
      for (const auto& col : la->columns) editable = editable && settable_property(col.property);
    }
  }
  if (state == Match::Text) row.value = matched;
  row.editable = any && editable;
  return row;
}
}  // namespace

std::optional<std::string> DynamicBlock::property_text(const std::vector<DynamicParameter>& parameters,
                                                       const ParamValues& values, std::int32_t node,
                                                       std::string_view property) {
  const DynamicParameter* p = find_parameter(parameters, node);
  if (!p) return std::nullopt;
  const auto stored = values.find(node);
  const ParamValue* v = stored == values.end() ? nullptr : &stored->second;
  const std::string name = ascii_lower(property);
  if (const auto* l = std::get_if<LinearParam>(&p->kind); l && (name == "distance" || name == "updateddistance")) {
    const auto* pts = v ? std::get_if<ParamPoints>(v) : nullptr;
    return format_real(pts ? distance3(pts->base, pts->end) : distance3(l->base, l->end));
  }
  const auto* text = v ? std::get_if<ParamText>(v) : nullptr;
  if (const auto* vis = std::get_if<VisibilityParam>(&p->kind); vis && name == "visibilitystate") {
    if (text) return text->value;
    if (vis->states.empty()) return std::nullopt;
    return vis->states.front().name;
  }
  if (std::holds_alternative<LookupParam>(p->kind) && name == "lookupstring" && text) return text->value;
  return std::nullopt;
}

std::vector<DynamicProperty> property_rows(const Drawing& drawing, const Insert& ins, const ReferenceState& state,
                                          const DynamicBlockData& data) {
  const auto block = drawing.block(state.definition);
  const Vec2 base = block ? block->base.xy() : Vec2{};
  const double sx = std::fabs(ins.scale.x), sy = std::fabs(ins.scale.y);
  const int decimals = display_decimals(drawing);

  std::vector<DynamicProperty> rows;
  for (const auto& p : data.parameters) {
    if (!p.show_properties) continue;
    const auto stored = state.values.find(p.node);
    const ParamValue* v = stored == state.values.end() ? nullptr : &stored->second;
    if (const auto* l = std::get_if<LinearParam>(&p.kind)) {
      const auto* pts = v ? std::get_if<ParamPoints>(v) : nullptr;
      const double d = pts ? distance3(pts->base, pts->end) : distance3(l->base, l->end);
      DynamicProperty row{l->label, fixed(d * sx, decimals), {}, true};
      if (l->values.flags & 8) {
        for (double c : l->values.list) row.choices.push_back(fixed(c * sx, decimals));
      }
      rows.push_back(std::move(row));
    } else if (const auto* pp = std::get_if<PointParam>(&p.kind)) {
      const auto* pt = v ? std::get_if<ParamPoint>(v) : nullptr;
      const Vec3 at = pt ? pt->at : pp->at;
      rows.push_back({pp->label + " X", fixed((at.x - base.x) * sx, decimals), {}, true});
      rows.push_back({pp->label + " Y", fixed((at.y - base.y) * sy, decimals), {}, true});
    } else if (const auto* vis = std::get_if<VisibilityParam>(&p.kind)) {
      DynamicProperty row{vis->label,
                          DynamicBlock::property_text(data.parameters, state.values, p.node, "VisibilityState")
                              .value_or(std::string()),
                          {}, true};
      for (const auto& s : vis->states) row.choices.push_back(s.name);
      rows.push_back(std::move(row));
    } else if (const auto* lp = std::get_if<LookupParam>(&p.kind)) {
      rows.push_back(lookup_row(data, state.values, p, *lp));
    }
  }
  return rows;
}

std::optional<std::pair<std::string, std::vector<DynamicProperty>>> DynamicBlock::properties(const Drawing& drawing,
                                                                                             Handle handle) {
  const auto state = reference_state(drawing, handle);
  if (!state) return std::nullopt;
  const EntityPtr e = drawing.entity(handle);
  const Insert* ins = e ? kind_as<Insert>(*e) : nullptr;
  if (!ins) return std::nullopt;
  const auto data = dynamic_block_data(drawing, state->definition);
  if (!data) return std::nullopt;
  return std::pair{state->definition, property_rows(drawing, *ins, *state, *data)};
}

}  // namespace doc
