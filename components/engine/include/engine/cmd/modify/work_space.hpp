#pragma once
// Where modify commands add and look for objects.
#include <optional>
#include <string>
#include <string_view>

#include "engine/document.hpp"

namespace engine::modify {

// The current paper layout unless a floating viewport is active there; else model space (none).
inline std::optional<std::string_view> work_space(const OpenDocument& d) {
  if (d.layout && !d.active_viewport) return std::string_view(*d.layout);
  return std::nullopt;
}

}  // namespace engine::modify
