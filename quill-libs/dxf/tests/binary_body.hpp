#pragma once
// Builds binary DXF bodies byte by byte for the tests.
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "quill_dxf/read.hpp"

namespace quill_dxf::test {

struct Body {
  std::string b;

  template <class T>
  Body& le(T v) {
    auto u = static_cast<std::uint64_t>(v);
    for (std::size_t i = 0; i < sizeof(T); ++i) b += static_cast<char>((u >> (8 * i)) & 0xFF);
    return *this;
  }
  Body& code2(std::int16_t c) { return le(c); }
  // One-byte layout: codes from 255 on are escaped.
  Body& code1(std::int32_t c) {
    if (c >= 0 && c < 255) return le(static_cast<std::uint8_t>(c));
    return le(std::uint8_t{255}).le(static_cast<std::int16_t>(c));
  }
  Body& real(double d) { return le(std::bit_cast<std::uint64_t>(d)); }
  Body& z(std::string_view s) {
    b += s;
    b += '\0';
    return *this;
  }
  Body& raw(std::string_view s) {
    b += s;
    return *this;
  }
  // A whole file: the sentinel and this body.
  std::string file() const { return std::string(kBinarySentinel) + b; }
};

}  // namespace quill_dxf::test
