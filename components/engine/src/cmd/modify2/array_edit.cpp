// Associative array editing: loading, regeneration, parameter keys, replacement blocks and base moves.
#include "engine/cmd/modify2/array_edit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/array_contents.hpp"
#include "doc/extents.hpp"
#include "doc/text_util.hpp"
#include "doc/transform.hpp"
#include "engine/cmd/modify2/inplace.hpp"
#include "engine/entity_guards.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::array_edit {

namespace {

using Json = nlohmann::ordered_json;
using geom::Vec2;
constexpr double kDeg = std::numbers::pi / 180.0;

CommandError msg(std::string text) { return CommandError::message(std::move(text)); }
CommandError bad(std::string text) { return CommandError::invalid_params_owned("arrayedit", std::move(text)); }

geom::Affine2 matrix_of(const EditableArray& a) { return doc::Insert::matrix(a.insert, a.block_base.xy()); }

std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::numeric_limits<std::uint64_t>::max();
  return a * b;
}

std::uint64_t item_count(const doc::ArrayParams& p) {
  const std::uint64_t grid = std::visit(
      [](const auto& k) -> std::uint64_t {
        using T = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<T, doc::RectArray>) return sat_mul(k.cols, k.rows);
        else return sat_mul(k.items, k.rows);
      },
      p.kind);
  return sat_mul(grid, p.levels);
}

// A new anonymous block holding the entities, added to the drawing; its name.
std::string add_block(doc::Drawing& d, std::vector<doc::Entity> entities, geom::Vec3 base,
                      std::optional<doc::ArrayParams> params) {
  doc::Block b = doc::Block::new_(d.unused_block_name("*U"));
  b.base = base;
  for (auto& e : entities) b.entities.insert(std::move(e));
  b.array = std::move(params);
  std::string name = b.name;
  d.blocks[name] = std::make_shared<const doc::Block>(std::move(b));
  return name;
}

// A fresh handle of the drawing, moving its seed past it.
doc::Handle take_handle(doc::Drawing& d) {
  const doc::Handle h = d.next_handle();
  d.handle_seed = h.value + 1;
  return h;
}

bool block_in_use(const doc::Drawing& d, std::string_view name) {
  auto uses = [&](const doc::EntityStore& store) {
    for (const auto& e : store) {
      if (const auto* ins = doc::kind_as<doc::Insert>(*e); ins && doc::iequals(ins->block, name)) return true;
      if (const auto* ml = doc::kind_as<doc::MLeader>(*e); ml && ml->block && doc::iequals(ml->block->block, name))
        return true;
    }
    return false;
  };
  if (uses(d.model)) return true;
  for (const auto& l : d.layouts)
    if (uses(l.entities)) return true;
  for (const auto& [_, b] : d.blocks) {
    if (!b) continue;
    if (uses(b->entities) || (b->array && doc::iequals(b->array->source, name))) return true;
  }
  return false;
}

CmdResult<std::uint32_t> whole_key(const Json& v, const char* key) {
  if (v.is_number_unsigned() || v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n >= 1 && n <= 4294967295LL) return static_cast<std::uint32_t>(n);
  }
  return std::unexpected(bad(fmt::format("`{}` must be a whole number of at least 1", key)));
}

CmdResult<double> number_key(const Json& v, const char* key) {
  if (v.is_number() && std::isfinite(v.get<double>())) return v.get<double>();
  return std::unexpected(bad(fmt::format("`{}` must be a number", key)));
}

}  // namespace

std::optional<geom::Affine2> inverse(const geom::Affine2& m) {
  const double det = m.det();
  if (!std::isfinite(det) || std::fabs(det) < 1e-300) return std::nullopt;
  geom::Affine2 r{m.d / det, -m.b / det, -m.c / det, m.a / det, 0, 0};
  const Vec2 t = r.apply_vec({m.e, m.f});
  r.e = -t.x;
  r.f = -t.y;
  return r;
}

