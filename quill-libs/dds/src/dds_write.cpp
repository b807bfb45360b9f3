// DDS writing: the header, then every level from the largest down; levels are stored and filtered row by row (or
// block row by block row) on the task pool, each task writing only its own slice of the output.
#include <fmt/format.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "dds/bc.hpp"
#include "dds/dds.hpp"

namespace dds {
namespace {

using Layout = TextureLayout;
using Comp = DdsCompression;

constexpr const char* kLayoutNames[] = {"Gray", "GrayA", "Rgb", "Rgba"};
constexpr const char* kCompNames[] = {"none", "bc1", "bc2", "bc3", "bc4", "bc5"};
constexpr unsigned kChannels[] = {1, 2, 3, 4};

std::unexpected<DdsError> invalid(std::string m) { return std::unexpected(DdsError{DdsError::Kind::InvalidInput, std::move(m)}); }

bool suits(Layout l, Comp c) {
  switch (c) {
    case Comp::None: return true;
    case Comp::Bc1: case Comp::Bc2: case Comp::Bc3: return l == Layout::Rgba;
    case Comp::Bc4: return l == Layout::Gray;
    case Comp::Bc5: return l == Layout::Rgb;
  }
  return false;
}

unsigned stored_bytes_per_pixel(Layout l) { return l == Layout::Gray ? 1 : l == Layout::GrayA ? 2 : 4; }
unsigned block_bytes(Comp c) { return c == Comp::Bc1 || c == Comp::Bc4 ? 8 : 16; }

// Byte size of a w x h level, or none on overflow.
std::optional<std::uint64_t> level_bytes(std::uint64_t w, std::uint64_t h, Layout l, Comp c) {
  std::uint64_t out = 0;
  if (c == Comp::None) {
    if (__builtin_mul_overflow(w * stored_bytes_per_pixel(l), h, &out)) return std::nullopt;
  } else if (__builtin_mul_overflow((w + 3) / 4 * block_bytes(c), (h + 3) / 4, &out)) {
    return std::nullopt;
  }
  return out;
}

void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The next level by a box filter; an odd last column or row takes the three source samples left over.
std::vector<std::uint8_t> half(std::span<const std::uint8_t> src, std::uint32_t w, std::uint32_t h, unsigned ch) {
  const std::uint32_t dw = std::max(1u, w / 2), dh = std::max(1u, h / 2);
  std::vector<std::uint8_t> dst(std::size_t{dw} * dh * ch);
  tbb::parallel_for(std::uint32_t{0}, dh, [&](std::uint32_t y) {
    const std::uint32_t y0 = std::min(2 * y, h - 1), y1 = y + 1 == dh ? h - 1 : 2 * y + 1;
    for (std::uint32_t x = 0; x < dw; ++x) {
      const std::uint32_t x0 = std::min(2 * x, w - 1), x1 = x + 1 == dw ? w - 1 : 2 * x + 1;
      const unsigned n = (x1 - x0 + 1) * (y1 - y0 + 1);
      for (unsigned c = 0; c < ch; ++c) {
        unsigned sum = 0;
        for (std::uint32_t sy = y0; sy <= y1; ++sy)
          for (std::uint32_t sx = x0; sx <= x1; ++sx) sum += src[(std::size_t{sy} * w + sx) * ch + c];
        dst[(std::size_t{y} * dw + x) * ch + c] = static_cast<std::uint8_t>((sum + n / 2) / n);
      }
    }
  });
  return dst;
}

void store_blocks(std::span<const std::uint8_t> px, std::uint32_t w, std::uint32_t h, Layout l, Comp c,
                  std::uint8_t* out) {
  const std::uint32_t bw = (w + 3) / 4, bh = (h + 3) / 4;
  const unsigned ch = kChannels[static_cast<unsigned>(l)], bb = block_bytes(c);
  tbb::parallel_for(std::uint32_t{0}, bh, [&](std::uint32_t by) {
    for (std::uint32_t bx = 0; bx < bw; ++bx) {
      bc::Pixels block{};
      std::uint16_t valid = 0;
      for (unsigned i = 0; i < 16; ++i) {
        const std::uint32_t x = 4 * bx + i % 4, y = 4 * by + i / 4;
        if (x >= w || y >= h) continue;
        valid |= static_cast<std::uint16_t>(1u << i);
        for (unsigned k = 0; k < ch; ++k) block[4 * i + k] = px[(std::size_t{y} * w + x) * ch + k];
      }
      std::uint8_t* dst = out + (std::size_t{by} * bw + bx) * bb;
      switch (c) {
        case Comp::Bc1: { const auto b = bc::encode_bc1_block(block, valid); std::memcpy(dst, b.data(), 8); break; }
        case Comp::Bc2: { const auto b = bc::encode_bc2_block(block, valid); std::memcpy(dst, b.data(), 16); break; }
        case Comp::Bc3: { const auto b = bc::encode_bc3_block(block, valid); std::memcpy(dst, b.data(), 16); break; }
        case Comp::Bc5: { const auto b = bc::encode_bc5_block(block, valid); std::memcpy(dst, b.data(), 16); break; }
        case Comp::Bc4: {
          bc::Values grey{};
          for (unsigned i = 0; i < 16; ++i) grey[i] = block[4 * i];
          const auto b = bc::encode_channel_block(grey, valid);
          std::memcpy(dst, b.data(), 8);
          break;
        }
        case Comp::None: break;
      }
    }
  });
}

void store_level(std::span<const std::uint8_t> px, std::uint32_t w, std::uint32_t h, Layout l, Comp c,
                 std::uint8_t* out) {
  if (c != Comp::None) return store_blocks(px, w, h, l, c, out);
  if (l == Layout::Gray || l == Layout::GrayA) {
    std::memcpy(out, px.data(), px.size());
    return;
  }
  const unsigned ch = kChannels[static_cast<unsigned>(l)];
  tbb::parallel_for(std::uint32_t{0}, h, [&](std::uint32_t y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint8_t* s = px.data() + (std::size_t{y} * w + x) * ch;
      std::uint8_t* d = out + (std::size_t{y} * w + x) * 4;
      d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = ch == 4 ? s[3] : 255;
    }
  });
}

}  // namespace

