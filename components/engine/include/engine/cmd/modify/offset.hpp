#pragma once
// OFFSET: parallel copies of curves at a distance or through a point, as an interactive command and
// as the `offset` operation.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/command.hpp"
#include "engine/session.hpp"

namespace engine::offset {

inline constexpr const char* kSchema = "{handle, distance, side: [x,y], erase?: bool, layer?: \"source\"|\"current\"}";

// The geometry offset by the distance towards the side point; none when the kind has no offset or
// the result would be empty.
std::optional<doc::EntityKind> offset_entity(const doc::EntityKind& kind, double distance, geom::Vec2 side);
// Adds the offset object beside its source (copying its properties) and erases the source when asked.
CmdResult<doc::Handle> add_offset_result(Session& session, const doc::Entity& source, doc::EntityKind kind,
                                         bool on_current_layer, bool erase_source);
// (erase source, on current layer) from OFFSETERASE and OFFSETLAYER.
std::pair<bool, bool> offset_settings(const Session& session);
CmdResult<nlohmann::ordered_json> offset_op(Session& session, const nlohmann::ordered_json& args);

}  // namespace engine::offset

namespace engine {

class OffsetCommand : public Command {
 public:
  enum class Question : std::uint8_t { Main, Erase, Layer };

  std::string_view name() const override { return "OFFSET"; }
  Prompt prompt(const Session& session) const override;
  StepResult input(Session& session, const PromptInput& in) override;
  StepResult start(Session& session) override;
  std::vector<doc::EntityKind> preview(const Session& session, double x, double y) const override;

 private:
  StepResult answer_question(Session& session, const PromptInput& in);
  StepResult ask_distance(Session& session, const PromptInput& in);
  StepResult with_distance(Session& session, const PromptInput& in);
  StepResult side_point(Session& session, geom::Vec2 p);
  StepResult set_distance(Session& session, double d);
  StepResult undo_one(Session& session);

  std::optional<double> distance_;
  std::optional<geom::Vec2> first_point_;
  std::optional<doc::Handle> source_;
  std::vector<std::pair<DrawingPtr, doc::Handle>> undo_;
  bool through_ = false;
  bool multiple_ = false;
  Question question_ = Question::Main;
};

}  // namespace engine
