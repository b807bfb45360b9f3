// The array, arrayrect, arraypolar and arraypath operations.
#include <cmath>
#include <fmt/format.h>
#include <numbers>

#include "doc/text_util.hpp"
#include "engine/catalog.hpp"
#include "engine/cmd/arrays/array.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::array {

namespace {

bool present(const Json& args, std::string_view key) {
  return args.is_object() && args.contains(key) && !args[key].is_null();
}

std::uint32_t capped(std::uint64_t n) { return static_cast<std::uint32_t>(std::min<std::uint64_t>(n, 0xFFFFFFFFu)); }

bool arg_flag(const Json& args, std::string_view key, bool def) {
  if (!present(args, key) || !args[key].is_boolean()) return def;
  return args[key].get<bool>();
}

// The key point nearest the given point, when one is given; else none.
CmdResult<std::optional<geom::Vec2>> base_from_key_point(Session& s, std::string_view op, const Json& args,
                                                         const std::vector<doc::Handle>& handles) {
  auto kp = key_point_arg(op, args);
  if (!kp) return std::unexpected(kp.error());
  if (!*kp) return std::optional<geom::Vec2>{};
  const OpenDocument* d = s.current();
  if (!d) return std::unexpected(CommandError::no_document());
  auto p = key_point(*d->drawing, handles, **kp);
  if (!p) return std::unexpected(p.error());
  return std::optional<geom::Vec2>(*p);
}

}  // namespace

CmdResult<std::optional<geom::Vec2>> key_point_arg(std::string_view op, const Json& args) {
  if (!present(args, "keyPoint")) return std::optional<geom::Vec2>{};
  if (auto p = ops::json_point(args["keyPoint"])) return std::optional<geom::Vec2>(*p);
  return std::unexpected(CommandError::invalid_params(op, "`keyPoint` must be a point [x, y]"));
}

CmdResult<std::uint64_t> count_arg(std::string_view op, const Json& args, std::string_view key, std::uint64_t def) {
  if (!present(args, key)) return def;
  const auto n = ops::whole_value(args[key]);
  if (!n || *n < 1)
    return std::unexpected(CommandError::invalid_params_owned(op, fmt::format("`{}` must be a whole number of at least 1", key)));
  return *n;
}

CmdResult<Json> array_op(Session& s, const Json& args) {
  std::string type = "rectangular";
  if (present(args, "type") && args["type"].is_string()) type = doc::ascii_lower(args["type"].get<std::string>());
  std::string id;
  if (type == "r" || type == "rect" || type == "rectangular") id = "arrayrect";
  else if (type == "po" || type == "polar") id = "arraypolar";
  else if (type == "pa" || type == "path") id = "arraypath";
  else
    return std::unexpected(
        CommandError::invalid_params("array", "`type` must be \"rectangular\", \"polar\" or \"path\""));
  const CatalogEntry* e = catalog::find(id);
  if (!e) return std::unexpected(CommandError::unknown_command(id));
  return e->run(s, args);
}

CmdResult<Json> arrayrect_op(Session& s, const Json& in) {
  const Json args = in.is_object() ? in : Json::object();
  constexpr std::string_view op = "arrayrect";
  auto handles = ops::target_handles(s, op, args);
  if (!handles) return std::unexpected(handles.error());
  auto rows = count_arg(op, args, "rows", 3);
  if (!rows) return std::unexpected(rows.error());
  auto cols = count_arg(op, args, "cols", 4);
  if (!cols) return std::unexpected(cols.error());
  auto levels = count_arg(op, args, "levels", 1);
  if (!levels) return std::unexpected(levels.error());
  if (auto limit = check_limit(s, saturating_product(saturating_product(*rows, *cols), *levels), handles->size()); !limit)
    return std::unexpected(limit.error());
  doc::RectArray rect;
  rect.cols = capped(*cols);
  rect.rows = capped(*rows);
  rect.col_spacing = ops::arg_number(args, "colSpacing", 1);
  rect.row_spacing = ops::arg_number(args, "rowSpacing", 1);
  rect.axis_angle = ops::arg_number(args, "axisAngle", 0) * std::numbers::pi / 180.0;
  rect.row_elevation = ops::arg_number(args, "rowElevation", 0);
  auto key = base_from_key_point(s, op, args, *handles);
  if (!key) return std::unexpected(key.error());
  geom::Vec2 base;
  if (*key) {
    base = **key;
  } else if (auto b = ops::arg_point(args, "base")) {
    base = *b;
  } else {
    const OpenDocument* d = s.current();
    if (!d) return std::unexpected(CommandError::no_document());
    base = center_of(extents_of(*d->drawing, *handles));
    if (!base.is_finite()) base = {0, 0};
  }
  const double level_spacing = ops::arg_number(args, "levelSpacing", rect.row_spacing);
  doc::ArrayParams params = params_from_kind(rect, *levels, level_spacing);
  return create(s, *handles, base, std::move(params), arg_flag(args, "associative", associativity_default(s)));
}