std::expected<std::vector<std::uint8_t>, DdsError> write_texture(std::uint32_t width, std::uint32_t height,
                                                                 TextureLayout layout,
                                                                 std::span<const std::uint8_t> pixels, bool mipmaps,
                                                                 DdsCompression compression) {
  const auto li = static_cast<unsigned>(layout), ci = static_cast<unsigned>(compression);
  if (width == 0 || height == 0) return invalid("texture dimensions must be nonzero");
  if (!suits(layout, compression))
    return invalid(fmt::format("{} pixels can't be written as `{}`", kLayoutNames[li], kCompNames[ci]));
  std::uint64_t expected = 0;
  if (__builtin_mul_overflow(std::uint64_t{width} * height, std::uint64_t{kChannels[li]}, &expected) ||
      expected != pixels.size())
    return invalid(fmt::format("{} bytes of pixels for a {}x{} {} texture", pixels.size(), width, height, kLayoutNames[li]));

  unsigned levels = 1;
  if (mipmaps)
    for (std::uint32_t m = std::max(width, height); m > 1; m /= 2) ++levels;
  const bool dx10 = compression == Comp::Bc4 || compression == Comp::Bc5;
  const std::uint64_t header = dx10 ? 148 : 128;
  std::uint64_t total = header, first = 0;
  for (std::uint32_t k = 0, w = width, h = height; k < levels; ++k, w = std::max(1u, w / 2), h = std::max(1u, h / 2)) {
    const auto size = level_bytes(w, h, layout, compression);
    if (!size || __builtin_add_overflow(total, *size, &total)) return invalid("texture size overflow");
    if (k == 0) first = *size;
  }
  const std::uint64_t pitch = compression == Comp::None ? std::uint64_t{width} * stored_bytes_per_pixel(layout) : first;
  if (pitch > UINT32_MAX) return invalid(fmt::format("a {}x{} level is too large for a DDS header", width, height));

  std::vector<std::uint8_t> out;
  try {
    out.assign(static_cast<std::size_t>(total), 0);
  } catch (const std::bad_alloc&) {
    return std::unexpected(DdsError{DdsError::Kind::OutOfMemory, "", total});
  }
  std::uint8_t* h = out.data();
  std::memcpy(h, "DDS ", 4);
  put32(h + 4, 124);
  put32(h + 8, (compression == Comp::None ? 0x100Fu : 0x81007u) | (levels > 1 ? 0x20000u : 0));
  put32(h + 12, height);
  put32(h + 16, width);
  put32(h + 20, static_cast<std::uint32_t>(pitch));
  put32(h + 28, levels);
  put32(h + 76, 32);
  if (compression == Comp::None) {
    static constexpr std::uint32_t kFlags[] = {0x20000, 0x20001, 0x40, 0x41}, kBits[] = {8, 16, 32, 32};
    put32(h + 80, kFlags[li]);
    put32(h + 88, kBits[li]);
    const bool grey = layout == Layout::Gray || layout == Layout::GrayA;
    put32(h + 92, grey ? 0xFFu : 0xFF0000u);
    put32(h + 96, grey ? 0 : 0xFF00u);
    put32(h + 100, grey ? 0 : 0xFFu);
    put32(h + 104, layout == Layout::GrayA ? 0xFF00u : layout == Layout::Rgba ? 0xFF000000u : 0);
  } else {
    put32(h + 80, 4);
    static constexpr const char* kFourCc[] = {"", "DXT1", "DXT3", "DXT5", "DX10", "DX10"};
    std::memcpy(h + 84, kFourCc[ci], 4);
  }
  put32(h + 108, levels > 1 ? 0x401008u : 0x1000u);
  if (dx10) {
    put32(h + 128, compression == Comp::Bc4 ? 80 : 83);
    put32(h + 132, 3);
    put32(h + 140, 1);
  }

  // Level 0 is read from the caller's pixels; each later level gets one buffer, the one before it is released.
  std::vector<std::uint8_t> level;
  std::span<const std::uint8_t> current = pixels;
  std::uint8_t* at = out.data() + header;
  for (std::uint32_t k = 0, w = width, hh = height; k < levels; ++k) {
    store_level(current, w, hh, layout, compression, at);
    at += *level_bytes(w, hh, layout, compression);
    if (k + 1 < levels) {
      level = half(current, w, hh, kChannels[li]);
      current = level;
      w = std::max(1u, w / 2), hh = std::max(1u, hh / 2);
    }
  }
  return out;
}

}  // namespace dds
