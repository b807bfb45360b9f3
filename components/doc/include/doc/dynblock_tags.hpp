#pragma once
// Reading the group codes of kept dynamic-block objects: subclass groups and a forward cursor
// whose step budget bounds the work whatever counts a damaged file holds.
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "doc/dynblock_data.hpp"
#include "doc/raw_dxf.hpp"
#include "doc/store.hpp"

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

// The list steps of dynamic-block records. Every count is clipped to the tags that remain.
// States one after the other: name (303), a count (94) of handles (332), a count (95) of handles (333).
std::vector<VisibilityState> read_visibility_states(TagCursor& c, std::size_t count);
// A count (count_code) read from the file, then that many handles of `code`; unreadable ones are skipped.
std::vector<Handle> counted_handles(TagCursor& c, std::int32_t count_code, std::int32_t code);
// The text of the next `count` code-302 tags (the caller clips the count).
std::vector<std::string> read_lookup_cells(TagCursor& c, std::size_t count);
// Rows of `columns` cells (1 when 0); the last row holds the rest.
std::vector<std::vector<std::string>> cut_rows(std::vector<std::string> cells, std::size_t columns);
// Columns one after the other: past a 303, node (94), lookup flag (282), unmatched (305), property (304).
std::vector<LookupColumn> read_lookup_columns(TagCursor& c, std::size_t count);
// Each handle replaced by the map's value for it; others kept.
std::vector<Handle> map_handles(const std::vector<Handle>& handles, const std::unordered_map<Handle, Handle>& map);
// Whether a block reference in the store names the block (ASCII case ignored).
bool block_named_in(const EntityStore& store, std::string_view name);

}  // namespace doc::dynblock
