#pragma once
// The item references of an associative array: which block each item shows, making them, and
// checking a block's contents against the array's parameters.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "doc/array_items.hpp"
#include "doc/drawing.hpp"

namespace doc {

using ItemKey = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;  // (i, j, level)

// The replaced items inside the grid by (i, j, level); a later entry for the same item wins.
std::map<ItemKey, std::string> replaced_blocks(const ArrayParams& p);

// One block reference per item, in item order, each with a fresh handle of the drawing (whose seed
// moves past them); none when the parameters are not valid.
std::optional<std::vector<Entity>> item_entities(const ArrayParams& p, Drawing& drawing);

// Whether the block holds exactly one reference per item; on success `source` and the blocks of
// `replaced` are read back from the references. On failure `p` may be partly updated: work on a copy.
bool match_block_contents(ArrayParams& p, const EntityStore& block_entities);

}  // namespace doc
