#pragma once
// The recipe of an associative array, stored with the array's block definition.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <optional>

#include "doc/handle.hpp"
#include "geom/types.hpp"

namespace doc {

struct RectArray {
  std::uint32_t cols = 1;
  std::uint32_t rows = 1;
  double col_spacing = 0.0;
  double row_spacing = 0.0;
  double axis_angle = 0.0;
  double row_elevation = 0.0;
  friend bool operator==(const RectArray&, const RectArray&) = default;
};

struct PolarArray {
  geom::Vec2 center;
  std::uint32_t items = 1;
  double fill = 360.0;  // degrees
  bool rotate = true;
  std::uint32_t rows = 1;
  double row_spacing = 0.0;
  double row_elevation = 0.0;
  friend bool operator==(const PolarArray&, const PolarArray&) = default;
};

using ArrayKind = std::variant<RectArray, PolarArray>;

struct ReplacedItem {
  std::uint32_t i = 0;
  std::uint32_t j = 0;
  std::uint32_t level = 0;
  std::string block;
  friend bool operator==(const ReplacedItem&, const ReplacedItem&) = default;
};

// While an array's source objects are placed in the drawing for editing; never written to files.
struct ArrayEditSession {
  std::vector<Handle> placed;  // the copies of the source objects, in source-block order
  Handle array;                // the array reference
  std::uint64_t seed = 0;      // the handle seed just after the copies: later handles were made during the edit
  std::uint32_t i = 0, j = 0, level = 0;  // the item the copies were placed on
  friend bool operator==(const ArrayEditSession&, const ArrayEditSession&) = default;
};

struct ArrayParams {
  std::string source;
  ArrayKind kind;
  std::uint32_t levels = 1;
  double level_spacing = 0.0;
  std::vector<ReplacedItem> replaced;
  std::optional<ArrayEditSession> edit;
  friend bool operator==(const ArrayParams&, const ArrayParams&) = default;
};

}  // namespace doc
