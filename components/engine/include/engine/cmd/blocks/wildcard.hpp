#pragma once
// Wildcard name patterns: "*" any run, "?" one character, "#" one ASCII digit; letter case is ignored.
#include <string_view>

namespace engine::blocks {

// Whether the whole text fits the whole pattern (first 1024 pattern and 4096 text characters).
bool wildcard_match(std::string_view pattern, std::string_view text);

}  // namespace engine::blocks
