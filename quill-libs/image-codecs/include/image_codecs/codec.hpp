#pragma once
// The two entry points: bytes of a named format to a RasterImage, and a RasterImage to the bytes of a format.
#include <cstdint>
#include <utility>

#include "image_codecs/image.hpp"
#include "image_codecs/limits.hpp"

namespace image_codecs {

// Per-encoder settings; each encoder reads only its own fields.
struct EncodeOptions {
  std::uint8_t subsampling = 0;
  std::uint8_t scan_count_given = 0;
  std::uint8_t scan_count = 0;
  std::uint8_t interlace = 0;
  std::uint8_t webp_lossless = 1;
  std::uint8_t force_bigtiff = 0;
  std::uint8_t tiff_pyramid = 0;
  std::uint8_t dds_flag = 0;
  std::uint8_t dds_format = 0;
  std::uint8_t embed_icc = 1;
  std::uint8_t keep_metadata = 1;
  std::uint8_t jpeg_mode = 0;
  std::uint8_t stereo_layout = 2;
  std::uint8_t compression = 2;
  std::uint8_t tiff_compression = 0;
  std::uint8_t exr_compression = 3;
  std::uint8_t dpx_depth = 255;
  std::uint8_t quality = 75;
  std::uint8_t webp_quality = 80;
};

CodecResult<RasterImage> decode(ImageFormat format, Bytes bytes, const DecodeLimits& limits);
CodecResult<std::pair<std::uint32_t, std::uint32_t>> probe_size(Bytes bytes, const DecodeLimits& limits);

CodecResult<ByteBuffer> encode(const RasterImage& image, ImageFormat format, const EncodeOptions& options);
// The sample type and colour model in which `format` stores `image`.
std::pair<SampleType, ColorModel> encodable_layout(const RasterImage& image, ImageFormat format,
                                                   const EncodeOptions& options);

// Turns the image upright by an EXIF orientation code after checking sizes against the limits.
CodecResult<RasterImage> apply_orientation(RasterImage image, std::uint16_t code, const DecodeLimits& limits);

}  // namespace image_codecs
