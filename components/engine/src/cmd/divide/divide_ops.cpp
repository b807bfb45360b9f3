// The divide and measure operations.
#include <cmath>
#include <fmt/format.h>

#include "engine/cmd/arrays/path_walk.hpp"
#include "engine/cmd/blocks/blocks.hpp"
#include "engine/cmd/divide/divide.hpp"
#include "engine/cmd/edit/edit_ops.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::divide {

namespace {

using Json = nlohmann::ordered_json;

CommandError no_path() { return CommandError::message("Cannot divide/measure that object."); }

CmdResult<doc::Handle> first_handle(Session& s, std::string_view op, const Json& args) {
  auto hs = ops::target_handles(s, op, args);
  if (!hs) return std::unexpected(hs.error());
  if (hs->empty()) return std::unexpected(CommandError::invalid_params(op, "`handle` is required"));
  return hs->front();
}

struct Target {
  doc::Entity entity;
  pathwalk::Walk walk;
};

CmdResult<Target> path_of(const Session& s, doc::Handle h) {
  auto e = s.entity_snapshot(h);
  if (!e) return std::unexpected(e.error());
  auto path = entity_segments(e->kind);
  if (!path || path->segments.empty()) return std::unexpected(no_path());
  return Target{std::move(*e), pathwalk::Walk(std::move(*path))};
}

CmdResult<std::optional<std::string>> block_arg(const Session& s, const Json& args) {
  const auto name = ops::arg_str(args, "block");
  if (!name) return std::optional<std::string>{};
  const OpenDocument* d = s.current();
  if (!d) return std::unexpected(CommandError::no_document());
  if (!d->drawing->block(*name)) return std::unexpected(CommandError::message(fmt::format("Block \"{}\" not found.", *name)));
  return std::optional<std::string>(*name);
}

// Measuring from `from` runs the path backwards when that point lies nearer its end.
bool starts_at_end(const Target& t, geom::Vec2 from) {
  if (std::holds_alternative<doc::Circle>(t.entity.kind)) return false;
  if (const auto* a = std::get_if<doc::Arc>(&t.entity.kind)) {
    const geom::Vec2 c{a->center.x, a->center.y};
    if ((from - c).length() <= a->radius * 1e-9) return true;
  }
  return t.walk.closest_param(from) >= 0.5 * static_cast<double>(t.walk.path().segments.size());
}

CmdResult<Json> place_marks(Session& s, const pathwalk::Walk& walk, const std::vector<double>& distances,
                            const std::optional<std::string>& block, bool align) {
  const OpenDocument* d = s.current();
  if (!d) return std::unexpected(CommandError::no_document());
  const std::optional<std::string> space = edit::current_space(*d);
  Json handles = Json::array();
  for (double dist : distances) {
    const auto place = walk.at(dist);
    if (!place) continue;
    CmdResult<doc::Handle> h = block ? blocks::insert_block_reference(s, *block, place->point, {1, 1, 1},
                                                                      align ? place->angle() : 0.0, std::nullopt,
                                                                      Json::object(), blocks::InsertGrid{})
                                     : s.add_entity_in_space(space, s.new_entity_props(),
                                                             doc::Point{{place->point.x, place->point.y, 0}});
    if (!h) return std::unexpected(h.error());
    handles.push_back(h->to_hex());
  }
  return Json{{"handles", std::move(handles)}};
}

}  // namespace

CmdResult<Json> divide_op(Session& s, const Json& args) {
  constexpr std::string_view op = "divide";
  auto h = first_handle(s, op, args);
  if (!h) return std::unexpected(h.error());
  const auto n = args.is_object() && args.contains("segments") ? ops::whole_value(args["segments"]) : std::nullopt;
  if (!n) return std::unexpected(CommandError::invalid_params(op, "`segments` (2..32767) is required"));
  if (*n < 2 || *n > 32767) return std::unexpected(CommandError::invalid_params(op, "segments must be 2..32767"));
  auto block = block_arg(s, args);
  if (!block) return std::unexpected(block.error());
  auto target = path_of(s, *h);
  if (!target) return std::unexpected(target.error());
  const double total = target->walk.length();
  std::vector<double> distances;
  for (std::uint64_t i = target->walk.path().closed ? 0 : 1; i < *n; ++i)
    distances.push_back(static_cast<double>(i) * total / static_cast<double>(*n));
  return place_marks(s, target->walk, distances, *block, ops::arg_bool(args, "align", true));
}

CmdResult<Json> measure_op(Session& s, const Json& args) {
  constexpr std::string_view op = "measure";
  auto h = first_handle(s, op, args);
  if (!h) return std::unexpected(h.error());
  const bool has_length = args.is_object() && args.contains("length") && args["length"].is_number() &&
                          std::isfinite(args["length"].get<double>());
  if (!has_length) return std::unexpected(CommandError::invalid_params(op, "`length` (number) is required"));
  const double step = args["length"].get<double>();
  auto target = path_of(s, *h);
  if (!target) return std::unexpected(target.error());
  const double total = target->walk.length();
  if (!(step > 0) || total / step > static_cast<double>(kMaxMarks))
    return std::unexpected(CommandError::invalid_params(op, "length must be positive (and not tiny)"));
  auto block = block_arg(s, args);
  if (!block) return std::unexpected(block.error());
  if (auto from = ops::arg_point(args, "from"); from && starts_at_end(*target, *from))
    target->walk = pathwalk::Walk(pathwalk::reversed(target->walk.path()));
  std::vector<double> distances;
  for (std::size_t k = 1; distances.size() < kMaxMarks; ++k) {
    const double at = static_cast<double>(k) * step;
    if (!(at < total - 1e-9)) break;
    distances.push_back(at);
  }
  return place_marks(s, target->walk, distances, *block, ops::arg_bool(args, "align", true));
}

}  // namespace engine::divide
