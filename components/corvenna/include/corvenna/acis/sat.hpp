#pragma once
// Reading ACIS text (SAT) into the model, and the character coding DXF files put on it.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "corvenna/acis/acis_model.hpp"

namespace corvenna::acis {

struct AcisParseError {
  enum class Kind : std::uint8_t { Empty, Header, ToleranceLine };
  Kind kind = Kind::Empty;
  std::string message;
  friend bool operator==(const AcisParseError&, const AcisParseError&) = default;
};

// Lenient: short or missing header lines fall back to defaults, unknown tokens become words,
// everything after an end marker is ignored.
std::expected<AcisModel, AcisParseError> parse_sat(std::string_view text);

// The SAT text of ACIS data kept in a DXF file's groups 1 and 3 (each character but the space
// coded as 159 minus its code), lines joined with "\n".
std::string decode_dxf_sat(const std::vector<std::string>& lines);

namespace parser {
std::optional<AcisRecord> parse_record(std::string_view text, std::uint32_t version_major);
}  // namespace parser

}  // namespace corvenna::acis
