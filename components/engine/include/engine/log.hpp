#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace spdlog {
class logger;
}

namespace engine {

// The logger of a target ("vellmore_engine", "vellmore_engine::cmd::file"), created on first use.
// It writes to standard error with the control characters of every line escaped (`log_safe`).
std::shared_ptr<spdlog::logger> logger(std::string_view target);

// The text with its control characters (U+0000 to U+001F, U+007F to U+009F) written as "\t",
// "\n", "\r" or "\u{hex}".
std::string log_safe(std::string_view text);

}  // namespace engine