geom::Vec2 objects_centre(const doc::Drawing& d, const std::vector<doc::Handle>& objects) {
  geom::Extents box;
  for (const auto o : objects)
    if (const doc::EntityPtr e = find_entity(d, o)) box = geom::Extents::united(box, doc::extents::entity_extents(d, *e));
  if (box.is_empty()) return {};
  const Vec2 mid = box.min * 0.5 + box.max * 0.5;
  return mid.is_finite() ? mid : Vec2{};
}

CmdResult<void> check_array_limit(const Session& s, const doc::ArrayParams& params, std::uint64_t source_objects) {
  const std::uint64_t total = sat_mul(item_count(params), std::max<std::uint64_t>(source_objects, 1));
  if (total > s.settings.maxarray)
    return std::unexpected(msg(fmt::format("The array would create {} objects; the limit is {} (MAXARRAY). Use fewer "
                                           "items or select fewer objects.",
                                           total, s.settings.maxarray)));
  return {};
}

CmdResult<EditableArray> load_array(const doc::Drawing& d, doc::Handle h) {
  const doc::EntityPtr e = find_entity(d, h);
  if (!e) return std::unexpected(msg("No such object."));
  const auto* ins = doc::kind_as<doc::Insert>(*e);
  const auto block = ins ? d.block(ins->block) : nullptr;
  if (!block || !block->array) return std::unexpected(msg("The object is not an associative array."));
  return EditableArray{h, *ins, block->base, *block->array};
}

void purge_unused_blocks(doc::Drawing& d, const std::vector<std::string>& names) {
  for (const auto& name : names) {
    if (name.empty() || name.front() != '*' || !d.blocks.contains(name)) continue;
    if (!block_in_use(d, name)) d.blocks.erase(name);
  }
}

CmdResult<void> regenerate_array(Session& s, doc::Handle h, const doc::ArrayParams& params,
                                 std::optional<Vec2> insert_at) {
  if (!doc::is_valid(params)) return std::unexpected(msg("The array parameters are not valid."));
  if (!s.current()) return std::unexpected(CommandError::no_document());
  auto a = load_array(*s.current()->drawing, h);
  if (!a) return std::unexpected(a.error());
  const auto source = s.current()->drawing->blocks.find(params.source);
  if (source == s.current()->drawing->blocks.end() || !source->second)
    return std::unexpected(msg("The array's source block is missing."));
  if (auto r = check_array_limit(s, params, source->second->entities.size()); !r) return r;
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& d = **dr;
  auto items = doc::item_entities(params, d);
  if (!items) return std::unexpected(msg("The array parameters are not valid."));
  const std::string name = add_block(d, std::move(*items), {}, params);
  if (auto r = inplace::retarget_insert(d, h, name, insert_at); !r) return std::unexpected(CommandError::from_lookup(r.error()));
  std::vector<std::string> old{a->insert.block, a->params.source};
  for (const auto& r : a->params.replaced) old.push_back(r.block);
  purge_unused_blocks(d, old);
  return {};
}

CmdResult<double> check_fill_angle(double a) {
  if (!(std::fabs(a) >= 1e-9) || std::fabs(a) > 360.000000001)
    return std::unexpected(msg("Requires a fill angle between -360 and 360 degrees (not 0)."));
  return std::clamp(a, -360.0, 360.0);
}

CmdResult<double> fill_from_angle_between(double a, std::uint32_t items) {
  if (!(std::fabs(a) >= 1e-9)) return std::unexpected(msg("Requires a nonzero angle."));
  if (std::fabs(std::fabs(a) * items - 360.0) < 1e-9) return a > 0 ? 360.0 : -360.0;
  const double fill = a * std::max<double>(static_cast<double>(items) - 1.0, 1.0);
  if (std::fabs(fill) > 360.000000001)
    return std::unexpected(msg("The items would span more than 360 degrees; enter a smaller angle or fewer items."));
  return fill;
}

