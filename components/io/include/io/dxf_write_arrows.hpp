#pragma once
// The arrowhead blocks that the DXF writer emits for dimensions and leaders.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/entity.hpp"

namespace io::dxf_write {

struct ArrowBlock {
  std::string name;
  std::uint8_t kind = 0;  // 0 "_ClosedFilled" ... 19 "_None"
};

// The writer's arrowhead block name and kind for an arrow block name; none when it names no
// arrowhead.
std::optional<ArrowBlock> arrow_block_name(std::string_view name);

// The entities of the writer's arrowhead block of a kind, in their fixed order. Fails while the
// arrowhead geometry of the dimension graphics is not available.
std::expected<std::vector<doc::Entity>, std::string> arrow_block_entities(std::uint8_t kind);

}  // namespace io::dxf_write
