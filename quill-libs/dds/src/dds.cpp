#include "dds/dds.hpp"

#include <fmt/format.h>
#include <tbb/parallel_for.h>

#include <bit>
#include <cstring>
#include <new>

#include "dds/bc.hpp"

namespace dds {
namespace {

using Bytes = std::span<const std::uint8_t>;

std::unexpected<DdsError> malformed(std::string m) { return std::unexpected(DdsError{DdsError::Kind::Malformed, std::move(m)}); }
std::unexpected<DdsError> unsupported(std::string m) { return std::unexpected(DdsError{DdsError::Kind::Unsupported, std::move(m)}); }

std::uint32_t le32(Bytes b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 | std::uint32_t{b[at + 3]} << 24;
}

std::string fourcc_text(Bytes b) {
  bool printable = true;
  for (int i = 0; i < 4; ++i) printable = printable && b[84 + i] >= 0x20 && b[84 + i] <= 0x7E;
  return printable ? std::string(reinterpret_cast<const char*>(b.data() + 84), 4) : std::to_string(le32(b, 84));
}

std::expected<DdsFormat, DdsError> masked(unsigned bits, const std::uint32_t (&masks)[4], bool luminance) {
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return malformed(fmt::format("{} bits per pixel is not 8, 16, 24 or 32", bits));
  format::Masked m;
  m.bytes_per_pixel = bits / 8;
  m.luminance = luminance;
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t mask = masks[i];
    if (mask == 0) continue;
    const unsigned shift = static_cast<unsigned>(std::countr_zero(mask));
    const std::uint32_t max = mask >> shift;
    if ((max & (max + 1)) != 0 || (bits < 32 && (mask >> bits) != 0))
      return malformed(fmt::format("channel mask {:#x} is not a contiguous field of a {}-bit pixel", mask, bits));
    m.fields[i] = ChannelField{true, shift, max};
  }
  const bool colour = luminance ? m.fields[0].present : (m.fields[0].present || m.fields[1].present || m.fields[2].present);
  if (!colour) return malformed("the pixel format has no colour channel masks");
  return m;
}

std::expected<DdsFormat, DdsError> dx10_format(Bytes b) {
  if (b.size() < 144) return malformed("truncated header");
  const std::uint32_t dxgi = le32(b, 128), dimension = le32(b, 132), misc = le32(b, 136), array = le32(b, 140);
  if (misc & 0x4) return unsupported("cubemaps are not supported");
  if (dimension != 3) return unsupported(fmt::format("only 2D textures are supported (resource dimension {})", dimension));
  if (array > 1) return unsupported(fmt::format("texture arrays are not supported ({} textures)", array));
  if (b.size() < 148) return malformed("truncated header");
  const bool has_alpha = dxgi == 9 || dxgi == 11 || (dxgi >= 27 && dxgi <= 29) || (dxgi >= 73 && dxgi <= 78) || dxgi == 87 ||
                         dxgi == 90 || dxgi == 91;
  if ((le32(b, 144) & 7) == 2 && has_alpha)
    return unsupported(fmt::format("premultiplied-alpha DX10 textures are not supported (DXGI format {})", dxgi));
  switch (dxgi) {
    case 9: case 11: return format::Unorm16{4};
    case 33: case 35: return format::Unorm16{2};
    case 53: case 56: return format::Unorm16{1};
    case 27: case 28: case 29: return masked(32, {0xff, 0xff00, 0xff0000, 0xff000000}, false);
    case 87: case 90: case 91: return masked(32, {0xff0000, 0xff00, 0xff, 0xff000000}, false);
    case 88: case 92: case 93: return masked(32, {0xff0000, 0xff00, 0xff, 0}, false);
    case 70: case 71: case 72: return format::Bc{1};
    case 73: case 74: case 75: return format::Bc{2};
    case 76: case 77: case 78: return format::Bc{3};
    case 79: case 80: return format::Bc{4};
    case 82: case 83: return format::Bc{5};
    case 81: case 84:
      return unsupported(fmt::format("signed (SNORM) BC4 and BC5 textures are not supported (DXGI format {})", dxgi));
    default:
      return unsupported(fmt::format(
          "DXGI format {} is not supported (BC1 to BC5, 8-bit RGBA or BGRA and 16-bit R, RG or RGBA are)", dxgi));
  }
}

std::expected<DdsFormat, DdsError> legacy_format(Bytes b) {
  const std::uint32_t flags = le32(b, 80);
  const std::uint32_t alpha = (flags & 0x1) ? le32(b, 104) : 0;
  if (flags & 0x4) {
    const std::string cc(reinterpret_cast<const char*>(b.data() + 84), 4);
    if (le32(b, 84) == 36) return format::Unorm16{4};
    if (cc == "DXT1") return format::Bc{1};
    if (cc == "DXT3") return format::Bc{2};
    if (cc == "DXT5") return format::Bc{3};
    if (cc == "DXT2" || cc == "DXT4") return unsupported("premultiplied-alpha DXT2/DXT4 textures are not supported");
    if (cc == "ATI1" || cc == "BC4U") return format::Bc{4};
    if (cc == "ATI2" || cc == "BC5U") return format::Bc{5};
    if (cc == "BC4S" || cc == "BC5S") return unsupported(fmt::format("signed (SNORM) `{}` textures are not supported", cc));
    return unsupported(fmt::format("compression `{}` is not supported (DXT1, DXT3, DXT5, ATI1/BC4U and ATI2/BC5U are)", fourcc_text(b)));
  }
  if (flags & 0x40) return masked(le32(b, 88), {le32(b, 92), le32(b, 96), le32(b, 100), alpha}, false);
  if (flags & 0x20000) return masked(le32(b, 88), {le32(b, 92), 0, 0, alpha}, true);
  return unsupported(fmt::format("pixel format flags {:#x} are not RGB, luminance or a supported compression", flags));
}

std::uint8_t scale(std::uint32_t v, const ChannelField& f) {
  return static_cast<std::uint8_t>((((v >> f.shift) & f.max) * 255 + f.max / 2) / f.max);
}

}  // namespace