CmdResult<void> apply_param_keys(doc::ArrayParams& p, const Json& args, const geom::Affine2& inv) {
  auto get = [&](const char* key) -> const Json* {
    auto it = args.find(key);
    return it == args.end() || it->is_null() ? nullptr : &*it;
  };
  auto whole = [&](const char* key, std::uint32_t& out) -> CmdResult<void> {
    if (const Json* v = get(key)) {
      auto n = whole_key(*v, key);
      if (!n) return std::unexpected(n.error());
      out = *n;
    }
    return {};
  };
  auto real = [&](const char* key, double& out, double scale = 1.0) -> CmdResult<void> {
    if (const Json* v = get(key)) {
      auto n = number_key(*v, key);
      if (!n) return std::unexpected(n.error());
      out = *n * scale;
    }
    return {};
  };
  if (auto r = whole("levels", p.levels); !r) return r;
  if (auto r = real("levelSpacing", p.level_spacing); !r) return r;
  if (auto* rect = std::get_if<doc::RectArray>(&p.kind)) {
    for (auto r : {whole("cols", rect->cols), whole("rows", rect->rows), real("colSpacing", rect->col_spacing),
                   real("rowSpacing", rect->row_spacing), real("axisAngle", rect->axis_angle, kDeg),
                   real("rowElevation", rect->row_elevation)})
      if (!r) return r;
    return {};
  }
  auto& polar = std::get<doc::PolarArray>(p.kind);
  if (auto r = whole("items", polar.items); !r) return r;
  if (auto r = whole("rows", polar.rows); !r) return r;
  if (auto r = real("rowSpacing", polar.row_spacing); !r) return r;
  if (auto r = real("rowElevation", polar.row_elevation); !r) return r;
  if (const Json* v = get("angle")) {
    auto n = number_key(*v, "angle");
    if (!n) return std::unexpected(n.error());
    auto f = check_fill_angle(*n);
    if (!f) return std::unexpected(f.error());
    polar.fill = *f;
  }
  if (const Json* v = get("angleBetween")) {
    auto n = number_key(*v, "angleBetween");
    if (!n) return std::unexpected(n.error());
    auto f = fill_from_angle_between(*n, polar.items);
    if (!f) return std::unexpected(f.error());
    polar.fill = *f;
  }
  if (const Json* v = get("rotate"); v && v->is_boolean()) polar.rotate = v->get<bool>();
  if (const Json* v = get("center"))
    if (auto c = ops::json_point(*v)) polar.center = inv.apply(*c);
  return {};
}

CmdResult<std::string> make_replacement_block(Session& s, doc::Handle array, const std::vector<doc::Handle>& objects,
                                              Vec2 base) {
  if (!s.current()) return std::unexpected(CommandError::no_document());
  auto a = load_array(*s.current()->drawing, array);
  if (!a) return std::unexpected(a.error());
  auto inv = inverse(matrix_of(*a));
  if (!inv) return std::unexpected(msg("The array's scale is zero."));
  std::vector<doc::Entity> copies;
  for (const auto h : objects) {
    if (h == array) continue;
    if (const doc::EntityPtr e = find_entity(*s.current()->drawing, h)) copies.push_back(*e);
  }
  if (copies.empty()) return std::unexpected(msg("Select objects other than the array."));
  for (const auto& c : copies)
    if (references_blocks(*s.current()->drawing, c, {a->insert.block, a->params.source}))
      return std::unexpected(msg("An array's items can't contain the array itself."));
  if (nesting_depth(*s.current()->drawing, copies) >= 15) return std::unexpected(too_deep());
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& d = **dr;
  for (auto& c : copies) {
    c.handle = take_handle(d);
    doc::transform(c.kind, *inv);
  }
  const Vec2 b = inv->apply(base);
  return add_block(d, std::move(copies), {b.x, b.y, 0}, std::nullopt);
}

