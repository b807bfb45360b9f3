#pragma once
#include <memory>
#include <string_view>

namespace spdlog {
class logger;
}

namespace engine {

// The logger of a target ("vellmore_engine", "vellmore_engine::cmd::file"), created on first use.
std::shared_ptr<spdlog::logger> logger(std::string_view target);

}  // namespace engine
