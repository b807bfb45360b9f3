#pragma once
// LENGTHEN: measuring open curves and changing their length or included angle at one end, typed and
// as the `lengthen` operation.
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/command.hpp"
#include "engine/session.hpp"

namespace engine::lengthen {

inline constexpr const char* kSchema =
    "{handle, pick?: [x,y] (end), delta? | deltaAngle? (deg) | percent? | total? | totalAngle? (deg) | to?: [x,y]} "
    "({handle} alone measures)";

struct DeltaLength { double d; };
struct DeltaAngle { double theta; };
struct Percent { double p; };
struct Total { double t; };
struct TotalAngle { double theta; };
struct Dynamic { geom::Vec2 to; };
using Mode = std::variant<DeltaLength, DeltaAngle, Percent, Total, TotalAngle, Dynamic>;

struct Measured {
  double length = 0.0;
  std::optional<double> angle;  // arcs only, radians
};

CmdResult<doc::EntityKind> lengthen_geometry(const doc::EntityKind& kind, std::optional<geom::Vec2> pick,
                                             const Mode& mode);
std::optional<Measured> measure_curve(const doc::EntityKind& kind);
CmdResult<nlohmann::ordered_json> lengthen_op(Session& session, const nlohmann::ordered_json& args);

}  // namespace engine::lengthen

namespace engine {

class LengthenCommand : public Command {
 public:
  enum class Step : std::uint8_t { Measure, DeltaLength, DeltaAngle, Percent, Total, TotalAngle, Change, DynamicEnd };

  std::string_view name() const override { return "LENGTHEN"; }
  Prompt prompt(const Session& session) const override;
  StepResult input(Session& session, const PromptInput& in) override;
  StepResult start(Session& session) override;
  std::vector<doc::EntityKind> preview(const Session& session, double x, double y) const override;

 private:
  StepResult change(Session& session, doc::Handle h, std::optional<geom::Vec2> pick, const lengthen::Mode& mode);
  StepResult number(Session& session, const PromptInput& in);

  std::optional<lengthen::Mode> mode_;
  Step step_ = Step::Measure;
  std::optional<std::pair<doc::Handle, geom::Vec2>> target_;
  std::vector<std::pair<doc::Handle, doc::EntityKind>> undo_;
  bool dynamic_ = false;
};

}  // namespace engine
