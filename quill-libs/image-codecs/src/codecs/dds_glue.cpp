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

CodecResult<ByteBuffer> encode(const RasterImage& image, SampleType type, ColorModel model, const EncodeOptions& options) {
  static constexpr const char* kCompNames[] = {"none", "bc1", "bc2", "bc3", "bc4", "bc5"};
  if (options.dds_format > 5)
    return std::unexpected(CodecError::encode(ImageFormat::Dds, fmt::format("unknown DDS compression {}", options.dds_format)));
  RasterImage converted;
  const RasterImage& src = in_layout(image, type, model, converted);
  if (src.sample_type != SampleType::U8)
    return std::unexpected(CodecError::encode(ImageFormat::Dds, "the image was not converted to 8 bits per channel"));
  dds::TextureLayout layout;
  switch (src.color_model) {
    case ColorModel::Gray: layout = dds::TextureLayout::Gray; break;
    case ColorModel::GrayA: layout = dds::TextureLayout::GrayA; break;
    case ColorModel::Rgb: layout = dds::TextureLayout::Rgb; break;
    case ColorModel::Rgba: layout = dds::TextureLayout::Rgba; break;
    default:
      return std::unexpected(CodecError::encode(ImageFormat::Dds, fmt::format("{} pixels can't be written as `{}`",
                                                                              color_model_name(src.color_model),
                                                                              kCompNames[options.dds_format])));
  }
  auto file = dds::write_texture(src.width, src.height, layout, src.pixels, options.dds_flag != 0,
                                 static_cast<dds::DdsCompression>(options.dds_format));
  if (!file) return std::unexpected(convert(file.error()));
  return std::move(*file);
}

}  // namespace image_codecs::dds_glue
