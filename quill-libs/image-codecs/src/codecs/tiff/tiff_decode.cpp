// TIFF and BigTIFF reading through libtiff. The first full-resolution page of the main chain is decoded; sizes
// are checked against the caller's limits before any pixel memory is reserved, and libtiff's own allocations are
// bounded by max_alloc.
#include <fmt/format.h>

#include <cstring>

#include "codecs/codecs.hpp"
#include "codecs/text_util.hpp"
#include "codecs/tiff/tiff_io.hpp"

namespace image_codecs::tiff {
namespace {

constexpr unsigned kMaxPages = 65536;

CodecError bad(const MemoryFile& f, std::string_view fallback) {
  return CodecError::malformed(ImageFormat::Tiff, f.error.empty() ? std::string(fallback) : f.error);
}

template <class T>
T field(TIFF* t, ttag_t tag, T fallback) {
  T v{};
  return TIFFGetFieldDefaulted(t, tag, &v) ? v : fallback;
}

// The page to decode: the first directory of the main chain that is neither reduced nor a mask.
bool choose_page(TIFF* t) {
  for (unsigned dir = 0; dir < kMaxPages; ++dir) {
    if (!TIFFSetDirectory(t, static_cast<tdir_t>(dir))) return false;
    const std::uint32_t kind = field<std::uint32_t>(t, TIFFTAG_SUBFILETYPE, 0);
    if ((kind & (FILETYPE_REDUCEDIMAGE | FILETYPE_MASK)) == 0) return true;
  }
  return false;
}

struct Layout {
  ColorModel model;
  SampleType type;
  unsigned stored_channels;  // samples per pixel in the file
  bool invert;               // WhiteIsZero
};

// The layout read sample by sample, or none when libtiff's RGBA path must convert the pixels.
std::optional<Layout> direct_layout(TIFF* t) {
  const auto spp = field<std::uint16_t>(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  const auto bps = field<std::uint16_t>(t, TIFFTAG_BITSPERSAMPLE, 1);
  const auto format = field<std::uint16_t>(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
  const auto photometric = field<std::uint16_t>(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  const auto planar = field<std::uint16_t>(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  if (planar != PLANARCONFIG_CONTIG || TIFFIsTiled(t)) return std::nullopt;
  SampleType type;
  if (format == SAMPLEFORMAT_UINT && bps == 8) type = SampleType::U8;
  else if (format == SAMPLEFORMAT_UINT && bps == 16) type = SampleType::U16;
  else if (format == SAMPLEFORMAT_IEEEFP && bps == 32) type = SampleType::F32;
  else return std::nullopt;
  unsigned colour;
  ColorModel base;
  switch (photometric) {
    case PHOTOMETRIC_MINISBLACK: case PHOTOMETRIC_MINISWHITE: colour = 1, base = ColorModel::Gray; break;
    case PHOTOMETRIC_RGB: colour = 3, base = ColorModel::Rgb; break;
    case PHOTOMETRIC_SEPARATED:
      if (field<std::uint16_t>(t, TIFFTAG_INKSET, INKSET_CMYK) != INKSET_CMYK) return std::nullopt;
      colour = 4, base = ColorModel::Cmyk;
      break;
    default: return std::nullopt;
  }
  if (spp < colour) return std::nullopt;
  const bool alpha = spp > colour;  // the first extra sample travels as alpha; later ones are dropped
  return Layout{static_cast<ColorModel>(static_cast<unsigned>(base) + (alpha ? 1 : 0)), type, spp,
                photometric == PHOTOMETRIC_MINISWHITE};
}

void add_metadata(TIFF* t, RasterImage& img) {
  std::uint32_t n = 0;
  void* p = nullptr;
  if (TIFFGetField(t, TIFFTAG_ICCPROFILE, &n, &p) && p && n)
    img.icc_profile = ByteBuffer(static_cast<std::uint8_t*>(p), static_cast<std::uint8_t*>(p) + n);
  if (TIFFGetField(t, TIFFTAG_XMLPACKET, &n, &p) && p && n) {
    std::string xmp(static_cast<const char*>(p), n);
    if (valid_utf8(xmp)) img.metadata.xmp = std::move(xmp);
  }
  float x = 0, y = 0;
  const auto unit = field<std::uint16_t>(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  if (TIFFGetField(t, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(t, TIFFTAG_YRESOLUTION, &y) && x > 0 && y > 0 &&
      x <= 1e6f && y <= 1e6f && (unit == RESUNIT_INCH || unit == RESUNIT_CENTIMETER)) {
    const float k = unit == RESUNIT_CENTIMETER ? 2.54f : 1.0f;
    img.metadata.resolution_dpi = std::pair{x * k, y * k};
  }
}

}  // namespace

CodecResult<RasterImage> decode(Bytes b, const DecodeLimits& limits) {
  if (is_camera_raw(b))
    return std::unexpected(CodecError::unsupported(
        ImageFormat::Tiff, "camera raw files (such as CR2, NEF, ARW or DNG) are not flat images; decode them with prismadel-raw"));
  MemoryFile file{b.data(), nullptr, b.size(), 0, {}};
  TiffHandle t = open_memory(file, "rm", limits.max_alloc);
  if (!t) return std::unexpected(bad(file, "cannot read the TIFF header"));
  if (!choose_page(t.get())) return std::unexpected(bad(file, "no full-resolution page"));
  const auto w = field<std::uint32_t>(t.get(), TIFFTAG_IMAGEWIDTH, 0), h = field<std::uint32_t>(t.get(), TIFFTAG_IMAGELENGTH, 0);
  if (auto r = limits.check_dimensions(w, h); !r) return std::unexpected(r.error());
  const auto layout = direct_layout(t.get());
  const ColorModel model = layout ? layout->model : ColorModel::Rgba;
  const SampleType type = layout ? layout->type : SampleType::U8;
  if (auto r = limits.check_image(w, h, model, type); !r) return std::unexpected(r.error());
  const std::uint64_t raw = std::uint64_t{w} * h * channels(model) * bytes_per_sample(type);
  // Deflate packs at most about 1032 to 1; a header promising more than that is refused before decoding.
  if (auto r = DecodeLimits::check_file_holds(raw, b.size(), 1100); !r) return std::unexpected(r.error());
  auto pixels = try_zeroed_buffer(raw);
  if (!pixels) return std::unexpected(pixels.error());

  if (layout) {
    const std::size_t bps = bytes_per_sample(type), out_px = channels(model) * bps, in_px = layout->stored_channels * bps;
    const tmsize_t line = TIFFScanlineSize(t.get());
    if (line <= 0 || static_cast<std::uint64_t>(line) < std::uint64_t{w} * in_px)
      return std::unexpected(bad(file, "bad scanline size"));
    ByteBuffer row(static_cast<std::size_t>(line));
    for (std::uint32_t y = 0; y < h; ++y) {
      if (TIFFReadScanline(t.get(), row.data(), y, 0) < 0) return std::unexpected(bad(file, "cannot read the pixel data"));
      std::uint8_t* dst = pixels->data() + std::size_t{y} * w * out_px;
      if (in_px == out_px) {
        std::memcpy(dst, row.data(), std::size_t{w} * out_px);
      } else {
        for (std::uint32_t x = 0; x < w; ++x) std::memcpy(dst + x * out_px, row.data() + x * in_px, out_px);
      }
    }
    if (layout->invert) {
      const std::size_t step = channels(model) * bytes_per_sample(type);
      for (std::size_t i = 0; i < pixels->size(); i += step) {
        if (type == SampleType::U8) (*pixels)[i] = static_cast<std::uint8_t>(255 - (*pixels)[i]);
        else if (type == SampleType::U16) (*pixels)[i] = static_cast<std::uint8_t>(~(*pixels)[i]), (*pixels)[i + 1] = static_cast<std::uint8_t>(~(*pixels)[i + 1]);
      }
    }
  } else {
    std::vector<std::uint32_t> raster;
    try {
      raster.resize(std::size_t{w} * h);
    } catch (...) {
      return std::unexpected(CodecError::limit(fmt::format("cannot allocate {} elements for the image", std::size_t{w} * h)));
    }
    if (!TIFFReadRGBAImageOriented(t.get(), w, h, raster.data(), ORIENTATION_TOPLEFT, 0))
      return std::unexpected(bad(file, "cannot convert the pixel data"));
    for (std::size_t i = 0; i < raster.size(); ++i) {
      (*pixels)[4 * i] = static_cast<std::uint8_t>(TIFFGetR(raster[i]));
      (*pixels)[4 * i + 1] = static_cast<std::uint8_t>(TIFFGetG(raster[i]));
      (*pixels)[4 * i + 2] = static_cast<std::uint8_t>(TIFFGetB(raster[i]));
      (*pixels)[4 * i + 3] = static_cast<std::uint8_t>(TIFFGetA(raster[i]));
    }
  }
  auto img = RasterImage::make(w, h, model, type, std::move(*pixels));
  if (!img) return img;
  add_metadata(t.get(), *img);
  return img;
}

}  // namespace image_codecs::tiff
