#include "doc/dynblock_json.hpp"

#include <nlohmann/json.hpp>

#include "json_msg.hpp"

namespace doc {

namespace {
using nlohmann::ordered_json;

ordered_json point_json(Vec3 p) {
  return {{"x", json_msg::oreal(p.x)}, {"y", json_msg::oreal(p.y)}, {"z", json_msg::oreal(p.z)}};
}

std::optional<Vec3> point_from(const nlohmann::json& j, const char* key) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_object()) return std::nullopt;
  Vec3 p;
  for (auto [name, field] : {std::pair{"x", &p.x}, std::pair{"y", &p.y}, std::pair{"z", &p.z}}) {
    const auto c = it->find(name);
    if (c == it->end() || !c->is_number()) return std::nullopt;
    *field = c->get<double>();
  }
  return p;
}

ordered_json pair_json(Vec2 v) { return ordered_json::array({json_msg::oreal(v.x), json_msg::oreal(v.y)}); }
}  // namespace

ordered_json param_value_to_json(const ParamValue& v) {
  return std::visit(overloaded{
                        [](const ParamText& t) { return ordered_json{{"type", "text"}, {"value", t.value}}; },
                        [](const ParamPoint& p) { return ordered_json{{"type", "point"}, {"at", point_json(p.at)}}; },
                        [](const ParamPoints& p) {
                          return ordered_json{
                              {"type", "points"}, {"base", point_json(p.base)}, {"end", point_json(p.end)}};
                        },
                    },
                    static_cast<const std::variant<ParamText, ParamPoint, ParamPoints>&>(v));
}

std::optional<ParamValue> param_value_from_json(const nlohmann::json& j) {
  if (!j.is_object()) return std::nullopt;
  const auto type = j.find("type");
  if (type == j.end() || !type->is_string()) return std::nullopt;
  if (*type == "text") {
    const auto v = j.find("value");
    if (v == j.end() || !v->is_string()) return std::nullopt;
    return ParamText{v->get<std::string>()};
  }
  if (*type == "point") {
    const auto at = point_from(j, "at");
    if (!at) return std::nullopt;
    return ParamPoint{*at};
  }
  if (*type == "points") {
    const auto base = point_from(j, "base"), end = point_from(j, "end");
    if (!base || !end) return std::nullopt;
    return ParamPoints{*base, *end};
  }
  return std::nullopt;
}

ordered_json property_to_json(const DynamicProperty& p) {
  return {{"name", p.name}, {"value", p.value}, {"choices", p.choices}, {"editable", p.editable}};
}

ordered_json grip_to_json(const ReferenceGrip& g) {
  ordered_json j{{"node", g.node},
                 {"part", grip_part_name(g.part)},
                 {"shape", grip_shape_name(g.shape)},
                 {"at", pair_json(g.at)},
                 {"dir", pair_json(g.dir)},
                 {"property", g.property}};
  if (!g.choices.empty()) j["choices"] = g.choices;
  return j;
}

}  // namespace doc
