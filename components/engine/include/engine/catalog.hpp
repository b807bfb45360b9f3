#pragma once
// The command catalogue: every command and JSON operation of the engine, found by id, alias or shortcut.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/command.hpp"
#include "engine/command_error.hpp"

namespace engine {

class Session;

using JsonOp = std::function<CmdResult<nlohmann::ordered_json>(Session&, const nlohmann::ordered_json&)>;
using AvailabilityCheck = std::function<std::optional<std::string>(const Session&)>;
using CommandMaker = std::function<CmdResult<std::unique_ptr<Command>>(const Session&)>;

struct CatalogEntry {
  std::optional<std::string> shortcut;
  std::string id;
  std::string title;
  std::vector<std::string> menu_path;
  std::vector<std::string> aliases;
  std::string params_doc;
  CommandMaker make_command;  // empty: no interactive form
  AvailabilityCheck available;
  JsonOp run;
  bool mutates = true;
  bool transparent = false;
  bool built = false;  // some command family serves the operation
};

// What a command family contributes to a row that the catalogue lists: its operation, its
// interactive command and its argument text. Rows nobody serves answer that they are not built yet.
struct RowBinding {
  std::string id;
  JsonOp run;
  CommandMaker make_command;
  std::string params_doc;
  AvailabilityCheck available;  // empty: keep the catalogue's check
};

namespace catalog {

// Built once, on first use, and read-only afterwards.
const std::vector<CatalogEntry>& entries();
// The row whose id equals the name with ASCII A-Z lowered.
const CatalogEntry* find(std::string_view name);
// The row bound to a keyboard shortcut ("F8", "Cmd+Z"), compared ignoring ASCII case.
const CatalogEntry* find_shortcut(std::string_view key);
// The command a typed name runs: id, user alias, built-in alias, else the lowered name.
std::string resolve_alias(std::string_view typed);
// The answer of a row that no command family serves yet.
CommandError not_built_error(std::string_view id);
// The common check: "no drawing open" without a current drawing.
std::optional<std::string> needs_drawing(const Session& session);
std::optional<std::string> blockeditor_available(const Session& session);
std::optional<std::string> refedit_available(const Session& session);
std::optional<std::string> erase_selection_available(const Session& session);

}  // namespace catalog
}  // namespace engine
