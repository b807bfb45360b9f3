#pragma once
// The parse step's own work around the argument parser: help requests, the checks made after
// parsing, run's command-line order, and values given the wrong way.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "args.hpp"

namespace cli {

bool is_help_token(const std::string& a);
// "-h" or "--help" before any "--".
bool asks_help(const std::vector<std::string>& args);
bool asks_long_help(const std::vector<std::string>& args);

// A failed check, shown as the parser shows its own errors.
ParseFailure check_failure(const std::string& message);
// Both paths name one existing file.
bool same_file(const std::string& a, const std::string& b);
// png, svg or pdf, in any letter case.
bool image_extension(const std::string& path);
// Fills run's opens and steps in the order their values stood on the command line.
void order_run(RunArgs& run, const std::vector<std::string>& args);
// A separate option value that begins with "-" (it must be joined with "=").
std::optional<ParseFailure> dash_value(const std::vector<std::string>& args);
// A bad value that came from an environment variable is named by the variable.
void name_environment(ParseFailure& f, const std::vector<std::string>& args);

}  // namespace cli
