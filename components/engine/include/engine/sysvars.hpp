#pragma once
// System variables read and written by name: profile settings of the session, process-wide values,
// the current drawing's header variables and its dimension style, and values computed on each read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/command_error.hpp"
#include "geom/types.hpp"

namespace engine {
class Session;
struct OpenDocument;
}

namespace engine::sysvars {

// The variable's current value, or none when no variable has that name (trimmed, any case) or it
// belongs to a drawing and none is open.
std::optional<nlohmann::ordered_json> getvar(const Session& session, std::string_view name);
// Sets a variable from a JSON value; on failure nothing changed.
CmdResult<void> setvar(Session& session, std::string_view name, const nlohmann::ordered_json& value);
bool is_read_only(std::string_view name);
// Every variable with its own rule, every table row and every header variable, with their values,
// ordered by name.
nlohmann::ordered_json list_all(const Session& session);

// --- value coercions: none for an invalid value ---
std::optional<std::int64_t> value_int(const nlohmann::ordered_json& v);
std::optional<std::uint8_t> value_small_int(const nlohmann::ordered_json& v, std::uint8_t max);
std::optional<bool> value_flag(const nlohmann::ordered_json& v);
std::optional<double> value_real(const nlohmann::ordered_json& v);
std::optional<geom::Vec2> value_point(const nlohmann::ordered_json& v);
std::optional<std::uint64_t> value_osmode(const nlohmann::ordered_json& v);
std::optional<std::int64_t> value_whole(const nlohmann::ordered_json& v);
std::optional<std::string> value_angle_list_text(const nlohmann::ordered_json& v);

// ";"-separated angles in degrees (at most 10) as radians.
std::optional<std::vector<double>> parse_angle_list(std::string_view text);
std::string format_angle_list(const std::vector<double>& radians);
// A snap or grid spacing: finite; GRIDUNIT at least 0, others above 0.
std::optional<geom::Vec2> check_unit_pair(std::string_view name, geom::Vec2 p);
// [x, y, z], a non-finite coordinate as null.
nlohmann::ordered_json point_json(double x, double y, double z);
std::string dwg_prefix(std::string_view path);
std::string current_layout_text(const OpenDocument& document);
std::int64_t undo_control_bits(const OpenDocument& document);
// "invalid value for NAME"
CommandError invalid_value(std::string_view name);

// --- the declarative table (names already trimmed and upper-cased) ---
std::optional<nlohmann::ordered_json> table_get(const Session& session, std::string_view name);
// None: the table does not know the name.
std::optional<CmdResult<void>> table_set(Session& session, std::string_view name, const nlohmann::ordered_json& v);
std::optional<std::int64_t> table_int(const nlohmann::ordered_json& v);
// The table's row names and session flags, in table order.
std::vector<std::string_view> table_names();

// --- the header path (names already trimmed and upper-cased) ---
// A header variable of the current drawing, else a DIMxxx value of its dimension style.
std::optional<nlohmann::ordered_json> drawing_get(const Session& session, std::string_view name);
// Stores a header variable keeping the kind it has; DIMxxx values become header overrides.
CmdResult<void> drawing_set_value(Session& session, std::string_view name, const nlohmann::ordered_json& value);

// --- process-wide values ---
struct ProcessValues {
  std::uint32_t savetime = 10;  // minutes
  bool isavebak = true;
};
ProcessValues process_values();
void set_process_values(const ProcessValues& values);

}  // namespace engine::sysvars
