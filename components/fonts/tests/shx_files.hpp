#pragma once
// SHX files built byte by byte for the tests: shape fonts, big fonts and Unicode fonts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fonts_test::shx_files {

using Bytes = std::vector<std::uint8_t>;

struct Def {
  std::uint16_t code;
  std::string name;
  Bytes program;
};

inline void put16(Bytes& b, std::size_t v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put32(Bytes& b, std::size_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
inline Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }
inline Bytes definition(const Def& d) {
  Bytes out = text(d.name);
  out.push_back(0);
  out.insert(out.end(), d.program.begin(), d.program.end());
  return out;
}

inline Bytes shape_font(const std::vector<Def>& defs, std::size_t last_length_extra = 0) {
  Bytes b = text("AutoCAD-86 shapes 1.0\r\n\x1A");
  put16(b, 0);
  put16(b, 0);
  put16(b, defs.size());
  for (std::size_t i = 0; i < defs.size(); ++i)
    put16(b, defs[i].code), put16(b, definition(defs[i]).size() + (i + 1 == defs.size() ? last_length_extra : 0));
  for (const auto& d : defs) {
    const Bytes def = definition(d);
    b.insert(b.end(), def.begin(), def.end());
  }
  return b;
}

inline Bytes big_font(const std::vector<Def>& defs, std::size_t ranges, std::size_t count27, std::size_t count25) {
  Bytes b = text("AutoCAD-86 bigfont 1.0\r\n\x1A");
  put16(b, count25);
  put16(b, count27);
  put16(b, ranges);
  for (std::size_t i = 0; i < ranges; ++i) put16(b, 0x90 + i), put16(b, 0x81 + i);
  std::size_t offset = b.size() + 8 * defs.size();
  Bytes body;
  for (const auto& d : defs) {
    const Bytes def = definition(d);
    put16(b, d.code), put16(b, def.size()), put32(b, offset + body.size());
    body.insert(body.end(), def.begin(), def.end());
  }
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

inline Bytes uni_font(const Def& info, const std::vector<Def>& defs) {
  Bytes b = text("AutoCAD-86 unifont 1.0\r\n\x1A");
  put32(b, defs.size() + 1);
  const Bytes i = definition(info);
  put16(b, i.size());
  b.insert(b.end(), i.begin(), i.end());
  for (const auto& d : defs) {
    const Bytes def = definition(d);
    put16(b, d.code), put16(b, def.size());
    b.insert(b.end(), def.begin(), def.end());
  }
  return b;
}

}  // namespace fonts_test::shx_files
