#pragma once
// Renaming named objects: blocks, layers, linetypes, text, dimension, table and multileader styles,
// named UCSs, views and viewport configurations, by operation and by the -RENAME command.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.hpp"
#include "engine/command.hpp"

namespace engine {
class Session;
}

namespace engine::rename {

// The drawing's spelling of the name in the table, or none; tables it does not know answer the name.
std::optional<std::string> find_named(const doc::Drawing& drawing, std::string_view table, std::string_view name);
bool named_exists(const doc::Drawing& drawing, std::string_view table, std::string_view name);

CmdResult<void> rename_block(Session& session, std::string_view from, std::string_view to);
CmdResult<void> rename_table_entry(Session& session, std::string_view table, std::string_view from, std::string_view to);
CmdResult<void> rename_linetype(Session& session, std::string_view from, std::string_view to);
// Changes every entity of model space, the layouts and the block definitions that `selects` accepts.
CmdResult<void> rename_references(doc::Drawing& drawing, const std::function<bool(const doc::EntityKind&)>& selects,
                                  const std::function<void(doc::EntityKind&)>& change);

// {table, from, to}
CmdResult<nlohmann::ordered_json> operation(Session& session, const nlohmann::ordered_json& args);

class RenameCommand : public Command {
 public:
  std::string_view name() const override { return "-RENAME"; }
  Prompt prompt(const Session& session) const override;
  StepResult input(Session& session, const PromptInput& in) override;

 private:
  enum class Stage : std::uint8_t { AskKind, AskOldName, AskNewName };
  Stage stage_ = Stage::AskKind;
  std::size_t kind_ = 0;
  std::string old_;
};

}  // namespace engine::rename
