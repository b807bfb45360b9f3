// GIF, BMP and TGA pixels through stb_image (Radiance HDR through our own reader), behind size guards that refuse a file before the
// decoder could allocate far more than the file can plausibly hold.
#include <fmt/format.h>

#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_ONLY_TGA
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include "codecs/codecs.hpp"

namespace image_codecs {
namespace {

constexpr std::uint64_t kRatio = 16384, kSlack = 268435456;

std::uint64_t saturating_sub(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

std::uint16_t le16(Bytes b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }
std::uint32_t le32(Bytes b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 | std::uint32_t{b[at + 3]} << 24;
}

// Walks a GIF's blocks: the first frame's size and the frame count, and whether the walk reached the trailer.
struct GifWalk {
  std::optional<std::pair<std::uint32_t, std::uint32_t>> first_frame;
  std::uint32_t frames = 0;
  bool complete = false;
};

bool skip_sub_blocks(Bytes b, std::size_t& pos) {
  while (pos < b.size()) {
    const std::size_t n = b[pos++];
    if (n == 0) return true;
    if (b.size() - pos < n) return false;
    pos += n;
  }
  return false;
}

GifWalk walk_gif(Bytes b) {
  GifWalk w;
  if (b.size() < 13) return w;
  std::size_t pos = 13;
  if (b[10] & 0x80) pos += 3u << ((b[10] & 7) + 1);
  while (pos < b.size()) {
    const std::uint8_t c = b[pos];
    if (c == ';') {
      w.complete = true;
      return w;
    }
    if (c == '!') {
      pos += 2;
      if (pos > b.size() || !skip_sub_blocks(b, pos)) return w;
    } else if (c == ',') {
      if (b.size() - pos < 10) return w;
      if (!w.first_frame) w.first_frame = std::pair<std::uint32_t, std::uint32_t>{le16(b, pos + 5), le16(b, pos + 7)};
      if (w.frames < UINT32_MAX) ++w.frames;
      const std::uint8_t packed = b[pos + 9];
      pos += 10;
      if (packed & 0x80) pos += 3u << ((packed & 7) + 1);
      pos += 1;  // LZW minimum code size
      if (pos > b.size() || !skip_sub_blocks(b, pos)) return w;
    } else {
      return w;
    }
  }
  return w;
}

CodecError stb_error(ImageFormat f) {
  const char* why = stbi_failure_reason();
  if (why && (std::strcmp(why, "outofmem") == 0)) return CodecError::limit("Memory limit exceeded");
  if (why && std::strcmp(why, "too large") == 0) return CodecError::limit("Image size exceeds limit");
  return CodecError::malformed(f, why ? why : "cannot decode");
}

}  // namespace

CodecResult<RasterImage> raster_decode(ImageFormat f, Bytes b, const DecodeLimits& limits) {
  switch (f) {
    case ImageFormat::Gif: case ImageFormat::Bmp: case ImageFormat::Tga: break;
    case ImageFormat::Hdr: return hdr::decode(b, limits);
    case ImageFormat::Ico: case ImageFormat::Qoi: case ImageFormat::Avif:
      return std::unexpected(CodecError::unsupported(f, "decoding this format is not available yet"));
    default: return std::unexpected(CodecError::unsupported(f, "not handled by image backend"));
  }
  if (b.size() > INT32_MAX) return std::unexpected(CodecError::limit("Memory limit exceeded"));
  const auto* data = b.data();
  const int len = static_cast<int>(b.size());
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(data, len, &w, &h, &comp)) return std::unexpected(stb_error(f));
  if (auto r = limits.check_dimensions(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)); !r)
    return std::unexpected(r.error());
  const bool wide = stbi_is_16_bit_from_memory(data, len);
  const ColorModel model = static_cast<ColorModel>(std::clamp(comp, 1, 4) - 1);
  const SampleType type = wide ? SampleType::U16 : SampleType::U8;
  const std::uint64_t raw = saturating_mul(std::uint64_t(w) * std::uint64_t(h), channels(model) * bytes_per_sample(type));
  if (raw > limits.max_alloc)
    return std::unexpected(CodecError::limit(fmt::format("{} bytes exceed max_alloc {}", raw, limits.max_alloc)));
  std::uint64_t need = raw;
  if (f == ImageFormat::Gif) {
    const auto walk = walk_gif(b);
    if (walk.first_frame)
      need = std::max<std::uint64_t>(std::uint64_t{walk.first_frame->first} * walk.first_frame->second * channels(model),
                                     saturating_sub(raw, kSlack));
  } else if (f == ImageFormat::Bmp && b.size() > 33 && le32(b, 14) > 39 && (le32(b, 30) == 1 || le32(b, 30) == 2)) {
    need = saturating_sub(raw, kSlack);
  }
  if (auto r = DecodeLimits::check_file_holds(need, b.size(), kRatio); !r) return std::unexpected(r.error());

  const int want = static_cast<int>(channels(model));
  void* px = wide ? static_cast<void*>(stbi_load_16_from_memory(data, len, &w, &h, &comp, want))
                  : static_cast<void*>(stbi_load_from_memory(data, len, &w, &h, &comp, want));
  if (!px) return std::unexpected(stb_error(f));
  const auto* bytes = static_cast<const std::uint8_t*>(px);
  ByteBuffer pixels(bytes, bytes + raw);  // stb's samples are in machine order, as ours
  stbi_image_free(px);
  auto img = RasterImage::make(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), model, type, std::move(pixels));
  if (!img) return img;
  if (f == ImageFormat::Gif) {
    const auto walk = walk_gif(b);
    if (walk.frames > 1) img->notes.push_back(note::FrameCount{walk.frames});
  }
  return img;
}

}  // namespace image_codecs
