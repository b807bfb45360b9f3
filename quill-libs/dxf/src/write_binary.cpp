#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>

#include "quill_dxf/read.hpp"
#include "quill_dxf/write.hpp"
#include "stretch_write.hpp"

namespace quill_dxf {

namespace {

template <class T>
void put_le(std::string& out, T v) {
  auto u = static_cast<std::uint64_t>(v);
  char bytes[sizeof(T)];
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
  out.append(bytes, sizeof(T));
}

// Values that only fit the unsigned width keep their bits; others are saturated to the signed width.
std::uint64_t fit_width(std::int64_t v, std::int64_t unsigned_max, std::int64_t signed_min, std::int64_t signed_max) {
  if (v >= 0 && v <= unsigned_max) return static_cast<std::uint64_t>(v);
  return static_cast<std::uint64_t>(v < 0 ? std::max(v, signed_min) : signed_max);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string hex_to_bytes(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() / 2 + 1);
  int high = -1;
  for (char c : text) {
    int d = hex_digit(c);
    if (d < 0) continue;
    if (high < 0) {
      high = d;
    } else {
      bytes += static_cast<char>((high << 4) | d);
      high = -1;
    }
  }
  if (high >= 0) bytes += static_cast<char>(high << 4);  // an odd digit count gets a "0" appended
  return bytes;
}

// Text and binary values as they are stored; other kinds through their text form.
std::string_view text_of(const DxfValue& v, std::string& scratch) {
  if (v.is_text() || v.is_binary()) return v.str();
  scratch = v.to_text();
  return scratch;
}

constexpr std::size_t kBinaryChunk = 127;

void put_binary(std::string& out, std::int16_t code, std::string_view text) {
  std::string data = hex_to_bytes(text);
  std::size_t at = 0;
  do {
    if (at > 0) put_le(out, code);
    std::size_t n = std::min(kBinaryChunk, data.size() - at);
    out += static_cast<char>(n);
    out.append(data, at, n);
    at += n;
  } while (at < data.size());
}

// The binary form of a stretch of tags, appended to `out`.
void append_binary(std::span<const DxfTag> tags, const TextMode& mode, std::string& out) {
  std::string scratch;
  for (const DxfTag& t : tags) {
    if (t.code < INT16_MIN || t.code > INT16_MAX) continue;
    const auto code = static_cast<std::int16_t>(t.code);
    put_le(out, code);
    switch (value_kind(t.code)) {
      case ValueKind::Real: put_le(out, std::bit_cast<std::uint64_t>(t.value.as_f64())); break;
      case ValueKind::Int16:
        put_le(out, static_cast<std::uint16_t>(fit_width(t.value.as_int(), 65535, INT16_MIN, INT16_MAX)));
        break;
      case ValueKind::Int32:
        put_le(out, static_cast<std::uint32_t>(fit_width(t.value.as_int(), 4294967295LL, INT32_MIN, INT32_MAX)));
        break;
      case ValueKind::Int64: put_le(out, t.value.as_int()); break;
      case ValueKind::Flag: out += static_cast<char>(t.value.as_int() != 0 ? 1 : 0); break;
      case ValueKind::Binary:
        put_binary(out, code, text_of(t.value, scratch)); break;
      case ValueKind::Text: {
        std::string_view plain = text_of(t.value, scratch);
        if (escapes::stored_as_is(plain)) {
          out += plain;
          out += '\0';
          break;
        }
        std::string text = escapes::encode_text(plain, mode);
        std::erase(text, '\0');
        out += text;
        out += '\0';
        break;
      }
    }
  }
}

}  // namespace

std::string write_binary(const DxfTags& tags, const TextMode& mode) {
  return detail::write_in_stretches(tags, kBinarySentinel, 12, [&](std::span<const DxfTag> run, std::string& out) {
    append_binary(run, mode, out);
  });
}

}  // namespace quill_dxf
