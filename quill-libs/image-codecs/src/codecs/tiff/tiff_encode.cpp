// TIFF and BigTIFF writing through libtiff: every colour model and sample type of the image model, alpha as an
// unassociated extra sample, LZW, Deflate or PackBits, and the profile, XMP and resolution.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "codecs/codecs.hpp"
#include "codecs/tiff/tiff_io.hpp"
#include "metadata/metadata.hpp"

namespace image_codecs::tiff {
namespace {

CodecError failed(const MemoryFile& f, std::string_view fallback) {
  return CodecError::encode(ImageFormat::Tiff, f.error.empty() ? std::string(fallback) : f.error);
}

// Normalised Lab samples to the signed a and b of the CIELab photometric interpretation.
void lab_to_tiff_bands(ByteBuffer& px, unsigned channels_per_pixel, bool sixteen) {
  const std::size_t step = channels_per_pixel * (sixteen ? 2 : 1);
  for (std::size_t i = 0; i + step <= px.size(); i += step) {
    for (int c = 1; c <= 2; ++c) {
      if (!sixteen) {
        px[i + c] = static_cast<std::uint8_t>(px[i + c] ^ 0x80);  // v - 128 as a signed byte
      } else {
        const std::size_t at = i + 2 * c;
        const double norm = (px[at] | px[at + 1] << 8) / 65535.0;
        const auto s = static_cast<std::int16_t>(std::clamp(std::lround((norm * 255.0 - 128.0) * 256.0), -32768L, 32767L));
        const auto u = static_cast<std::uint16_t>(s);
        px[at] = static_cast<std::uint8_t>(u);
        px[at + 1] = static_cast<std::uint8_t>(u >> 8);
      }
    }
  }
}

}  // namespace

CodecResult<ByteBuffer> encode(const RasterImage& image, SampleType type, ColorModel model, const EncodeOptions& o) {
  if (type == SampleType::F16) return std::unexpected(CodecError::encode(ImageFormat::Tiff, "unsupported sample F16"));
  RasterImage converted;
  const RasterImage* src = &in_layout(image, type, model, converted);
  ByteBuffer lab;
  const std::uint8_t* px = src->pixels.data();
  const bool is_lab = model == ColorModel::Lab || model == ColorModel::LabA;
  if (is_lab) {
    lab = src->pixels;
    lab_to_tiff_bands(lab, channels(model), type == SampleType::U16);
    px = lab.data();
  }
  const std::uint64_t bytes = src->pixels.size();
  const bool big = o.force_bigtiff || bytes > 0xF0000000ull;
  ByteBuffer out;
  MemoryFile file{nullptr, &out, 0, 0, {}};
  TiffHandle t = open_memory(file, big ? "w8" : "w", UINT64_MAX);
  if (!t) return std::unexpected(failed(file, "cannot start the TIFF file"));
  TIFF* tf = t.get();
  const unsigned ch = channels(model);
  TIFFSetField(tf, TIFFTAG_IMAGEWIDTH, src->width);
  TIFFSetField(tf, TIFFTAG_IMAGELENGTH, src->height);
  TIFFSetField(tf, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(ch));
  TIFFSetField(tf, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(8 * bytes_per_sample(type)));
  TIFFSetField(tf, TIFFTAG_SAMPLEFORMAT, static_cast<std::uint16_t>(type == SampleType::F32 ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT));
  TIFFSetField(tf, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tf, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  if (same_family(model, ColorModel::Rgb)) photometric = PHOTOMETRIC_RGB;
  if (same_family(model, ColorModel::Cmyk)) photometric = PHOTOMETRIC_SEPARATED;
  if (is_lab) photometric = PHOTOMETRIC_CIELAB;
  TIFFSetField(tf, TIFFTAG_PHOTOMETRIC, photometric);
  if (has_alpha(model)) {
    const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tf, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  static constexpr std::uint16_t kCompression[] = {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_PACKBITS};
  const std::uint16_t compression = kCompression[std::min<unsigned>(o.tiff_compression, 3)];
  TIFFSetField(tf, TIFFTAG_COMPRESSION, compression);
  if (compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE)
    TIFFSetField(tf, TIFFTAG_PREDICTOR, type == SampleType::F32 ? PREDICTOR_NONE : PREDICTOR_HORIZONTAL);
  const std::size_t row = std::size_t{src->width} * ch * bytes_per_sample(type);
  const std::uint32_t rows_per_strip = static_cast<std::uint32_t>(std::max<std::size_t>(1, 65536 / std::max<std::size_t>(row, 1)));
  TIFFSetField(tf, TIFFTAG_ROWSPERSTRIP, rows_per_strip);
  if (o.embed_icc && src->icc_profile && !src->icc_profile->empty())
    TIFFSetField(tf, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(src->icc_profile->size()), src->icc_profile->data());
  std::string xmp;
  if (o.keep_metadata) {
    if (const auto& r = src->metadata.resolution_dpi; r && r->first > 0 && r->second > 0) {
      TIFFSetField(tf, TIFFTAG_XRESOLUTION, r->first);
      TIFFSetField(tf, TIFFTAG_YRESOLUTION, r->second);
      TIFFSetField(tf, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    if (src->metadata.xmp) {
      xmp = metadata::xmp_for_export(*src->metadata.xmp, src->metadata.resolution_dpi);
      TIFFSetField(tf, TIFFTAG_XMLPACKET, static_cast<std::uint32_t>(xmp.size()), xmp.data());
    }
  }
  for (std::uint32_t y = 0; y < src->height; ++y) {
    if (TIFFWriteScanline(tf, const_cast<std::uint8_t*>(px + y * row), y, 0) < 0)
      return std::unexpected(failed(file, "cannot write the pixel data"));
  }
  if (!TIFFWriteDirectory(tf)) return std::unexpected(failed(file, "cannot write the directory"));
  t.reset();  // flushes and closes
  if (!file.error.empty()) return std::unexpected(failed(file, ""));
  return out;
}

}  // namespace image_codecs::tiff
