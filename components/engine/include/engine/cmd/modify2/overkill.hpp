#pragma once
// Duplicate clean-up: repeated objects, overlapping collinear lines, arcs of one circle and superfluous
// polyline vertices are removed or merged in the space being edited.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/handle.hpp"
#include "engine/command.hpp"

namespace engine::overkill {

// The properties a comparison may leave out, in flag order.
enum class Ignore : std::uint8_t { Color, Layer, Linetype, Ltscale, Lineweight, Thickness, Transparency, PlotStyle };
inline constexpr std::array<const char*, 8> kIgnoreNames = {"color",     "layer",     "linetype",     "ltscale",
                                                            "lineweight", "thickness", "transparency", "plotstyle"};

struct Options {
  std::array<bool, 8> ignore{};
  double tolerance = 1e-6;
  bool plines = true;
  bool partial_overlap = true;
  bool end_to_end = false;
  bool associativity = true;
};

struct Counts {
  std::uint64_t duplicates = 0;
  std::uint64_t overlapping = 0;
  std::uint64_t segments = 0;
};

// Runs over the given handles of the space being edited, or every object of it.
CmdResult<Counts> run(Session& session, const std::optional<std::vector<doc::Handle>>& handles, const Options& options);
// "N duplicate(s) deleted" and the overlapping line, one text with a line feed.
std::string summary(const Counts& counts);

}  // namespace engine::overkill

namespace engine::cmd {

CmdResult<nlohmann::ordered_json> overkill_op(Session& session, const nlohmann::ordered_json& args);
std::unique_ptr<Command> make_overkill_command();

}  // namespace engine::cmd
