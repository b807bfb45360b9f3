#pragma once
// PEDIT's Edit vertex mode: a marker walks the vertices of the polyline being edited and one vertex,
// or the stretch between two, is moved, inserted, broken, straightened, widened or given a tangent.
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/entity_kinds.hpp"
#include "engine/command.hpp"

namespace engine::pedit {

// What the vertex editor needs of the PEDIT command that runs it.
class VertexHost {
 public:
  virtual ~VertexHost() = default;
  virtual std::optional<doc::LwPolyline> polyline(const Session& session) const = 0;
  // Applies a polyline option to the object being edited, undoable by PEDIT's own Undo.
  virtual CmdResult<nlohmann::ordered_json> apply(Session& session, std::string_view option,
                                                  const nlohmann::ordered_json& args) = 0;
  // Objects a break created, removed again by the Undo that restores the polyline.
  virtual void record_break_pieces(std::vector<doc::Handle> handles) = 0;
};

class VertexEditor {
 public:
  enum class Step : std::uint8_t { Options, Move, Insert, StartWidth, EndWidth, BreakStraighten, Tangent };

  void begin() {
    step_ = Step::Options;
    current_ = 0;
  }
  Prompt prompt(const Session& session, const VertexHost& host) const;
  // Continue, or Done when eXit returns to PEDIT's options.
  StepResult input(Session& session, VertexHost& host, const PromptInput& in);
  std::vector<doc::EntityKind> preview(const Session& session, const VertexHost& host, double x, double y) const;
  // The recorded tangents of the polyline's vertices, as the fit option takes them.
  nlohmann::ordered_json fit_tangents(const doc::LwPolyline& pl) const;

 private:
  struct Mark {
    geom::Vec2 point, direction;
  };
  StepResult go(Step step) {
    step_ = step;
    return engine::Step::Continue;
  }
  std::size_t count(const Session& session, const VertexHost& host) const;
  StepResult options(Session& session, VertexHost& host, const std::string& answer);
  StepResult walk_pair(Session& session, VertexHost& host, const std::string& answer);
  StepResult tangent(Session& session, const VertexHost& host, const PromptInput& in);
  void settle(const Session& session, const VertexHost& host);

  Step step_ = Step::Options;
  std::size_t current_ = 0, second_ = 0;
  bool break_ = false;
  double start_width_ = 0;
  std::vector<Mark> marks_;
};

}  // namespace engine::pedit