CmdResult<void> move_array_base(Session& s, doc::Handle array, Vec2 point) {
  if (!s.current()) return std::unexpected(CommandError::no_document());
  auto a = load_array(*s.current()->drawing, array);
  if (!a) return std::unexpected(a.error());
  const geom::Affine2 m = matrix_of(*a);
  auto inv = inverse(m);
  if (!inv) return std::unexpected(msg("The array's scale is zero."));
  const Vec2 shift = inv->apply(point);
  if (!shift.is_finite()) return std::unexpected(msg("Requires a valid base point."));
  if (!s.current()->drawing->block(a->params.source)) return std::unexpected(msg("The array's source block is missing."));
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& d = **dr;
  auto moved_copy = [&](const std::string& name) {
    doc::Block copy = *d.block(name);
    copy.base = copy.base + geom::Vec3{shift.x, shift.y, 0};
    copy.name = d.unused_block_name("*U");
    copy.array.reset();
    const std::string made = copy.name;
    d.blocks[made] = std::make_shared<const doc::Block>(std::move(copy));
    return made;
  };
  doc::ArrayParams p = a->params;
  p.source = moved_copy(p.source);
  const auto in_effect = doc::replaced_blocks(a->params);
  std::map<std::string, std::string> copies;
  for (auto& r : p.replaced) {
    const bool effective = std::any_of(in_effect.begin(), in_effect.end(), [&](const auto& kv) {
      return kv.first == doc::ItemKey{r.i, r.j, r.level} && kv.second == r.block;
    });
    if (!effective || !d.block(r.block)) continue;
    const std::string key = doc::ascii_lower(r.block);
    if (!copies.contains(key)) copies[key] = moved_copy(r.block);
    r.block = copies[key];
  }
  if (auto* polar = std::get_if<doc::PolarArray>(&p.kind)) polar->center = polar->center - shift;
  return regenerate_array(s, array, p, m.apply(shift));
}

}  // namespace engine::array_edit

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;

// [i, j, level]: the first a whole number, the others 0 when missing or unusable.
std::optional<doc::ReplacedItem> item_index(const Json& v) {
  if (!v.is_array() || v.empty()) return std::nullopt;
  auto part = [&](std::size_t k) -> std::optional<std::uint32_t> {
    if (k >= v.size() || !(v[k].is_number_unsigned() || v[k].is_number_integer())) return std::nullopt;
    const auto n = v[k].get<std::int64_t>();
    if (n < 0 || n > 4294967295LL) return std::nullopt;
    return static_cast<std::uint32_t>(n);
  };
  auto i = part(0);
  if (!i) return std::nullopt;
  return doc::ReplacedItem{*i, part(1).value_or(0), part(2).value_or(0), {}};
}

}  // namespace

