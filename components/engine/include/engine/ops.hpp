#pragma once
// Reading the arguments of JSON operations and writing their results.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/handle.hpp"
#include "engine/command_error.hpp"
#include "geom/types.hpp"

namespace engine {
class Session;
}

namespace engine::ops {

// A point given as command-line text ("3,4", "10<90", "5'6,0"), [x, y] or {x, y}; finite values only.
std::optional<geom::Vec2> json_point(const nlohmann::ordered_json& v);
std::optional<geom::Vec2> arg_point(const nlohmann::ordered_json& args, std::string_view key);
CmdResult<geom::Vec2> required_point(std::string_view op, const nlohmann::ordered_json& args, std::string_view key);
// A finite number, else the default.
double arg_number(const nlohmann::ordered_json& args, std::string_view key, double def);
CmdResult<double> required_number(std::string_view op, const nlohmann::ordered_json& args, std::string_view key);
// None for a missing or null key; a number above 0 (or 0 when allowed); else an error.
CmdResult<std::optional<double>> arg_positive(std::string_view op, const nlohmann::ordered_json& args,
                                              std::string_view key, bool zero_allowed);
bool arg_bool(const nlohmann::ordered_json& args, std::string_view key, bool def);
std::optional<std::string> arg_str(const nlohmann::ordered_json& args, std::string_view key);
// Definition text given inline under `text_key` (preferred) or read from the file under `path_key`:
// the text and where it came from; none when neither is given.
struct SourcedText {
  std::string text;
  std::string source;
};
CmdResult<std::optional<SourcedText>> text_or_file(std::string_view op, const nlohmann::ordered_json& args,
                                                   std::string_view path_key, std::string_view text_key);
inline constexpr std::size_t kMaxDefinitionBytes = 8u * 1024u * 1024u;
// The points of an array member; none when the member is missing, not an array, or holds a non-point.
std::optional<std::vector<geom::Vec2>> arg_points(const nlohmann::ordered_json& args, std::string_view key);
// Drops every point within 1e-12 of the last point kept.
std::vector<geom::Vec2> dedup_points(const std::vector<geom::Vec2>& points);
// A JSON integer that is not negative (written without fraction or exponent), else none.
std::optional<std::uint64_t> whole_value(const nlohmann::ordered_json& v);
// A handle given as hexadecimal text or a non-negative integer.
std::optional<doc::Handle> handle_value(const nlohmann::ordered_json& v);
// The handles named by `handles` (hexadecimal texts or non-negative integers), else by `handle`, else
// the current selection.
CmdResult<std::vector<doc::Handle>> target_handles(const Session& session, std::string_view op,
                                                   const nlohmann::ordered_json& args);
// {"handle": "FF"}
nlohmann::ordered_json handle_result(doc::Handle h);

}  // namespace engine::ops
