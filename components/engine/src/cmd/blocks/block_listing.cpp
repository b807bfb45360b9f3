#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "doc/dynblock_data.hpp"
#include "doc/text_util.hpp"
#include "engine/cmd/blocks/blocks.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::blocks {

namespace {

using Json = nlohmann::ordered_json;
constexpr std::size_t kPaletteLimit = 10'000;

Json finite_or_null(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

void count_store(const doc::EntityStore& store, std::unordered_map<std::string, std::uint64_t>& counts) {
  for (const auto& e : store)
    if (auto n = referenced_block_name(*e)) {
      auto& c = counts[doc::ascii_lower(*n)];
      if (c < std::numeric_limits<std::uint64_t>::max()) ++c;
    }
}

}  // namespace

CmdResult<Json> blocks_list_op(Session& s, const Json&) {
  const OpenDocument* od = s.current();
  if (!od) return std::unexpected(CommandError::no_document());
  const doc::Drawing& d = *od->drawing;
  Json out = Json::array();
  for (const auto& [name, b] : d.blocks) {
    if (b->anonymous) continue;
    out.push_back(Json{{"name", b->name},
                       {"entities", b->entities.size()},
                       {"base", Json::array({finite_or_null(b->base.x), finite_or_null(b->base.y)})},
                       {"description", b->description},
                       {"dynamic", doc::dynamic_block_data(d, b->name).has_value()}});
  }
  return Json{{"blocks", std::move(out)}};
}

CmdResult<Json> blockspalette_op(Session& s, const Json& args) {
  const OpenDocument* od = s.current();
  if (!od) return std::unexpected(CommandError::no_document());
  const doc::Drawing& d = *od->drawing;
  const bool counting = !(args.is_object() && args.contains("references") && args["references"] == false);
  std::unordered_map<std::string, std::uint64_t> counts;
  if (counting) {
    count_store(d.model, counts);
    for (const auto& l : d.layouts) count_store(l.entities, counts);
    for (const auto& [name, b] : d.blocks) count_store(b->entities, counts);
  }
  std::vector<std::pair<std::string, const doc::Block*>> listed;
  for (const auto& [name, b] : d.blocks)
    if (!b->anonymous && !b->xref_path && !b->name.starts_with('*') && b->name.find('|') == std::string::npos)
      listed.emplace_back(doc::ascii_lower(b->name), b.get());
  const bool truncated = listed.size() > kPaletteLimit;
  const std::size_t keep = std::min(listed.size(), kPaletteLimit);
  std::partial_sort(listed.begin(), listed.begin() + static_cast<std::ptrdiff_t>(keep), listed.end(),
                    [](const auto& a, const auto& b) { return a.first < b.first; });
  Json out = Json::array();
  for (std::size_t i = 0; i < keep; ++i) {
    Json row{{"name", listed[i].second->name}, {"description", listed[i].second->description}};
    if (counting) {
      auto it = counts.find(listed[i].first);
      row["references"] = it == counts.end() ? 0 : it->second;
    }
    out.push_back(std::move(row));
  }
  return Json{{"blocks", std::move(out)}, {"truncated", truncated}};
}

CmdResult<Json> base_op(Session& s, const Json& args) {
  auto at = ops::required_point("base", args, "at");
  if (!at) return std::unexpected(at.error());
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  (*dr)->header.set("INSBASE", doc::HeaderValue(geom::Vec3{at->x, at->y, 0.0}));
  return Json(nullptr);
}

}  // namespace engine::blocks
