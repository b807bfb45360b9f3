// Values of dynamic-block parameters, the value set of a linear parameter and typed numbers.
#include <cmath>

#include "doc/dynamic_block.hpp"
#include "doc/text_util.hpp"
#include "doc/dynblock_tags.hpp"
#include "number_text.hpp"

namespace doc {

std::optional<ParamValue> DynamicBlock::parameter_value(const std::vector<DynamicParameter>& parameters,
                                                        const ParamValues& values, std::int32_t node) {
  const DynamicParameter* p = find_parameter(parameters, node);
  if (!p) return std::nullopt;
  if (auto it = values.find(node); it != values.end()) return it->second;
  if (const auto* t = two_points(p->kind)) return ParamPoints{t->base, t->end};
  return std::visit(overloaded{
                        [](const PointParam& t) -> std::optional<ParamValue> { return ParamPoint{t.at}; },
                        [](const VisibilityParam& t) -> std::optional<ParamValue> {
                          return ParamText{t.states.empty() ? std::string() : t.states.front().name};
                        },
                        [](const auto&) -> std::optional<ParamValue> { return std::nullopt; },
                    },
                    p->kind);
}

double LinearValues::constrain(const LinearValues& v, double x) {
  if ((v.flags & 8) && !v.list.empty()) {
    double best = v.list.front();
    for (double c : v.list) {
      // A NaN candidate never wins; a NaN incumbent loses to any number.
      if (std::isnan(c)) continue;
      if (std::isnan(best) || std::fabs(c - x) < std::fabs(best - x)) best = c;
    }
    x = best;
  }
  if ((v.flags & 4) && v.increment > 0.0) {
    const double base = (v.flags & 1) ? v.minimum : 0.0;
    x = std::round((x - base) / v.increment) * v.increment + base;
  }
  if ((v.flags & 1) && !std::isnan(v.minimum)) x = std::fmax(x, v.minimum);
  if ((v.flags & 2) && v.maximum > 0.0) x = std::fmin(x, v.maximum);
  return x;
}

std::expected<double, std::string> parse_number(std::string_view text) {
  const std::string_view s = trim(text);
  // Decimal syntax only: digits, one point, an exponent; the words for infinity and NaN are refused.
  bool digits = false;
  for (char c : s) digits = digits || (c >= '0' && c <= '9');
  const auto v = digits ? dynblock::parse_finite(s) : std::nullopt;
  if (!v) {
    return std::unexpected("\"" + std::string(text) + "\" is not a number.");
  }
  return *v;
}

std::pair<Vec3, Vec3> DynamicBlock::linear_points(Vec3 base, Vec3 end, double length, bool from_midpoint) {
  const Vec3 d = end - base;
  const double len = std::hypot(std::hypot(d.x, d.y), d.z);
  const Vec3 u = len > 1e-12 ? Vec3{d.x / len, d.y / len, d.z / len} : Vec3{1, 0, 0};
  if (from_midpoint) {
    const Vec3 m{(base.x + end.x) / 2, (base.y + end.y) / 2, (base.z + end.z) / 2};
    const double h = length / 2;
    return {{m.x - u.x * h, m.y - u.y * h, m.z - u.z * h}, {m.x + u.x * h, m.y + u.y * h, m.z + u.z * h}};
  }
  return {base, {base.x + u.x * length, base.y + u.y * length, base.z + u.z * length}};
}

}  // namespace doc
