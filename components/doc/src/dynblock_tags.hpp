#pragma once
// Reading the group codes of kept dynamic-block objects: subclass groups and a forward cursor
// whose step budget bounds the work whatever counts a damaged file holds.
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "doc/raw_dxf.hpp"

namespace doc::dynblock {

// Trimmed optional sign and decimal digits within 32 bits.
std::optional<std::int32_t> parse_i32(std::string_view text);
// Trimmed decimal real; none when it does not parse or is not finite.
std::optional<double> parse_finite(std::string_view text);
std::optional<Handle> parse_handle(std::string_view text);

struct SubclassGroup {
  std::string_view name;
  std::span<const RawTag> tags;
};

// Split at every code-100 marker; the first group (empty name) holds the tags before the first one.
std::vector<SubclassGroup> split_groups(std::span<const RawTag> tags);
// The first group of that name (ASCII case ignored); empty when there is none.
std::span<const RawTag> group(const std::vector<SubclassGroup>& groups, std::string_view name);
bool has_group(const std::vector<SubclassGroup>& groups, std::string_view name);

class TagCursor {
 public:
  explicit TagCursor(std::span<const RawTag> tags);

  const RawTag* find(std::int32_t code);
  std::int32_t read_int(std::int32_t code);
  double read_real(std::int32_t code);
  std::optional<double> read_real_opt(std::int32_t code);
  std::optional<Handle> read_handle(std::int32_t code);
  std::string_view read_text(std::int32_t code);
  Vec3 read_point(std::int32_t x, std::int32_t y, std::int32_t z);
  // A count read from the file, cut to the tags that remain (0 once the budget is spent).
  std::size_t counted(std::int32_t code);
  // Tags after the position; 0 once the budget is spent.
  std::size_t remaining() const;
  std::size_t size() const { return tags_.size(); }

 private:
  std::span<const RawTag> tags_;
  std::size_t pos_ = 0;
  std::uint64_t steps_ = 0;
  std::uint64_t budget_ = 0;
};

// Whole-group reads.
std::int32_t first_int(std::span<const RawTag> tags, std::int32_t code);
std::string_view first_text(std::span<const RawTag> tags, std::int32_t code);

}  // namespace doc::dynblock
