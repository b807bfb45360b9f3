// Edits of a dynamic block reference: setting a custom property from text and dragging a grip.
// Both collect new parameter values, pass them through the lookup tables and evaluate.
#include <cmath>

#include "doc/drawing.hpp"
#include "doc/dynamic_block.hpp"
#include "doc/text_util.hpp"

namespace doc {

namespace {
struct Prepared {
  ReferenceState state;
  DynamicBlockData data;
  Insert ins;
  Vec2 base;
};

std::expected<Prepared, std::string> prepare(const Drawing& drawing, Handle handle) {
  const std::string not_dynamic = "Not a dynamic block reference.";
  auto state = DynamicBlock::reference_state(drawing, handle);
  if (!state) return std::unexpected(not_dynamic);
  auto data = dynamic_block_data(drawing, state->definition);
  if (!data) return std::unexpected(not_dynamic);
  const EntityPtr e = drawing.entity(handle);
  const auto* ins = e ? kind_as<Insert>(*e) : nullptr;
  if (!ins) return std::unexpected(not_dynamic);
  const auto block = drawing.block(state->definition);
  return Prepared{std::move(*state), std::move(*data), *ins, block ? block->base.xy() : Vec2{}};
}

std::string_view label_of(const DynamicParameter& p) {
  return std::visit(overloaded{[](const LinearParam& k) -> std::string_view { return k.label; },
                               [](const PointParam& k) -> std::string_view { return k.label; },
                               [](const VisibilityParam& k) -> std::string_view { return k.label; },
                               [](const LookupParam& k) -> std::string_view { return k.label; },
                               [](const auto&) -> std::string_view { return {}; }},
                    p.kind);
}

bool is_property_kind(const DynamicParameter& p) {
  return std::holds_alternative<LinearParam>(p.kind) || std::holds_alternative<PointParam>(p.kind) ||
         std::holds_alternative<VisibilityParam>(p.kind) || std::holds_alternative<LookupParam>(p.kind);
}

std::string more_than_zero(std::string_view what) { return std::string(what) + " must be more than 0."; }

DynamicBlock::Result run_evaluation(Drawing& drawing, Handle handle, const Prepared& p, const ParamValues& overrides,
                              std::int32_t node) {
  return DynamicBlock::evaluate(drawing, handle, p.state.definition, p.state.values, overrides, node);
}
}  // namespace

DynamicBlock::Result DynamicBlock::set_property(Drawing& drawing, Handle handle, std::string_view name,
                                                std::string_view value) {
  auto prep = prepare(drawing, handle);
  if (!prep) return std::unexpected(prep.error());
  const Prepared& p = *prep;
  const double sx = std::fmax(std::fabs(p.ins.scale.x), 1e-12), sy = std::fmax(std::fabs(p.ins.scale.y), 1e-12);

  const std::string_view t = trim(name);
  std::optional<char> axis;
  std::string_view base_name;
  if (const auto sp = t.rfind(' '); sp != std::string_view::npos && sp + 2 == t.size()) {
    const char c = t.back();
    if (c == 'x' || c == 'X' || c == 'y' || c == 'Y') axis = static_cast<char>(c & ~0x20), base_name = t.substr(0, sp);
  }
  const DynamicParameter* param = nullptr;
  for (const auto& q : p.data.parameters) {
    if (!q.show_properties || !is_property_kind(q)) continue;
    const std::string_view label = label_of(q);
    if (iequals(label, t) || (axis && iequals(label, base_name))) {
      param = &q;
      break;
    }
  }
  if (!param) return std::unexpected("The reference has no property \"" + std::string(name) + "\".");
  const std::string shown(name);
  ParamValues overrides;
  const auto current = parameter_value(p.data.parameters, p.state.values, param->node);

  if (const auto* lin = std::get_if<LinearParam>(&param->kind)) {
    if (axis) return std::unexpected("Vellmore can't change " + shown + " yet.");
    const auto number = parse_number(value);
    if (!number) return std::unexpected(number.error());
    const double d = *number / sx;
    if (d <= 0) return std::unexpected(more_than_zero(shown));
    const double snapped = LinearValues::constrain(lin->values, d);
    if (!(snapped > 0)) return std::unexpected(more_than_zero(shown));
    const auto* pts = current ? std::get_if<ParamPoints>(&*current) : nullptr;
    if (!pts) return std::unexpected(shown + " has no points.");
    const auto [b, e] = linear_points(pts->base, pts->end, snapped, lin->from_midpoint);
    overrides.insert_or_assign(param->node, ParamPoints{b, e});
    if (auto r = lookup_forward(overrides, p.data, p.state.values, param->node, "UpdatedDistance"); !r) return r;
    return run_evaluation(drawing, handle, p, overrides, param->node);
  }
  if (std::holds_alternative<PointParam>(param->kind)) {
    if (!axis) return std::unexpected("Vellmore can't change " + shown + " yet.");
    const auto* pt = current ? std::get_if<ParamPoint>(&*current) : nullptr;
    if (!pt) return std::unexpected(shown + " has no position.");
    const auto number = parse_number(value);
    if (!number) return std::unexpected(number.error());
    Vec3 at = pt->at;
    if (*axis == 'X') at.x = p.base.x + *number / sx;
    if (*axis == 'Y') at.y = p.base.y + *number / sy;
    overrides.insert_or_assign(param->node, ParamPoint{at});
    return run_evaluation(drawing, handle, p, overrides, param->node);
  }
  if (const auto* vis = std::get_if<VisibilityParam>(&param->kind)) {
    const std::string_view wanted = trim(value);
    const VisibilityState* state = nullptr;
    for (const auto& s : vis->states) {
      if (iequals(s.name, wanted)) {
        state = &s;
        break;
      }
    }
    if (!state) {
      std::string names;
      for (const auto& s : vis->states) names += (names.empty() ? "" : ", ") + s.name;
      return std::unexpected("\"" + std::string(value) + "\" is not a state of " + vis->label + ": " + names + ".");
    }
    overrides.insert_or_assign(param->node, ParamText{state->name});
    if (auto r = lookup_forward(overrides, p.data, p.state.values, param->node, "VisibilityState"); !r) return r;
    return run_evaluation(drawing, handle, p, overrides, param->node);
  }
  const auto& lookup = std::get<LookupParam>(param->kind);
  overrides.insert_or_assign(param->node, ParamText{std::string(trim(value))});
  const auto found = lookup_reverse(overrides, p.data, p.state.values, param->node, value, std::nullopt);
  if (!found) return std::unexpected(found.error());
  if (!*found) return std::unexpected("\"" + std::string(value) + "\" is not a value of " + lookup.label + ".");
  return run_evaluation(drawing, handle, p, overrides, param->node);
}

DynamicBlock::Result DynamicBlock::drag_grip(Drawing& drawing, Handle handle, std::int32_t node, GripPart part,
                                             double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return std::unexpected("Invalid point.");
  auto prep = prepare(drawing, handle);
  if (!prep) return std::unexpected(prep.error());
  const Prepared& p = *prep;
  const double r = p.ins.rotation, sx = p.ins.scale.x, sy = p.ins.scale.y;
  const double a = sx * std::cos(r), b = -sy * std::sin(r), c = sx * std::sin(r), d = sy * std::cos(r);
  const double det = sx * sy;
  if (!std::isfinite(det) || std::fabs(det) < 1e-300) return std::unexpected("The reference has a zero scale.");
  const double qx = x - p.ins.insert.x, qy = y - p.ins.insert.y;
  const Vec2 local{(d * qx - b * qy) / det + p.base.x, (-c * qx + a * qy) / det + p.base.y};

  const DynamicParameter* param = find_parameter(p.data.parameters, node);
  if (!param) return std::unexpected("The reference has no such parameter.");
  const std::string label(label_of(*param));
  const auto current = parameter_value(p.data.parameters, p.state.values, node);
  ParamValues overrides;

  if (std::holds_alternative<PointParam>(param->kind) && part == GripPart::At) {
    const auto* pt = current ? std::get_if<ParamPoint>(&*current) : nullptr;
    if (!pt) return std::unexpected(label + " has no position.");
    overrides.insert_or_assign(node, ParamPoint{{local.x, local.y, pt->at.z}});
    return run_evaluation(drawing, handle, p, overrides, node);
  }
  const auto* lin = std::get_if<LinearParam>(&param->kind);
  if (!lin || part == GripPart::At) return std::unexpected("That grip can't be dragged.");
  const auto* pts = current ? std::get_if<ParamPoints>(&*current) : nullptr;
  if (!pts) return std::unexpected(label + " has no points.");
  const Vec3 D = pts->end - pts->base;
  const double len = std::hypot(std::hypot(D.x, D.y), D.z);
  if (len < 1e-12) return std::unexpected(label + " has no direction.");
  const Vec3 u{D.x / len, D.y / len, D.z / len};
  const Vec3 P{local.x, local.y, pts->base.z};
  auto dot = [&u](Vec3 v) { return v.x * u.x + v.y * u.y + v.z * u.z; };
  double L;
  if (lin->from_midpoint) {
    const Vec3 m{(pts->base.x + pts->end.x) / 2, (pts->base.y + pts->end.y) / 2, (pts->base.z + pts->end.z) / 2};
    L = 2 * std::fabs(dot(P - m));
  } else {
    L = part == GripPart::End ? dot(P - pts->base) : dot(pts->end - P);
  }
  const double s = LinearValues::constrain(lin->values, L);
  if (!(L > 0) || !std::isfinite(s) || !(s > 0)) return std::unexpected(more_than_zero(label));
  Vec3 nb = pts->base, ne = pts->end;
  if (lin->from_midpoint) {
    std::tie(nb, ne) = linear_points(pts->base, pts->end, s, true);
  } else if (part == GripPart::End) {
    ne = {pts->base.x + u.x * s, pts->base.y + u.y * s, pts->base.z + u.z * s};
  } else {
    nb = {pts->end.x - u.x * s, pts->end.y - u.y * s, pts->end.z - u.z * s};
  }
  overrides.insert_or_assign(node, ParamPoints{nb, ne});
  if (auto res = lookup_forward(overrides, p.data, p.state.values, node, "UpdatedDistance"); !res) return res;
  return run_evaluation(drawing, handle, p, overrides, node);
}

}  // namespace doc