CmdResult<Json> arrayedit_op(Session& s, const Json& args) {
  using namespace array_edit;
  const Json none = Json::object();
  const Json& a = args.is_object() ? args : none;
  std::optional<doc::Handle> h;
  if (auto it = a.find("handle"); it != a.end()) h = ops::handle_value(*it);
  if (!h) return std::unexpected(CommandError::invalid_params("arrayedit", "`handle` (the array) is required"));
  if (auto r = ensure_no_edit_session(s); !r) return std::unexpected(r.error());
  if (auto loaded = load_array(*s.current()->drawing, *h); !loaded) return std::unexpected(loaded.error());
  auto key_point = [&](const Json& obj) -> CmdResult<std::optional<geom::Vec2>> {
    auto it = obj.find("keyPoint");
    if (it == obj.end() || it->is_null()) return std::optional<geom::Vec2>{};
    auto p = ops::json_point(*it);
    if (!p) return std::unexpected(CommandError::invalid_params("arrayedit", "`keyPoint` must be a point [x, y]"));
    return p;
  };
  std::optional<geom::Vec2> replace_key;
  if (auto rep = a.find("replace"); rep != a.end() && rep->is_object()) {
    auto k = key_point(*rep);
    if (!k) return std::unexpected(k.error());
    replace_key = *k;
  }
  auto base_key = key_point(a);
  if (!base_key) return std::unexpected(base_key.error());
  if (ops::arg_bool(a, "reset", false)) {
    auto arr = load_array(*s.current()->drawing, *h);
    arr->params.replaced.clear();
    if (auto r = regenerate_array(s, *h, arr->params, std::nullopt); !r) return std::unexpected(r.error());
  }
  if (auto rep = a.find("replace"); rep != a.end() && !rep->is_null()) {
    const Json& r = rep->is_object() ? *rep : none;
    auto objects = ops::target_handles(s, "arrayedit", r);
    if (!objects) return std::unexpected(objects.error());
    geom::Vec2 base;
    if (replace_key) {
      std::vector<doc::EntityPtr> found;
      for (const auto o : *objects)
        if (const doc::EntityPtr e = find_entity(*s.current()->drawing, o)) found.push_back(e);
      auto k = nearest_key_point(found, geom::Affine2{}, *replace_key);
      if (!k) return std::unexpected(k.error());
      if (!*k) return std::unexpected(CommandError::message("The objects have no key point; specify a point."));
      base = **k;
    } else if (auto b = ops::arg_point(r, "base")) {
      base = *b;
    } else {
      base = objects_centre(*s.current()->drawing, *objects);
    }
    auto block = make_replacement_block(s, *h, *objects, base);
    if (!block) return std::unexpected(block.error());
    auto arr = load_array(*s.current()->drawing, *h);
    if (!arr) return std::unexpected(arr.error());
    auto items = r.find("items");
    if (items != r.end() && items->is_string() && doc::iequals(items->get<std::string>(), "source")) {
      arr->params.source = *block;
    } else if (items != r.end() && items->is_array()) {
      std::size_t n = 0;
      for (const Json& v : *items) {
        if (n++ >= 10000000) break;
        auto idx = item_index(v);
        if (!idx) return std::unexpected(CommandError::invalid_params("arrayedit", "`replace.items` holds [i, j, level] item numbers"));
        idx->block = *block;
        arr->params.replaced.push_back(std::move(*idx));
      }
    } else {
      return std::unexpected(
          CommandError::invalid_params("arrayedit", "`replace.items` must be a list of [i, j, level] or \"source\""));
    }
    if (auto g = regenerate_array(s, *h, arr->params, std::nullopt); !g) return std::unexpected(g.error());
  }
  if (auto b = ops::arg_point(a, "base"))
    if (auto r = move_array_base(s, *h, *b); !r) return std::unexpected(r.error());
  if (*base_key) {
    auto k = key_point_base(*s.current()->drawing, *h, **base_key, 1e-6);
    if (!k) return std::unexpected(k.error());
    if (auto r = move_array_base(s, *h, *k); !r) return std::unexpected(r.error());
  }
  auto arr = load_array(*s.current()->drawing, *h);
  if (!arr) return std::unexpected(arr.error());
  auto inv = inverse(doc::Insert::matrix(arr->insert, arr->block_base.xy()));
  if (!inv) return std::unexpected(CommandError::message("The array's scale is zero."));
  doc::ArrayParams edited = arr->params;
  if (auto r = apply_param_keys(edited, a, *inv); !r) return std::unexpected(r.error());
  if (!(edited == arr->params))
    if (auto r = regenerate_array(s, *h, edited, std::nullopt); !r) return std::unexpected(r.error());
  auto src = a.find("source");
  if (src == a.end() || src->is_null()) return Json{{"handle", h->to_hex()}};
  doc::ReplacedItem item{};
  if (src->is_object())
    if (auto it = src->find("item"); it != src->end()) {
      auto idx = item_index(*it);
      if (!idx) return std::unexpected(CommandError::invalid_params("arrayedit", "`source.item` is [i, j, level]"));
      item = *idx;
    }
  auto placed = open_source_edit(s, *h, item.i, item.j, item.level);
  if (!placed) return std::unexpected(placed.error());
  Json list = Json::array();
  for (const auto p : *placed) list.push_back(p.to_hex());
  return Json{{"handle", h->to_hex()}, {"source", std::move(list)}};
}

}  // namespace engine::cmd
