// Running commands and operations by name, with availability checks, fault containment, the
// after-edit guards and one undo step per change.
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/automation.hpp"
#include "engine/catalog.hpp"
#include "engine/cmd/block_editor.hpp"
#include "engine/cmd/finite_check.hpp"
#include "engine/session.hpp"

namespace engine {

namespace {

struct Snapshot {
  DrawingPtr drawing;
  std::vector<doc::Handle> selection;
  std::uint64_t doc_id = 0;
};

std::optional<Snapshot> take_snapshot(const Session& s) {
  const OpenDocument* d = s.current();
  if (!d) return std::nullopt;
  return Snapshot{d->drawing, d->selection, d->id};
}

}  // namespace

CmdResult<nlohmann::ordered_json> Session::run_command(std::string_view name, const nlohmann::ordered_json& args) {
  const CatalogEntry* entry = catalog::find(name);
  if (!entry) return std::unexpected(CommandError::unknown_command(name));
  return run_entry(*entry, name, args);
}

CmdResult<nlohmann::ordered_json> Session::run_entry(const CatalogEntry& row, std::string_view name,
                                                     const nlohmann::ordered_json& args) {
  const CatalogEntry* entry = &row;
  const std::optional<Snapshot> fault_snapshot = take_snapshot(*this);
  if (auto refusal = automation::allow_list(entry->id))
    return std::unexpected(CommandError::not_available(entry->id, *refusal));
  if (auto reason = entry->available(*this)) return std::unexpected(CommandError::not_available(entry->id, *reason));
  if (auto reason = block_editor_check(*this, entry->id))
    return std::unexpected(CommandError::not_available(entry->id, *reason));

  const std::optional<Snapshot> snap = take_snapshot(*this);
  const bool had_block_editor = current() && current()->block_editor.has_value();

  CmdResult<nlohmann::ordered_json> result;
  std::exception_ptr fault;
  try {
    result = entry->run(*this, args);
  } catch (...) {
    fault = std::current_exception();
  }
  if (fault) {
    if (fault_snapshot) {
      if (OpenDocument* d = document_by_id(fault_snapshot->doc_id)) {
        d->drawing = fault_snapshot->drawing;
        d->selection = fault_snapshot->selection;
      }
    }
    return std::unexpected(CommandError::internal(name, fault_message_text(fault)));
  }

  if (snap && result) {
    if (auto refusal = refedit::guard_working_set(*this, snap->drawing, entry->id, entry->mutates))
      result = std::unexpected(CommandError::message(*refusal));
  }
  const bool has_block_editor = current() && current()->block_editor.has_value();
  if (has_block_editor == had_block_editor)
    after_operation(snap ? snap->drawing : nullptr, snap.has_value(), snap ? snap->doc_id : 0,
                    result.has_value() && entry->mutates);
  if (snap && result && entry->mutates) {
    if (auto guard = guard_finite_result(snap->doc_id, snap->drawing, snap->selection, entry->id); !guard)
      result = std::unexpected(guard.error());
  }
  if (snap && entry->mutates) {
    OpenDocument* d = document_by_id(snap->doc_id);
    if (d && d->drawing != snap->drawing) {
      UndoStep step{entry->title, snap->selection, snap->drawing};
      ++d->revision;
      if (lisp_running)
        record_lisp_step(std::move(step));
      else
        d->push_undo(std::move(step));
    }
  }
  return result;
}

void Session::after_operation(const DrawingPtr& before, bool snapshot_taken, std::uint64_t doc_id,
                              bool success_mutates) {
  (void)snapshot_taken;
  (void)doc_id;
  (void)success_mutates;
  // Erased objects leave the groups they belonged to.
  OpenDocument* d = current();
  if (!d || !before || d->drawing == before || d->drawing->groups.empty()) return;
  auto exists = [&](const doc::Drawing& dr, doc::Handle h) {
    if (dr.model.contains(h)) return true;
    for (const auto& l : dr.layouts)
      if (l.entities.contains(h)) return true;
    return false;
  };
  bool stale = false;
  for (const auto& g : d->drawing->groups)
    for (auto h : g.members)
      if (!exists(*d->drawing, h)) stale = true;
  if (!stale) return;
  auto dr = active_document_mut();
  if (!dr) return;
  for (auto& g : (*dr)->groups) std::erase_if(g.members, [&](doc::Handle h) { return !exists(**dr, h); });
  // Re-solving geometric constraints and updating associative hatches join here with their
  // subsystems (constraint solver, hatch commands).
}

VoidResult Session::guard_finite_result(std::optional<std::uint64_t> doc_id, const DrawingPtr& before,
                                        const std::vector<doc::Handle>& selection_before, std::string_view op_id) {
  OpenDocument* d = doc_id ? document_by_id(*doc_id) : current();
  if (!d || !before || d->drawing == before) return {};
  const doc::Drawing& now = *d->drawing;
  std::optional<doc::Handle> bad = stores_first_non_finite(now, &before->model, now.model);
  for (const auto& l : now.layouts) {
    if (bad) break;
    const doc::EntityStore* old = nullptr;
    for (const auto& b : before->layouts)
      if (doc::iequals(b.name, l.name)) old = &b.entities;
    bad = stores_first_non_finite(now, old, l.entities);
  }
  for (const auto& [name, block] : now.blocks) {
    if (bad) break;
    const doc::EntityStore* old = nullptr;
    if (auto it = before->blocks.find(name); it != before->blocks.end()) old = &it->second->entities;
    bad = stores_first_non_finite(now, old, block->entities);
  }
  if (!bad) return {};
  d->drawing = before;
  d->selection = selection_before;
  return std::unexpected(CommandError::invalid_params_owned(
      op_id, fmt::format("the result is too large: object {} would get infinite or undefined coordinates. Nothing "
                         "was changed",
                         bad->to_hex())));
}


}  // namespace engine
