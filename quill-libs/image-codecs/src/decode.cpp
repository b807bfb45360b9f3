#include <fmt/format.h>

#include <cmath>
#include <cstring>
#include <new>

#include "codecs/codecs.hpp"
#include "codecs/text_util.hpp"
#include "metadata/metadata.hpp"

namespace image_codecs {
namespace {

CodecError not_built(ImageFormat f) {
  return CodecError::unsupported(f, "decoding this format is not available yet");
}

std::int32_t le32s(Bytes b, std::size_t at) {
  return static_cast<std::int32_t>(std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
                                   std::uint32_t{b[at + 3]} << 24);
}


std::optional<std::pair<float, float>> bmp_resolution(Bytes b) {
  if (b.size() < 46 || b[0] != 'B' || b[1] != 'M' || le32s(b, 14) < 40) return std::nullopt;
  const std::int32_t x = le32s(b, 38), y = le32s(b, 42);
  if (x <= 0 || y <= 0) return std::nullopt;
  return std::pair{ppm_to_dpi(x), ppm_to_dpi(y)};
}

std::uint16_t film_orientation(unsigned header_code) {
  static constexpr std::uint16_t kMap[] = {1, 2, 4, 3, 5, 6, 8, 7};
  return header_code < 8 ? kMap[header_code] : 1;
}

std::uint16_t orientation_code(ImageFormat f, Bytes b, const RasterImage& img) {
  switch (f) {
    case ImageFormat::Tiff: {
      const auto block = metadata::parse_tiff_header(b);
      if (!block) return 1;
      return metadata::exif_orientation(b);
    }
    case ImageFormat::Dpx:
      if (b.size() >= 770 && (std::memcmp(b.data(), "SDPX", 4) == 0 || std::memcmp(b.data(), "XPDS", 4) == 0)) {
        const bool be = b[0] == 'S';
        return film_orientation(be ? (b[768] << 8 | b[769]) : (b[769] << 8 | b[768]));
      }
      return 1;
    case ImageFormat::Cineon: return b.size() >= 193 ? film_orientation(b[192]) : 1;
    default: return img.metadata.exif ? metadata::exif_orientation(*img.metadata.exif) : 1;
  }
}

CodecStatus check_alloc(const RasterImage& img, const DecodeLimits& limits) {
  const std::uint64_t bytes = saturating_mul(std::uint64_t{img.width} * img.height, img.bytes_per_pixel());
  if (bytes > limits.max_alloc)
    return std::unexpected(CodecError::limit(fmt::format("{} bytes exceed max_alloc {}", bytes, limits.max_alloc)));
  return {};
}

// Rewrites one plane of `bpp`-byte pixels in the order of orientation `code`.
bool reorient(const ByteBuffer& src, ByteBuffer& dst, std::uint32_t w, std::uint32_t h, std::size_t bpp, unsigned code) {
  try {
    dst.resize(src.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  const bool swap = code >= 5;
  const std::size_t ow = swap ? h : w;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::size_t nx = x, ny = y;
      switch (code) {
        case 2: nx = w - 1 - x; break;
        case 3: nx = w - 1 - x, ny = h - 1 - y; break;
        case 4: ny = h - 1 - y; break;
        case 5: nx = y, ny = x; break;
        case 6: nx = h - 1 - y, ny = x; break;
        case 7: nx = h - 1 - y, ny = w - 1 - x; break;
        case 8: nx = y, ny = w - 1 - x; break;
        default: break;
      }
      std::memcpy(dst.data() + (ny * ow + nx) * bpp, src.data() + (std::size_t{y} * w + x) * bpp, bpp);
    }
  }
  return true;
}

}  // namespace

CodecResult<RasterImage> apply_orientation(RasterImage img, std::uint16_t code, const DecodeLimits& limits) {
  if (auto r = limits.check_dimensions(img.width, img.height); !r) return std::unexpected(r.error());
  if (auto r = check_alloc(img, limits); !r) return std::unexpected(r.error());
  if (limits.keep_orientation) return img;
  if (code >= 5 && code <= 8) {
    if (auto r = limits.check_dimensions(img.height, img.width); !r) return std::unexpected(r.error());
  }
  if (code < 2 || code > 8) return img;
  ByteBuffer turned;
  if (!reorient(img.pixels, turned, img.width, img.height, img.bytes_per_pixel(), code))
    return std::unexpected(CodecError::limit(fmt::format("cannot allocate {} bytes to orient the image", img.pixels.size())));
  const std::size_t plane = std::size_t{img.width} * img.height * bytes_per_sample(img.sample_type);
  for (auto& extra : img.metadata.extra_samples) {
    if (extra.samples.size() != plane) continue;
    ByteBuffer t;
    if (!reorient(extra.samples, t, img.width, img.height, bytes_per_sample(img.sample_type), code))
      return std::unexpected(CodecError::limit(fmt::format("cannot allocate {} bytes to orient the image", plane)));
    extra.samples = std::move(t);
  }
  if (img.metadata.exif) img.metadata.exif = metadata::exif_clear_orientation(*img.metadata.exif);
  if (img.metadata.xmp) img.metadata.xmp = metadata::xmp_clear_orientation(*img.metadata.xmp);
  const bool swap = code >= 5;
  if (swap && img.metadata.resolution_dpi) std::swap(img.metadata.resolution_dpi->first, img.metadata.resolution_dpi->second);
  auto rebuilt = RasterImage::make(swap ? img.height : img.width, swap ? img.width : img.height, img.color_model,
                                   img.sample_type, std::move(turned));
  if (!rebuilt) return rebuilt;
  rebuilt->metadata = std::move(img.metadata);
  rebuilt->notes = std::move(img.notes);
  rebuilt->icc_profile = std::move(img.icc_profile);
  rebuilt->cicp = img.cicp;
  return rebuilt;
}

CodecResult<RasterImage> decode(ImageFormat format, Bytes bytes, const DecodeLimits& limits) {
  using F = ImageFormat;
  switch (format) {
    case F::Avif: case F::SunRaster: case F::Sgi:
      return std::unexpected(CodecError::unsupported(format, "decoding is not available for this format"));
    case F::Heif: return std::unexpected(CodecError::unsupported(format, "HEIC/HEIF support isn't included in this build"));
    case F::Jxl:
      return std::unexpected(CodecError::unsupported(format, "JPEG XL reading is not yet available; export is supported"));
    default: break;
  }
  CodecResult<RasterImage> decoded = std::unexpected(not_built(format));
  switch (format) {
    case F::Png: decoded = png::decode(bytes, limits); break;
    case F::Jpeg: decoded = jpeg::decode(bytes, limits); break;
    case F::Tiff: decoded = tiff::decode(bytes, limits); break;
    case F::Pnm: decoded = pnm::decode(bytes, limits); break;
    case F::WebP: decoded = webp::decode(bytes, limits); break;
    case F::Dds: decoded = dds_glue::decode(bytes, limits); break;
    case F::JpegLs: decoded = jpegls::decode(bytes, limits); break;
    case F::Jp2: decoded = jp2::decode(bytes, limits); break;
    case F::Fits: decoded = fits::decode(bytes, limits); break;
    case F::OpenExr: decoded = exr::decode(bytes, limits); break;
    case F::Dpx: decoded = dpx::decode(bytes, limits); break;
    case F::Cineon: decoded = dpx::decode_cineon(bytes, limits); break;
    case F::Gif: case F::Bmp: case F::Tga: case F::Ico: case F::Qoi: case F::Hdr:
      decoded = raster_decode(format, bytes, limits);
      break;
    default: break;
  }
  if (!decoded) return decoded;
  RasterImage img = std::move(*decoded);
  if (format == F::Bmp) img.metadata.resolution_dpi = bmp_resolution(bytes);
  if (!img.metadata.resolution_dpi && format != F::Tiff) {
    if (img.metadata.xmp) img.metadata.resolution_dpi = metadata::xmp_resolution(*img.metadata.xmp);
    if (!img.metadata.resolution_dpi && img.metadata.exif)
      img.metadata.resolution_dpi = metadata::exif_resolution(*img.metadata.exif);
  }
  const std::uint16_t code = orientation_code(format, bytes, img);
  return apply_orientation(std::move(img), code, limits);
}

CodecResult<std::pair<std::uint32_t, std::uint32_t>> probe_size(Bytes bytes, const DecodeLimits& limits) {
  const auto format = identify(bytes);
  if (!format) return std::unexpected(CodecError::unknown_format());
  switch (*format) {
    case ImageFormat::Png: case ImageFormat::Tiff: case ImageFormat::Bmp: break;
    case ImageFormat::Jpeg:
      if (bytes.size() > limits.max_alloc)
        return std::unexpected(CodecError::malformed(ImageFormat::Jpeg, "JPEG input exceeds the allocation budget"));
      break;
    default:
      return std::unexpected(CodecError::unsupported(*format, "stored-size probe is not available for this format"));
  }
  auto size = read_stored_size(*format, bytes, limits);
  if (!size) return size;
  if (auto r = limits.check_dimensions(size->first, size->second); !r) return std::unexpected(r.error());
  return size;
}

}  // namespace image_codecs
