#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/cmd/blocks/blocks.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::blocks {

namespace {

using Json = nlohmann::ordered_json;

// The text as a quoted string with backslash escapes, for messages that repeat what was typed.
std::string quoted_text(std::string_view s) {
  std::string out = "\"";
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

std::size_t scalar_count(std::string_view s) {
  std::size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

CmdResult<Json> block_op(Session& session, const Json& args) {
  if (!args.is_object() || !args.contains("name") || !args["name"].is_string())
    return std::unexpected(CommandError::invalid_params("block", "`name` is required"));
  const std::string name = args["name"].get<std::string>();
  const geom::Vec2 base = ops::arg_point(args, "base").value_or(geom::Vec2{0.0, 0.0});
  auto handles = ops::target_handles(session, "block", args);
  if (!handles) return std::unexpected(handles.error());
  KeepMode keep = KeepMode::Convert;
  if (auto it = args.find("keep"); it != args.end() && it->is_string()) {
    const std::string k = doc::ascii_lower(doc::trim(it->get_ref<const std::string&>()));
    if (k == "retain")
      keep = KeepMode::Retain;
    else if (k == "delete")
      keep = KeepMode::Delete;
    else if (k != "convert")
      return std::unexpected(CommandError::invalid_params_owned(
          "block", "`keep` must be \"convert\", \"retain\" or \"delete\", not " + quoted_text(it->get<std::string>())));
  }
  std::string description = ops::arg_str(args, "description").value_or("");
  if (description.find_first_of("\r\n") != std::string::npos)
    return std::unexpected(CommandError::invalid_params("block", "the description must be one line"));
  if (scalar_count(description) > 255)
    return std::unexpected(CommandError::invalid_params("block", "the description can be up to 255 characters"));
  auto made = make_block(session, name, base, *handles, keep, std::move(description));
  if (!made) return std::unexpected(made.error());
  if (ops::arg_bool(args, "annotative", false)) {
    auto dr = session.active_document_mut();
    if (!dr) return std::unexpected(dr.error());
    if (auto b = (*dr)->block(name)) {
      auto copy = std::make_shared<doc::Block>(*b);
      copy->annotative = true;
      (*dr)->blocks[copy->name] = std::move(copy);
    }
  }
  return Json{{"block", name}, {"insert", *made ? Json((*made)->to_hex()) : Json(nullptr)}};
}

CmdResult<Json> minsert_op(Session& session, const Json& args) {
  InsertGrid grid;
  if (args.is_object()) {
    for (const char* key : {"rows", "columns"}) {
      auto it = args.find(key);
      if (it == args.end()) continue;
      const bool ok = it->is_number() && std::floor(it->get<double>()) == it->get<double>() &&
                      it->get<double>() >= 1.0 && it->get<double>() <= 32767.0;
      if (!ok)
        return std::unexpected(CommandError::invalid_params_owned(
            "minsert", "`" + std::string(key) + "` must be an integer between 1 and 32767"));
      (std::string_view(key) == "rows" ? grid.rows : grid.cols) = static_cast<std::uint32_t>(it->get<double>());
    }
    for (const char* key : {"rowSpacing", "columnSpacing"}) {
      auto it = args.find(key);
      if (it == args.end()) continue;
      if (!it->is_number() || !std::isfinite(it->get<double>()))
        return std::unexpected(CommandError::invalid_params_owned("minsert", "`" + std::string(key) + "` must be a number"));
      (std::string_view(key) == "rowSpacing" ? grid.row_spacing : grid.col_spacing) = it->get<double>();
    }
  }
  if (grid.rows < 2) grid.row_spacing = 0.0;
  if (grid.cols < 2) grid.col_spacing = 0.0;
  return insert_op(session, args, "minsert", grid);
}

CmdResult<std::pair<std::string, std::size_t>> sync_block_references(Session& session, std::string_view name) {
  const OpenDocument* od = session.current();
  if (!od) return std::unexpected(CommandError::no_document());
  auto block = od->drawing->block(name);
  if (!block) return std::unexpected(CommandError::message("Block \"" + std::string(name) + "\" not found."));
  auto dr = session.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& m = **dr;
  std::size_t count = 0;
  auto sync_store = [&](doc::EntityStore& store, const std::vector<doc::Handle>& hits) {
    for (auto h : hits) {
      doc::Entity* e = store.get_mut(h);
      auto& ins = std::get<doc::Insert>(e->kind);
      ins = synced_reference(ins, *block);
      ++count;
    }
  };
  auto hits_in = [&](const doc::EntityStore& store) {
    std::vector<doc::Handle> hits;
    for (const auto& e : store)
      if (auto* ins = std::get_if<doc::Insert>(&e->kind); ins && doc::iequals(ins->block, block->name))
        hits.push_back(e->handle);
    return hits;
  };
  sync_store(m.model, hits_in(m.model));
  for (auto& l : m.layouts) sync_store(l.entities, hits_in(l.entities));
  for (auto& [key, b] : m.blocks) {
    if (doc::iequals(key, block->name)) continue;
    const auto hits = hits_in(b->entities);
    if (hits.empty()) continue;
    auto copy = std::make_shared<doc::Block>(*b);
    sync_store(copy->entities, hits);
    b = std::move(copy);
  }
  return std::pair{block->name, count};
}

CmdResult<Json> attsync_op(Session& session, const Json& args) {
  std::string name;
  if (auto n = ops::arg_str(args, "name")) {
    name = *n;
  } else {
    auto handles = ops::target_handles(session, "attsync", args);
    if (!handles) return std::unexpected(handles.error());
    if (handles->empty())
      return std::unexpected(CommandError::invalid_params("attsync", "`name` (or `handle` of a block reference) is required"));
    const OpenDocument* od = session.current();
    if (!od) return std::unexpected(CommandError::no_document());
    auto e = od->drawing->entity(handles->front());
    const auto* ins = e ? std::get_if<doc::Insert>(&e->kind) : nullptr;
    if (!ins) return std::unexpected(CommandError::invalid_params("attsync", "`handle` is not a block reference"));
    name = ins->block;
  }
  auto r = sync_block_references(session, name);
  if (!r) return std::unexpected(r.error());
  return Json{{"block", r->first}, {"references", r->second}};
}

}  // namespace engine::blocks
