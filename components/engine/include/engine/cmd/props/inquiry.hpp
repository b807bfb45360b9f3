#pragma once
// The dist, list and time operations and the texts they print.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/handle.hpp"
#include "engine/command.hpp"
#include "geom/types.hpp"

namespace engine {
class Session;
}

namespace engine::inquiry {

// A length by the active drawing's LUNITS and LUPREC.
std::string distance_text(const Session& session, double value);
std::string list_entity_text(const Session& session, doc::Handle handle);
std::string dist_message(const Session& session, double distance, geom::Vec3 delta);
std::string area_message(const Session& session, double area, double perimeter);

CmdResult<nlohmann::ordered_json> dist_op(Session& session, const nlohmann::ordered_json& args);
CmdResult<nlohmann::ordered_json> list_op(Session& session, const nlohmann::ordered_json& args);
CmdResult<nlohmann::ordered_json> time_op(Session& session, const nlohmann::ordered_json& args);

// One pick of the distance command's multiple-points mode.
struct PathPick {
  bool through_viewport = false;
  geom::Vec2 model_point;
  doc::Handle viewport;
};
struct PathState {
  std::optional<std::vector<geom::Vec2>> points;
  std::vector<double> bulges;
  std::vector<PathPick> picks;
};
// Prints and stores the length of the picked path (closed when asked) and ends the command.
StepResult report_path_total(Session& session, const PathState& state, bool close);

}  // namespace engine::inquiry