unsigned output_channels(const DdsFormat& f) {
  if (const auto* m = std::get_if<format::Masked>(&f)) return (m->luminance ? 1 : 3) + (m->fields[3].present ? 1 : 0);
  if (const auto* bc = std::get_if<format::Bc>(&f)) return bc->kind <= 3 ? 4 : bc->kind == 4 ? 1 : 3;
  return std::get<format::Unorm16>(f).channels;
}

std::expected<DdsHeader, DdsError> read_header(Bytes b) {
  if (b.size() < 4 || std::memcmp(b.data(), "DDS ", 4) != 0) return malformed("missing the `DDS ` signature");
  if (b.size() < 8) return malformed("truncated header");
  if (le32(b, 4) != 124) return malformed("header size is not 124");
  if (b.size() < 116) return malformed("truncated header");
  DdsHeader h{format::Bc{}, 128, le32(b, 8), le32(b, 16), le32(b, 12), b};
  const std::uint32_t depth = le32(b, 24), caps2 = le32(b, 112);
  if (caps2 & 0x200) return unsupported("cubemaps are not supported");
  if ((caps2 & 0x200000) || ((h.flags & 0x800000) && depth > 1)) return unsupported("volume textures are not supported");
  const bool dx10 = (le32(b, 80) & 0x4) && std::memcmp(b.data() + 84, "DX10", 4) == 0;
  auto fmt_result = dx10 ? dx10_format(b) : legacy_format(b);
  if (!fmt_result) return std::unexpected(fmt_result.error());
  h.format = *fmt_result;
  h.data_offset = dx10 ? 148 : 128;
  if (b.size() < h.data_offset) return malformed("truncated header");
  if (h.width == 0 || h.height == 0) return malformed("texture dimensions must be nonzero");
  return h;
}

