#pragma once
// The arrowhead blocks that the DXF writer emits for dimensions and leaders.
#include <cstdint>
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

// Whether the name is one of the 20 arrowhead block names ("_ClosedFilled" ... "_None"), any case.
bool is_arrow_block_name(std::string_view name);

// The writer's arrowhead block name and kind for an arrow block name; none when it names no
// arrowhead.
std::optional<ArrowBlock> arrow_block_name(std::string_view name);

// The writer's spelling of an arrowhead block name by kind ("_ClosedFilled"...).
std::string_view arrow_kind_name(std::uint8_t kind);

// The entities of the writer's arrowhead block of a kind, in their fixed order: a line per outline
// segment, then a solid per filled triangle; layer "0", colour ByBlock, no handles.
std::vector<doc::Entity> arrow_block_entities(std::uint8_t kind);

}  // namespace io::dxf_write
