#pragma once
// The typed option values of the console program and their messages.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "args.hpp"

namespace cli {

std::expected<WindowRect, std::string> parse_window(std::string_view text);
std::expected<std::string, std::string> parse_host_port(std::string_view text);
std::expected<CmdCall, std::string> parse_cmd(std::string_view text);
std::expected<double, std::string> parse_tolerance(std::string_view text);
PerfTarget parse_perf_target(std::string_view text);

// A decimal real in the usual syntax (sign, digits, fraction, exponent, inf, nan), the whole text.
std::optional<double> read_real(std::string_view text);

// "<prefix>(<kinds>)<suffix>".
std::string formats_help(std::string_view prefix, const std::vector<std::string_view>& kinds, std::string_view suffix = {});
const std::vector<std::string_view>& readable_kinds();
const std::vector<std::string_view>& writable_kinds();

// Texts of the checks made after parsing.
std::string image_only_text(std::string_view option, std::string_view output);
std::string in_place_text(std::string_view output);
std::string automation_roots_text();

}  // namespace cli
