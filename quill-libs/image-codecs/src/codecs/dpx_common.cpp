// Row unpacking, line sizes, scaling and header text shared by DPX and Cineon.
#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

#include "codecs/dpx.hpp"

namespace image_codecs::dpx {
namespace {

constexpr std::uint32_t kUndefined = 0xFFFFFFFF;

std::optional<std::string> text_field(Bytes b, std::size_t at, std::size_t width) {
  if (b.size() < at + width) return std::nullopt;
  std::string s;
  for (std::size_t i = at; i < at + width && b[i] != 0; ++i)
    if (b[i] >= 0x20 && b[i] <= 0x7E) s += static_cast<char>(b[i]);
  const auto first = s.find_first_not_of(' '), last = s.find_last_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  return s.substr(first, last - first + 1);
}

std::string time_code_text(std::uint32_t v) {
  std::string s;
  for (int i = 7; i >= 0; --i) {
    const unsigned d = (v >> (4 * i)) & 0xF;
    if (d > 9) return fmt::format("0x{:08x}", v);
    s += static_cast<char>('0' + d);
    if (i == 6 || i == 4 || i == 2) s += ':';
  }
  return s;
}

}  // namespace

std::uint64_t line_bytes(std::uint64_t n, unsigned bits, unsigned packing) {
  if (bits == 10 && (packing == 1 || packing == 2)) return 4 * ((n + 2) / 3);
  if (bits == 12 && (packing == 1 || packing == 2)) return 4 * ((n + 1) / 2);
  return 4 * ((n * bits + 31) / 32);
}

CodecStatus unpack_row(Bytes line, bool big, unsigned bits, unsigned packing, std::uint16_t* out, std::size_t n,
                       ImageFormat format) {
  const auto truncated = [&] { return std::unexpected(CodecError::malformed(format, "truncated image data")); };
  if (bits == 8) {
    if (line.size() < n) return truncated();
    for (std::size_t k = 0; k < n; ++k) out[k] = line[k];
    return {};
  }
  if (bits == 16 || (bits == 12 && (packing == 1 || packing == 2))) {
    if (line.size() / 2 < n) return truncated();
    const unsigned shift = bits == 12 && packing == 1 ? 4 : 0;
    const std::uint32_t mask = bits == 16 ? 0xFFFF : 0xFFF;
    for (std::size_t k = 0; k < n; ++k) out[k] = static_cast<std::uint16_t>(read_u16(line, 2 * k, big) >> shift & mask);
    return {};
  }
  if (bits == 10 && (packing == 1 || packing == 2)) {
    if (line.size() / 4 < (n + 2) / 3) return truncated();
    const unsigned base = packing == 1 ? 2 : 0;
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint32_t unit = read_u32(line, 4 * (k / 3), big);
      out[k] = static_cast<std::uint16_t>(unit >> (base + 10 * (2 - k % 3)) & 0x3FF);
    }
    return {};
  }
  // A bit stream of 32-bit units, most significant bit first; samples may span two units.
  std::uint64_t acc = 0;
  unsigned held = 0;
  std::size_t next = 0;
  const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
  for (std::size_t k = 0; k < n; ++k) {
    while (held < bits) {
      if (next + 4 > line.size()) return truncated();
      acc = acc << 32 | read_u32(line, next, big);
      next += 4;
      held += 32;
    }
    out[k] = static_cast<std::uint16_t>(acc >> (held - bits) & mask);
    held -= bits;
    acc &= (std::uint64_t{1} << held) - 1;
  }
  return {};
}

void scale_to_16(std::vector<std::uint16_t>& samples, std::uint32_t m) {
  for (auto& v : samples)
    v = static_cast<std::uint16_t>(std::min<std::uint64_t>(65535, (std::uint64_t{v} * 131070 + m) / (2 * std::uint64_t{m})));
}