std::expected<std::vector<std::uint8_t>, DdsError> decode_pixels(const DdsHeader& h, std::uint64_t limit) {
  const Bytes b = h.bytes;
  const std::uint64_t w = h.width, ht = h.height;
  const auto* bc = std::get_if<format::Bc>(&h.format);
  std::uint64_t image_bytes = 0, pitch = 0, bpp = 0, block_bytes = 0, block_cols = 0;
  if (bc) {
    block_bytes = (bc->kind == 1 || bc->kind == 4) ? 8 : 16;
    block_cols = (w + 3) / 4;
    image_bytes = ((ht + 3) / 4) * block_cols * block_bytes;
  } else {
    bpp = std::holds_alternative<format::Masked>(h.format) ? std::get<format::Masked>(h.format).bytes_per_pixel
                                                           : 2 * std::get<format::Unorm16>(h.format).channels;
    std::uint64_t row;
    if (__builtin_mul_overflow(w, bpp, &row)) return malformed("pixel data size overflow");
    pitch = (h.flags & 0x8) ? le32(b, 20) : row;
    if (pitch < row) return malformed(fmt::format("row pitch {} is smaller than the {}-byte pixel row", pitch, row));
    if (__builtin_mul_overflow(pitch, ht, &image_bytes)) return malformed("pixel data size overflow");
  }
  const unsigned ch = output_channels(h.format);
  std::uint64_t out_bytes;
  if (__builtin_mul_overflow(w * ht, std::uint64_t{ch}, &out_bytes)) return malformed("pixel size overflow");
  if (out_bytes > limit) return std::unexpected(DdsError{DdsError::Kind::LimitExceeded, {}, out_bytes, limit});
  if (b.size() - h.data_offset < image_bytes) return malformed(fmt::format("truncated pixel data: {} bytes needed", image_bytes));
  std::vector<std::uint8_t> out;
  try {
    out.assign(static_cast<std::size_t>(out_bytes), 0);
  } catch (const std::bad_alloc&) {
    return std::unexpected(DdsError{DdsError::Kind::OutOfMemory, {}, out_bytes, 0});
  }
  const std::uint8_t* data = b.data() + h.data_offset;
  if (bc) {
    const std::uint64_t block_rows = (ht + 3) / 4;
    tbb::parallel_for(std::uint64_t{0}, block_rows, [&](std::uint64_t by) {
      for (std::uint64_t bx = 0; bx < block_cols; ++bx) {
        const std::uint8_t* blk = data + (by * block_cols + bx) * block_bytes;
        bc::Pixels px{};
        switch (bc->kind) {
          case 1: px = bc::decode_colour_block(blk, true); break;
          case 2: {
            px = bc::decode_colour_block(blk + 8, false);
            const auto a = bc::decode_explicit_alpha(blk);
            for (int i = 0; i < 16; ++i) px[4 * i + 3] = a[i];
            break;
          }
          case 3: {
            px = bc::decode_colour_block(blk + 8, false);
            const auto a = bc::decode_bc4_block(blk);
            for (int i = 0; i < 16; ++i) px[4 * i + 3] = a[i];
            break;
          }
          case 4: {
            const auto v = bc::decode_bc4_block(blk);
            for (int i = 0; i < 16; ++i) px[4 * i] = v[i];
            break;
          }
          default: {
            const auto r = bc::decode_bc4_block(blk), g = bc::decode_bc4_block(blk + 8);
            for (int i = 0; i < 16; ++i) px[4 * i] = r[i], px[4 * i + 1] = g[i];
            break;
          }
        }
        for (int i = 0; i < 16; ++i) {
          const std::uint64_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
          if (x < w && y < ht) std::memcpy(out.data() + (y * w + x) * ch, px.data() + 4 * i, ch);
        }
      }
    });
    return out;
  }
  tbb::parallel_for(std::uint64_t{0}, ht, [&](std::uint64_t y) {
    const std::uint8_t* row = data + y * pitch;
    std::uint8_t* dst = out.data() + y * w * ch;
    if (const auto* m = std::get_if<format::Masked>(&h.format)) {
      for (std::uint64_t x = 0; x < w; ++x) {
        std::uint32_t v = 0;
        for (unsigned k = 0; k < m->bytes_per_pixel; ++k) v |= std::uint32_t{row[x * bpp + k]} << (8 * k);
        unsigned c = 0;
        const int colour = m->luminance ? 1 : 3;
        for (int f = 0; f < colour; ++f) dst[x * ch + c++] = m->fields[f].present ? scale(v, m->fields[f]) : 0;
        if (m->fields[3].present) dst[x * ch + c] = scale(v, m->fields[3]);
      }
    } else {
      for (std::uint64_t i = 0; i < w * ch; ++i) {
        const unsigned s = row[2 * i] | row[2 * i + 1] << 8;
        dst[i] = static_cast<std::uint8_t>((s + 128) / 257);
      }
    }
  });
  return out;
}

}  // namespace dds
