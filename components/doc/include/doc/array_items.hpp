#pragma once
// The items of an associative array: whether its parameters are usable, and where each item goes.
#include <cstdint>
#include <optional>
#include <vector>

#include "doc/array_params.hpp"
#include "geom/types.hpp"

namespace doc {

// One item of an array: its placement and its grid position (column or polar item, row, level).
struct ArrayItem {
  geom::Vec3 position;
  double rotation = 0.0;  // radians
  std::uint32_t i = 0;
  std::uint32_t j = 0;
  std::uint32_t level = 0;
  friend bool operator==(const ArrayItem&, const ArrayItem&) = default;
};

// Counts non-zero with a product of at most 10,000,000, a source that is not blank, finite reals
// and at most 10,000,000 replaced items.
bool is_valid(const ArrayParams& p);

// One item per grid position, level by level, row by row, column (or polar item) by column;
// none when the parameters are not valid.
std::optional<std::vector<ArrayItem>> item_transforms(const ArrayParams& p);

}  // namespace doc
