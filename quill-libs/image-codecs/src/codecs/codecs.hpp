#pragma once
// The per-format decoders and encoders behind the dispatch; not part of the public interface.
#include "image_codecs/codec.hpp"
#include "image_codecs/png.hpp"

namespace image_codecs {

// The image in the requested layout: itself when it already has it, else a conversion kept in `storage`.
inline const RasterImage& in_layout(const RasterImage& image, SampleType type, ColorModel model, RasterImage& storage) {
  if (type == image.sample_type && model == image.color_model) return image;
  storage = image.convert(model, type);
  return storage;
}

namespace png {
CodecResult<RasterImage> decode(Bytes bytes, const DecodeLimits& limits);
}
namespace jpeg {
CodecResult<RasterImage> decode(Bytes bytes, const DecodeLimits& limits);
CodecResult<ByteBuffer> encode(const RasterImage& image, SampleType type, ColorModel model, const EncodeOptions& options);
}

namespace tiff {
bool is_camera_raw(Bytes bytes);
CodecResult<RasterImage> decode(Bytes bytes, const DecodeLimits& limits);
CodecResult<ByteBuffer> encode(const RasterImage& image, SampleType type, ColorModel model, const EncodeOptions& options);
}
namespace pnm {
CodecResult<RasterImage> decode(Bytes bytes, const DecodeLimits& limits);
CodecResult<ByteBuffer> encode(const RasterImage& image, SampleType type, ColorModel model, const EncodeOptions& options);
}
namespace webp {
CodecResult<RasterImage> decode(Bytes bytes, const DecodeLimits& limits);
CodecResult<ByteBuffer> encode(const RasterImage& image, SampleType type, ColorModel model, const EncodeOptions& options);
}
namespace dds_glue {
CodecResult<RasterImage> decode(Bytes bytes, const DecodeLimits& limits);
CodecResult<ByteBuffer> encode(const RasterImage& image, SampleType type, ColorModel model, const EncodeOptions& options);
}
namespace jpegls {
CodecResult<RasterImage> decode(Bytes bytes, const DecodeLimits& limits);
CodecResult<ByteBuffer> encode(const RasterImage& image, SampleType type, ColorModel model);
}
namespace jp2 {
CodecResult<RasterImage> decode(Bytes bytes, const DecodeLimits& limits);
}
namespace fits {
CodecResult<RasterImage> decode(Bytes bytes, const DecodeLimits& limits);
CodecResult<ByteBuffer> encode(const RasterImage& image, SampleType type, ColorModel model, const EncodeOptions& options);
}
namespace exr {
CodecResult<RasterImage> decode(Bytes bytes, const DecodeLimits& limits);
CodecResult<ByteBuffer> encode(const RasterImage& image, SampleType type, ColorModel model, const EncodeOptions& options);
}
namespace dpx {
CodecResult<RasterImage> decode(Bytes bytes, const DecodeLimits& limits);
CodecResult<ByteBuffer> encode(const RasterImage& image, SampleType type, ColorModel model, const EncodeOptions& options);
CodecResult<RasterImage> decode_cineon(Bytes bytes, const DecodeLimits& limits);
CodecResult<ByteBuffer> encode_cineon(const RasterImage& image, SampleType type, ColorModel model);
}
namespace hdr {
CodecResult<RasterImage> decode(Bytes bytes, const DecodeLimits& limits);
}

// GIF, BMP, TGA, ICO, QOI, HDR and AVIF through the general raster decoder.
CodecResult<RasterImage> raster_decode(ImageFormat format, Bytes bytes, const DecodeLimits& limits);

// PNG pixel-size probe and JPEG/TIFF/BMP header sizes, read without decoding pixels.
CodecResult<std::pair<std::uint32_t, std::uint32_t>> read_stored_size(ImageFormat format, Bytes bytes,
                                                                      const DecodeLimits& limits);

}  // namespace image_codecs