void scale_from_16(std::vector<std::uint16_t>& samples, unsigned bits) {
  const std::uint64_t top = (1u << bits) - 1;
  for (auto& v : samples) v = static_cast<std::uint16_t>((2 * v * top + 65534) / 131070);
}

void append_packed10(ByteBuffer& out, const std::uint16_t* s, std::size_t n) {
  for (std::size_t k = 0; k < n; k += 3) {
    std::uint32_t unit = std::uint32_t{s[k] & 0x3FFu} << 22;
    if (k + 1 < n) unit |= std::uint32_t{s[k + 1] & 0x3FFu} << 12;
    if (k + 2 < n) unit |= std::uint32_t{s[k + 2] & 0x3FFu} << 2;
    append_be32(out, unit);
  }
}

CodecResult<ByteBuffer> start_file(std::uint64_t line, std::uint32_t height, Bytes magic, ImageFormat format,
                                   std::string_view name) {
  std::uint64_t data = 0;
  if (__builtin_mul_overflow(line, std::uint64_t{height}, &data))
    return std::unexpected(CodecError::encode(format, "image too large"));
  if (data >= (std::uint64_t{1} << 32) - kHeaderSize)
    return std::unexpected(CodecError::encode(format, fmt::format("image too large for a {} file (4 GiB)", name)));
  ByteBuffer out;
  try {
    out.reserve(static_cast<std::size_t>(kHeaderSize + data));
  } catch (const std::bad_alloc&) {
    return std::unexpected(CodecError::encode(format, "out of memory"));
  }
  out.resize(kHeaderSize);
  std::memcpy(out.data(), magic.data(), magic.size());
  put_be32(out, 4, kHeaderSize);
  // The total file size: Cineon keeps it at 20, DPX at 16.
  put_be32(out, format == ImageFormat::Cineon ? 20 : 16, static_cast<std::uint32_t>(kHeaderSize + data));
  return out;
}

std::vector<std::pair<std::string, std::string>> read_text_metadata(Bytes b, bool big, std::uint8_t transfer,
                                                                    std::uint8_t colorimetric) {
  std::vector<std::pair<std::string, std::string>> out;
  const auto add_text = [&](const char* key, std::size_t at, std::size_t width) {
    if (auto t = text_field(b, at, width)) out.emplace_back(key, std::move(*t));
  };
  add_text("DPX:Creator", 160, 100);
  add_text("DPX:Project", 260, 200);
  add_text("DPX:Copyright", 460, 200);
  add_text("DPX:CreationTime", 136, 24);
  if (transfer != 255) out.emplace_back("DPX:Transfer", std::to_string(transfer));
  if (colorimetric != 255) out.emplace_back("DPX:Colorimetric", std::to_string(colorimetric));
  if (b.size() < kHeaderSize) return out;
  const std::uint32_t industry = read_u32(b, 28, big);
  if (industry == 0 || industry == kUndefined) return out;
  if (const auto pos = read_u32(b, 1712, big); pos != kUndefined) out.emplace_back("DPX:FramePosition", std::to_string(pos));
  if (const auto bits = read_u32(b, 1724, big); bits != kUndefined) {
    const float rate = std::bit_cast<float>(bits);
    if (std::isfinite(rate)) {
      char buf[64];
      const auto r = std::to_chars(buf, buf + sizeof buf, rate, std::chars_format::fixed);
      out.emplace_back("DPX:FrameRate", std::string(buf, r.ptr));
    }
  }
  if (const auto tc = read_u32(b, 1920, big); tc != kUndefined) out.emplace_back("DPX:TimeCode", time_code_text(tc));
  return out;
}

std::string ascii_field(std::string_view text, std::size_t k) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && out.size() < k;) {
    const auto c = static_cast<unsigned char>(text[i++]);
    out += (c >= 0x20 && c <= 0x7E) ? static_cast<char>(c) : '?';
    // One "?" per character: the continuation bytes of a UTF-8 sequence go with their lead byte.
    if (c >= 0xC0)
      while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return out;
}

}  // namespace image_codecs::dpx
