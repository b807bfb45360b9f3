// DDS textures through the texture reader, with its failures turned into codec errors.
#include <fmt/format.h>

#include "codecs/codecs.hpp"
#include "dds/dds.hpp"

namespace image_codecs::dds_glue {
namespace {

CodecError convert(const dds::DdsError& e) {
  switch (e.kind) {
    case dds::DdsError::Kind::Malformed: return CodecError::malformed(ImageFormat::Dds, e.message);
    case dds::DdsError::Kind::Unsupported: return CodecError::unsupported(ImageFormat::Dds, e.message);
    case dds::DdsError::Kind::InvalidInput: return CodecError::encode(ImageFormat::Dds, e.message);
    case dds::DdsError::Kind::OutOfMemory:
      return CodecError::limit(fmt::format("cannot allocate {} elements for the image", e.needed));
    case dds::DdsError::Kind::LimitExceeded:
      return CodecError::limit(fmt::format("decoded texture requires {} bytes, exceeding limit {}", e.needed, e.limit));
  }
  return CodecError::malformed(ImageFormat::Dds, e.message);
}

}  // namespace

CodecResult<RasterImage> decode(Bytes bytes, const DecodeLimits& limits) {
  auto header = dds::read_header(bytes);
  if (!header) return std::unexpected(convert(header.error()));
  const unsigned ch = dds::output_channels(header->format);
  const ColorModel model = ch == 1 ? ColorModel::Gray : ch == 2 ? ColorModel::GrayA : ch == 3 ? ColorModel::Rgb : ColorModel::Rgba;
  if (auto r = limits.check_bytes(header->width, header->height, ch); !r) return std::unexpected(r.error());
  auto pixels = dds::decode_pixels(*header, limits.max_alloc);
  if (!pixels) return std::unexpected(convert(pixels.error()));
  return RasterImage::make(header->width, header->height, model, SampleType::U8, std::move(*pixels));
}

}  // namespace image_codecs::dds_glue