CmdResult<Json> arraypolar_op(Session& s, const Json& in) {
  const Json args = in.is_object() ? in : Json::object();
  constexpr std::string_view op = "arraypolar";
  auto handles = ops::target_handles(s, op, args);
  if (!handles) return std::unexpected(handles.error());
  auto center = ops::required_point(op, args, "center");
  if (!center) return std::unexpected(center.error());
  auto count = count_arg(op, args, "count", 6);
  if (!count) return std::unexpected(count.error());
  auto rows = count_arg(op, args, "rows", 1);
  if (!rows) return std::unexpected(rows.error());
  auto levels = count_arg(op, args, "levels", 1);
  if (!levels) return std::unexpected(levels.error());
  if (auto limit = check_limit(s, saturating_product(saturating_product(*count, *rows), *levels), handles->size()); !limit)
    return std::unexpected(limit.error());
  auto key = base_from_key_point(s, op, args, *handles);
  if (!key) return std::unexpected(key.error());
  const geom::Vec2 base =
      *key ? **key : first_object_center(ops::arg_point(args, "base"), s, *handles).value_or(*center);
  doc::PolarArray polar;
  polar.row_spacing = ops::arg_number(args, "rowSpacing", 1);
  const double angle = ops::arg_number(args, "angle", 360);
  if (std::abs(angle) < 1e-9 || std::abs(angle) > 360.000000001)
    return std::unexpected(CommandError::message("Requires a fill angle between -360 and 360 degrees (not 0)."));
  polar.fill = std::clamp(angle, -360.0, 360.0);
  polar.rotate = arg_flag(args, "rotate", true);
  polar.row_elevation = ops::arg_number(args, "rowElevation", 0);
  polar.center = *center - base;
  polar.items = capped(*count);
  polar.rows = capped(*rows);
  const double level_spacing = ops::arg_number(args, "levelSpacing", polar.row_spacing);
  doc::ArrayParams params = params_from_kind(polar, *levels, level_spacing);
  return create(s, *handles, base, std::move(params), arg_flag(args, "associative", associativity_default(s)));
}

CmdResult<Json> arraypath_op(Session& s, const Json& in) {
  const Json args = in.is_object() ? in : Json::object();
  constexpr std::string_view op = "arraypath";
  auto handles = ops::target_handles(s, op, args);
  if (!handles) return std::unexpected(handles.error());
  std::optional<doc::Handle> path;
  if (present(args, "path")) {
    const Json& p = args["path"];
    if (p.is_string()) path = doc::Handle::parse_hex(p.get<std::string>());
    else if (auto n = ops::whole_value(p)) path = doc::Handle{*n};
  }
  if (!path) return std::unexpected(CommandError::invalid_params(op, "`path` (handle) is required"));
  std::optional<std::uint64_t> count;
  if (present(args, "count")) count = ops::whole_value(args["count"]);
  std::optional<double> spacing;
  if (present(args, "spacing") && args["spacing"].is_number()) spacing = args["spacing"].get<double>();
  auto made = patharray::create(s, *handles, *path, count, spacing, arg_flag(args, "align", true));
  if (!made) return std::unexpected(made.error());
  Json hs = Json::array();
  for (auto h : *made) hs.push_back(h.to_hex());
  return Json{{"handles", std::move(hs)}};
}

}  // namespace engine::array
