#pragma once
// Loading linetypes from the built-in catalogue or from linetype files, setting the current one, and
// the -LINETYPE command.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.hpp"
#include "engine/command.hpp"

namespace engine {
class Session;
}

namespace engine::linetype {

struct LoadReport {
  std::vector<std::string> added;
  std::vector<std::string> reloaded;
  std::vector<std::string> already_loaded;
  std::vector<std::string> warnings;
};

// {current?, load?, file? | text?, reload?}
CmdResult<nlohmann::ordered_json> operation(Session& session, const nlohmann::ordered_json& args);
CmdResult<nlohmann::ordered_json> load_linetype_file(Session& session, const nlohmann::ordered_json& args);
// The definitions of the text that the comma-separated wildcard pattern names, reserved names left out.
std::vector<doc::Linetype> select_linetypes(std::string_view text, std::string_view pattern, LoadReport& report);
void merge_linetype(doc::Drawing& drawing, const doc::Linetype& linetype, bool reload, LoadReport& report);
void list_loaded_linetypes(Session& session);

class LinetypeCommand : public Command {
 public:
  std::string_view name() const override { return "-LINETYPE"; }
  Prompt prompt(const Session& session) const override;
  StepResult input(Session& session, const PromptInput& in) override;
  StepResult start(Session& session) override;

 private:
  enum class Stage : std::uint8_t { Main, LoadNames, LoadFile, ConfirmReload, SetCurrent };
  StepResult load_file(Session& session, const std::string& file);
  StepResult load_builtin(Session& session);
  Stage stage_ = Stage::Main;
  std::string pattern_;
  std::vector<doc::Linetype> waiting_;
};

}  // namespace engine::linetype
