#pragma once
// ACIS binary data (SAB): reading into the model and writing a model back as bytes.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "corvenna/acis/acis_model.hpp"

namespace corvenna::acis {

struct SabParseError {
  enum class Kind : std::uint8_t { UnexpectedEnd, BadHeader, UnexpectedTag, InvalidUtf8 };
  Kind kind = Kind::UnexpectedEnd;
  std::uint8_t tag = 0;       // UnexpectedTag
  std::uint64_t offset = 0;   // UnexpectedTag
  friend bool operator==(const SabParseError&, const SabParseError&) = default;
};

struct SabRead {
  AcisModel model;
  std::uint64_t consumed = 0;  // bytes read, up to the end marker's name
};

// Strict about framing (every value must carry a known tag and fit in the data), lenient about the
// end: data may stop without an end marker.
std::expected<SabRead, SabParseError> parse_sab(std::string_view data);

// Never fails: values read from SAB are written back byte for byte; values from SAT text get the
// tags their record type and position call for.
std::string write_sab(const AcisModel& model);

}  // namespace corvenna::acis
