#include "engine/catalog.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <unordered_map>

#include "catalog_rows.hpp"
#include "doc/text_util.hpp"
#include "engine/aliases.hpp"
#include "engine/cmd/bindings.hpp"
#include "engine/cmd/file_commands.hpp"
#include "engine/cmd/inquiry.hpp"
#include "engine/cmd/layer_edit.hpp"
#include "engine/cmd/blocks/blocks.hpp"
#include "engine/clipboard.hpp"
#include "engine/session.hpp"

namespace engine::catalog {

namespace {

using catalog_detail::Avail;

std::string lower_az(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

AvailabilityCheck check_for(Avail a) {
  switch (a) {
    case Avail::Always:
      return [](const Session&) -> std::optional<std::string> { return std::nullopt; };
    case Avail::NeedsDrawing:
      return needs_drawing;
    case Avail::EraseSelection:
      return erase_selection_available;
    case Avail::Clipboard:
      return clipboard::can_paste;
    case Avail::PasteOrig:
      return clipboard::can_paste_original;
    case Avail::BlockEditor:
      return blockeditor_available;
    case Avail::RefEdit:
      return refedit_available;
  }
  return needs_drawing;
}

// A row whose operation no command family serves yet answers so, by name, and changes nothing.
JsonOp not_built(std::string id) {
  return [id = std::move(id)](Session&, const nlohmann::ordered_json&) -> CmdResult<nlohmann::ordered_json> {
    return std::unexpected(not_built_error(id));
  };
}

std::vector<CatalogEntry> build() {
  std::vector<CatalogEntry> rows;
  const auto& table = catalog_detail::row_table();
  rows.reserve(table.size());
  std::unordered_map<std::string, std::size_t> by_id;
  for (const auto& s : table) {
    CatalogEntry e;
    if (s.shortcut) e.shortcut = s.shortcut;
    e.id = s.id;
    e.title = s.title;
    for (auto m : s.menu_path) e.menu_path.emplace_back(m);
    for (auto a : s.aliases) e.aliases.emplace_back(a);
    e.available = check_for(s.avail);
    e.run = not_built(e.id);
    e.mutates = s.mutates;
    e.transparent = s.transparent;
    by_id.emplace(e.id, rows.size());
    rows.push_back(std::move(e));
  }
  auto apply = [&](std::vector<RowBinding> bindings) {
    for (auto& b : bindings) {
      auto it = by_id.find(b.id);
      if (it == by_id.end()) continue;
      auto& e = rows[it->second];
      if (b.run) {
        e.run = std::move(b.run);
        e.built = true;
      }
      if (b.make_command) e.make_command = std::move(b.make_command);
      if (!b.params_doc.empty()) e.params_doc = std::move(b.params_doc);
      if (b.available) e.available = std::move(b.available);
    }
  };
  apply(cmd::select_then_bindings());
  apply(cmd::draw_bindings());
  apply(cmd::draw_shape_bindings());
  apply(cmd::drafting_bindings());
  apply(cmd::layer_bindings());
  apply(cmd::layer_edit_bindings());
  apply(cmd::layer_state_bindings());
  apply(cmd::layer_snapshot_bindings());
  apply(cmd::group_bindings());
  apply(cmd::group_command_bindings());
  apply(cmd::select_similar_bindings());
  apply(cmd::text_style_bindings());
  apply(cmd::text_style_op_bindings());
  apply(cmd::dim_style_op_bindings());
  apply(cmd::current_color_bindings());
  apply(cmd::drawing_setting_bindings());
  apply(cmd::properties_query_bindings());
  apply(cmd::table_mleader_style_bindings());
  apply(cmd::block_bindings());
  apply(cmd::attdisp_bindings());
  apply(cmd::annoscale_bindings());
  apply(cmd::grip_bindings());
  apply(cmd::edit_bindings());
  apply(cmd::array_bindings());
  apply(cmd::divide_bindings());
  apply(cmd::pedit_bindings());
  apply(cmd::ncopy_bindings());
  apply(cmd::splinedit_bindings());
  apply(cmd::file_bindings());
  apply(cmd::exchange_bindings());
  apply(cmd::inquiry_bindings());
  apply(cmd::modify_bindings());
  apply(cmd::props_bindings());
  apply(cmd::transform_bindings());
  return rows;
}

}  // namespace

const std::vector<CatalogEntry>& entries() {
  static const std::vector<CatalogEntry> rows = build();
  return rows;
}

const CatalogEntry* find(std::string_view name) {
  static const std::unordered_map<std::string, std::size_t> index = [] {
    std::unordered_map<std::string, std::size_t> m;
    const auto& rows = entries();
    for (std::size_t i = 0; i < rows.size(); ++i) m.emplace(rows[i].id, i);
    return m;
  }();
  auto it = index.find(lower_az(name));
  return it == index.end() ? nullptr : &entries()[it->second];
}

const CatalogEntry* find_shortcut(std::string_view key) {
  const std::string_view k = doc::trim(key);
  for (const auto& e : entries())
    if (e.shortcut && doc::iequals(*e.shortcut, k)) return &e;
  return nullptr;
}

std::string resolve_alias(std::string_view typed) {
  std::string lowered = lower_az(typed);
  if (find(lowered)) return lowered;
  if (auto user = aliases::lookup_user_alias(lowered)) return *user;
  for (const auto& e : entries())
    for (const auto& a : e.aliases)
      if (doc::iequals(a, typed)) return e.id;
  return lowered;
}

CommandError not_built_error(std::string_view id) {
  return CommandError::message(fmt::format("command `{}` is not implemented yet", id));
}

std::optional<std::string> needs_drawing(const Session& session) {
  if (!session.current()) return "no drawing open";
  return std::nullopt;
}

std::optional<std::string> erase_selection_available(const Session& session) {
  const OpenDocument* d = session.current();
  if (!d) return "no drawing open";
  if (d->filter_to_active_viewport().empty()) return "nothing selected";
  return std::nullopt;
}

std::optional<std::string> blockeditor_available(const Session& session) {
  const OpenDocument* d = session.current();
  if (!d) return "no drawing open";
  if (!d->block_editor) return "The Block Editor is not open.";
  return std::nullopt;
}

std::optional<std::string> refedit_available(const Session& session) {
  const OpenDocument* d = session.current();
  if (!d) return "no drawing open";
  if (!d->drawing->refedit) return "no block reference is being edited (REFEDIT)";
  return std::nullopt;
}

}  // namespace engine::catalog
