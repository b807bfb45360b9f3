// The custom grips of a dynamic block reference: arrows of linear parameters, squares of point
// parameters and list grips of visibility and lookup parameters, filtered by the visibility state.
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "doc/drawing.hpp"
#include "doc/dynamic_block.hpp"
#include "doc/text_util.hpp"

namespace doc {

namespace {
constexpr std::size_t kMaxGrips = 200;

struct Placement {
  double m00, m01, m10, m11, tx, ty;
  Vec2 apply(Vec2 p) const { return {m00 * p.x + m01 * p.y + tx, m10 * p.x + m11 * p.y + ty}; }
};

Placement placement(const Insert& ins, Vec2 base) {
  const double c = std::cos(ins.rotation), s = std::sin(ins.rotation);
  Placement t{ins.scale.x * c, -ins.scale.y * s, ins.scale.x * s, ins.scale.y * c, 0, 0};
  t.tx = ins.insert.x - t.m00 * base.x - t.m01 * base.y;
  t.ty = ins.insert.y - t.m10 * base.x - t.m11 * base.y;
  return t;
}

Vec2 unit_or_zero(Vec2 d) {
  const double len = std::hypot(d.x, d.y);
  return len > 1e-12 ? d / len : Vec2{};
}

// Which ends of a linear parameter its actions drive: (base, end).
std::pair<bool, bool> driven_ends(const DynamicBlockData& data, const DynamicParameter& p, bool from_midpoint) {
  bool any = false, base = false, end = false;
  for (const auto& a : data.actions) {
    for (const auto& c : a.connections) {
      if (c.node != p.node) continue;
      any = true;
      const std::string n = ascii_lower(c.name);
      if (n.starts_with("base") || n.starts_with("updatedbase")) {
        base = true;
      } else if (n.starts_with("end") || n.starts_with("updatedend")) {
        end = true;
      } else {
        base = end = true;
      }
    }
  }
  if (!any || from_midpoint) return {true, true};
  return {base, end};
}
}  // namespace

std::optional<GripPart> parse_grip_part(std::string_view text) {
  const std::string t = ascii_lower(trim(text));
  if (t == "base") return GripPart::Base;
  if (t == "end") return GripPart::End;
  if (t == "at") return GripPart::At;
  return std::nullopt;
}

const char* grip_part_name(GripPart part) {
  switch (part) {
    case GripPart::Base: return "base";
    case GripPart::End: return "end";
    case GripPart::At: break;
  }
  return "at";
}

const char* grip_shape_name(GripShape shape) {
  switch (shape) {
    case GripShape::Linear: return "linear";
    case GripShape::Point: return "point";
    case GripShape::List: break;
  }
  return "list";
}

std::vector<ReferenceGrip> dynamic_grips(const Drawing& drawing, Handle handle) {
  const auto state = DynamicBlock::reference_state(drawing, handle);
  if (!state) return {};
  const auto data = dynamic_block_data(drawing, state->definition);
  if (!data) return {};
  const EntityPtr e = drawing.entity(handle);
  const auto* ins = e ? kind_as<Insert>(*e) : nullptr;
  if (!ins) return {};
  const auto block = drawing.block(state->definition);
  const Placement T = placement(*ins, block ? block->base.xy() : Vec2{});

  const DynamicParameter* vis_param = nullptr;
  std::optional<std::unordered_set<Handle>> filter;
  for (const auto& p : data->parameters) {
    const auto* vis = std::get_if<VisibilityParam>(&p.kind);
    if (!vis) continue;
    vis_param = &p;
    const VisibilityState* chosen = nullptr;
    const auto v = state->values.find(p.node);
    const auto* text = v == state->values.end() ? nullptr : std::get_if<ParamText>(&v->second);
    if (text) {
      for (const auto& s : vis->states) {
        if (iequals(s.name, text->value)) {
          chosen = &s;
          break;
        }
      }
    } else if (!vis->states.empty()) {
      chosen = &vis->states.front();
    }
    if (chosen) filter.emplace(chosen->visible.begin(), chosen->visible.end());
    break;
  }
  std::unordered_map<std::int32_t, Handle> grip_handles;
  for (const auto& g : data->grips) grip_handles.emplace(g.node, g.handle);
  auto passes = [&](const DynamicParameter& p, std::size_t which) {
    const std::int32_t g = which < p.grips.size() ? p.grips[which] : 0;
    if (g == 0) return false;
    if (&p == vis_param || !filter) return true;
    if (auto it = grip_handles.find(g); it != grip_handles.end() && filter->contains(it->second)) return true;
    return filter->contains(p.handle);
  };

  std::unordered_map<std::string, const DynamicProperty*> by_name;
  std::optional<std::pair<std::string, std::vector<DynamicProperty>>> props;
  std::vector<ReferenceGrip> out;
  for (const auto& p : data->parameters) {
    if (const auto* lin = std::get_if<LinearParam>(&p.kind)) {
      Vec3 b = lin->base, en = lin->end;
      if (auto v = state->values.find(p.node); v != state->values.end()) {
        if (const auto* pts = std::get_if<ParamPoints>(&v->second)) b = pts->base, en = pts->end;
      }
      const Vec3 d = en - b;
      const double len = std::hypot(std::hypot(d.x, d.y), d.z);
      const Vec2 u = len > 1e-12 ? Vec2{d.x / len, d.y / len} : Vec2{1, 0};
      const auto [show_base, show_end] = driven_ends(*data, p, lin->from_midpoint);
      if (show_base && passes(p, 0)) {
        const Vec2 at = T.apply(b.xy());
        out.push_back({lin->label, {}, at, unit_or_zero(T.apply(b.xy() - u) - at), p.node, GripPart::Base,
                       GripShape::Linear});
      }
      if (show_end && passes(p, 1)) {
        const Vec2 at = T.apply(en.xy());
        out.push_back({lin->label, {}, at, unit_or_zero(T.apply(en.xy() + u) - at), p.node, GripPart::End,
                       GripShape::Linear});
      }
    } else if (const auto* pt = std::get_if<PointParam>(&p.kind)) {
      Vec3 at = pt->at;
      if (auto v = state->values.find(p.node); v != state->values.end()) {
        if (const auto* val = std::get_if<ParamPoint>(&v->second)) at = val->at;
      }
      if (passes(p, 0)) out.push_back({pt->label, {}, T.apply(at.xy()), {}, p.node, GripPart::At, GripShape::Point});
    } else if (std::holds_alternative<VisibilityParam>(p.kind) || std::holds_alternative<LookupParam>(p.kind)) {
      const auto* vis = std::get_if<VisibilityParam>(&p.kind);
      const auto* look = std::get_if<LookupParam>(&p.kind);
      const std::string& label = vis ? vis->label : look->label;
      const Vec3 at = vis ? vis->at : look->at;
      if (!props) {
        props = DynamicBlock::properties(drawing, handle);
        if (props) {
          for (const auto& row : props->second) by_name.emplace(ascii_upper(row.name), &row);
        }
      }
      const auto row = by_name.find(ascii_upper(label));
      if (row != by_name.end() && !row->second->choices.empty() && passes(p, 0)) {
        out.push_back({label, row->second->choices, T.apply(at.xy()), {}, p.node, GripPart::At, GripShape::List});
      }
    }
    if (out.size() >= kMaxGrips) break;
  }
  std::erase_if(out, [](const ReferenceGrip& g) { return !std::isfinite(g.at.x) || !std::isfinite(g.at.y); });
  return out;
}

}  // namespace doc
