#pragma once
// ALIGN: objects moved, turned and optionally scaled by source and destination point pairs.
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/cmd/machines.hpp"
#include "engine/command.hpp"
#include "engine/session.hpp"

namespace engine::align {

inline constexpr const char* kSchema = "{handles?, s1, d1, s2?, d2?, scale?: bool}";

// The map taking s1 to d1 and, with a usable second pair, the direction s1→s2 to d1→d2 (and, with
// `scale`, s2 onto d2).
geom::Affine2 align_transform(geom::Vec2 s1, geom::Vec2 d1, std::optional<std::pair<geom::Vec2, geom::Vec2>> second,
                              bool scale);
CmdResult<nlohmann::ordered_json> align_op(Session& session, const nlohmann::ordered_json& args);

}  // namespace engine::align

namespace engine {

class AlignCommand : public Command {
 public:
  std::string_view name() const override { return "ALIGN"; }
  Prompt prompt(const Session& session) const override;
  StepResult input(Session& session, const PromptInput& in) override;
  StepResult start(Session& session) override;
  std::vector<doc::EntityKind> preview(const Session& session, double x, double y) const override;

 private:
  StepResult apply(Session& session, bool scale);

  std::optional<cmd::SelectionMachine> machine_;
  std::vector<doc::Handle> handles_;
  bool selected_ = false;
  std::vector<geom::Vec2> points_;
  bool asking_scale_ = false;
};

}  // namespace engine
