#pragma once
// The single still image every codec produces or consumes, and the one error value of the library.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "image_codecs/format.hpp"

namespace image_codecs {

using ByteBuffer = std::vector<std::uint8_t>;

enum class SampleType : std::uint8_t { U8, U16, F16, F32 };
// Odd values carry alpha as their last channel; the family is the value with bit 0 cleared.
enum class ColorModel : std::uint8_t { Gray, GrayA, Rgb, Rgba, Cmyk, CmykA, Lab, LabA };

std::string_view sample_type_name(SampleType t);
std::string_view color_model_name(ColorModel m);
constexpr unsigned channels(ColorModel m) {
  constexpr unsigned kChannels[] = {1, 2, 3, 4, 4, 5, 3, 4};
  return kChannels[static_cast<unsigned>(m)];
}
constexpr unsigned bytes_per_sample(SampleType t) {
  constexpr unsigned kBytes[] = {1, 2, 2, 4};
  return kBytes[static_cast<unsigned>(t)];
}
constexpr bool has_alpha(ColorModel m) { return (static_cast<unsigned>(m) & 1u) != 0; }
constexpr bool same_family(ColorModel a, ColorModel b) {
  return (static_cast<unsigned>(a) & ~1u) == (static_cast<unsigned>(b) & ~1u);
}

struct ExtraSample {
  ByteBuffer samples;      // one sample per pixel in the image's sample type
  std::uint16_t kind = 0;  // TIFF ExtraSamples: 0 data, 1 associated alpha, 2 unassociated alpha
};

struct Cicp {
  std::uint16_t primaries = 0, transfer = 0, matrix = 0;
  bool full_range = false;
  bool operator==(const Cicp&) const = default;
};

struct ImageMetadata {
  std::vector<std::pair<std::string, std::string>> text;
  std::vector<ExtraSample> extra_samples;
  std::optional<ByteBuffer> exif;
  std::optional<std::string> xmp;
  std::optional<ByteBuffer> photoshop_resources;
  std::optional<ByteBuffer> image_source_data;
  std::optional<std::pair<float, float>> resolution_dpi;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> content_light_level;
};

namespace note {
struct FrameCount { std::optional<std::uint32_t> count; };
struct PlaneCount { std::optional<std::uint32_t> count; };
struct PartCount { std::optional<std::uint32_t> count; };
struct DisplayWindow { std::uint32_t width, height, x, y; };
struct Truncated { ImageFormat format; };
struct DeepFlattened { ImageFormat format; std::uint32_t max_samples; };
struct ElementCount { std::uint32_t count; };
struct Characteristics { std::uint8_t transfer, colorimetric; };
}  // namespace note
using DecodeNote = std::variant<note::FrameCount, note::PlaneCount, note::PartCount, note::DisplayWindow,
                                note::Truncated, note::DeepFlattened, note::ElementCount, note::Characteristics>;

struct CodecError {
  enum class Kind : std::uint8_t { UnknownFormat, Unsupported, Malformed, LimitExceeded, Encode, InvalidImage };
  Kind kind = Kind::UnknownFormat;
  ImageFormat format = ImageFormat::Png;  // meaningful for Unsupported, Malformed and Encode
  std::string message;                    // the reason of Unsupported, the message of the others

  static CodecError unknown_format() { return {Kind::UnknownFormat, ImageFormat::Png, {}}; }
  static CodecError unsupported(ImageFormat f, std::string reason) { return {Kind::Unsupported, f, std::move(reason)}; }
  static CodecError malformed(ImageFormat f, std::string m) { return {Kind::Malformed, f, std::move(m)}; }
  static CodecError limit(std::string m) { return {Kind::LimitExceeded, ImageFormat::Png, std::move(m)}; }
  static CodecError encode(ImageFormat f, std::string m) { return {Kind::Encode, f, std::move(m)}; }
  static CodecError invalid(std::string m) { return {Kind::InvalidImage, ImageFormat::Png, std::move(m)}; }

  // The text a user sees: "Png: malformed data: ...", "limit exceeded: ...".
  std::string display() const;
  // The debugging form, naming the kind and its fields.
  std::string debug() const;
};

template <class T>
using CodecResult = std::expected<T, CodecError>;
using CodecStatus = std::expected<void, CodecError>;

class RasterImage {
 public:
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  SampleType sample_type = SampleType::U8;
  ColorModel color_model = ColorModel::Gray;
  ByteBuffer pixels;
  ImageMetadata metadata;
  std::vector<DecodeNote> notes;
  std::optional<ByteBuffer> icc_profile;
  std::optional<Cicp> cicp;

  // Takes the buffer; fails when its length is not width x height x channels x bytes per sample.
  static CodecResult<RasterImage> make(std::uint32_t width, std::uint32_t height, ColorModel model, SampleType type,
                                       ByteBuffer pixels);
  static CodecResult<RasterImage> from_u16_samples(std::uint32_t width, std::uint32_t height, ColorModel model,
                                                   const std::vector<std::uint16_t>& samples);
  static CodecResult<RasterImage> from_f32_samples(std::uint32_t width, std::uint32_t height, ColorModel model,
                                                   const std::vector<float>& samples);
  std::optional<std::vector<std::uint16_t>> u16_samples() const;
  std::optional<std::vector<float>> f32_samples() const;

  std::size_t bytes_per_pixel() const { return channels(color_model) * bytes_per_sample(sample_type); }
  // A new image in the requested layout; the source is unchanged. Never fails.
  RasterImage convert(ColorModel model, SampleType type) const;
  ByteBuffer to_rgba8() const;
};

// Byte count of width x height x bytes per pixel, or none on overflow.
std::optional<std::uint64_t> checked_image_bytes(std::uint64_t width, std::uint64_t height, std::uint64_t bpp);

}  // namespace image_codecs
