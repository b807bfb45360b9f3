#pragma once
// The TABLEX payload of a table: row styles, cell styles and formulas, breaks and the data link, as
// one JSON object in the table's own extended data.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/entity_kinds.hpp"

namespace io::payload {

inline constexpr std::size_t kMaxTableExtrasText = 8u << 20;

struct TableCellExtra {
  std::uint64_t row = 0, col = 0;
  std::string style;
  std::optional<std::string> formula;
};

struct TableExtras {
  std::vector<std::string> rows;
  std::vector<TableCellExtra> cells;
  std::optional<doc::TableBreak> breaks;
  std::optional<doc::DataLink> link;
};

// "TABLEX" and the JSON text in pieces of at most 250 bytes; empty when the table has nothing to carry.
std::vector<std::string> table_extras(const doc::Table& t);

// The payload of a JSON text; none for anything but one object of version 1 with well-formed members
// (no key twice, no unknown direction, no negative or fractional counts).
std::optional<TableExtras> read_table_extras(std::string_view text);

// Lays the payload over the table within the reading limits: names of 255 characters, formulas of
// 1024, 1000 break heights and offsets, a data-link path of 4096 bytes that is not blank.
void apply(const TableExtras& x, doc::Table& t);

}  // namespace io::payload
