#pragma once
// Reading values of one DXF record by group code: the first tag of a code counts, and a value
// that cannot be read takes its default instead of failing the read.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "geom/types.hpp"
#include "io/dxf_tags_read.hpp"
#include "quill_dxf/tag.hpp"

namespace io {

using quill_dxf::DxfTag;
using quill_dxf::DxfValue;
using Tags = std::span<const DxfTag>;

// The first tag with the code, or null.
using dxf_read::first_tag;
bool has_code(Tags tags, std::int32_t code);
// The real of the first tag with the code; 0 when missing or not finite.
double real_of(Tags tags, std::int32_t code);
// The integer of the first tag with the code, or none when missing.
std::optional<std::int64_t> int_of(Tags tags, std::int32_t code);
// The text of the first tag with the code, or none when missing.
std::optional<std::string> text_of(Tags tags, std::int32_t code);
// The text of the first tag with the code; empty when missing.
std::string text_or_empty(Tags tags, std::int32_t code);

// A value as a real: a finite real as it is, integers converted (a one-byte integer taken as
// signed), a text trimmed and parsed; 0 for anything unreadable or not finite.
double value_real(const DxfValue& v);

// Codes c, c + 10, c + 20 of the first tags with those codes, each 0 when missing.
geom::Vec3 point_at(Tags tags, std::int32_t code);

// One real per code, each read as value_real reads it; 0 when the code is missing.
std::vector<double> reals_by_codes(Tags tags, std::span<const std::int32_t> codes);

// A tag's text trimmed and read as a decimal integer with an optional sign; none otherwise.
std::optional<std::int64_t> text_int(const DxfValue& v);

// An angle reduced into [0, 2pi); 0 when the result is not finite.
double normalize_angle(double radians);

}  // namespace io
