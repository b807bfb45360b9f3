#pragma once
// Reading the first image of a two-dimensional DDS texture into 8-bit pixels.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace dds {

struct ChannelField {
  bool present = false;
  std::uint32_t shift = 0, max = 0;
};

namespace format {
struct Masked {
  ChannelField fields[4];  // red (or luminance), green, blue, alpha
  unsigned bytes_per_pixel = 4;
  bool luminance = false;
};
struct Bc { int kind = 1; };  // 1 to 5
struct Unorm16 { unsigned channels = 4; };
}  // namespace format
using DdsFormat = std::variant<format::Masked, format::Bc, format::Unorm16>;

unsigned output_channels(const DdsFormat& f);

struct DdsError {
  enum class Kind { Malformed, Unsupported, InvalidInput, OutOfMemory, LimitExceeded } kind;
  std::string message;
  std::uint64_t needed = 0, limit = 0;  // OutOfMemory: needed; LimitExceeded: both
};

struct DdsHeader {
  DdsFormat format;
  std::uint64_t data_offset = 128;
  std::uint32_t flags = 0, width = 0, height = 0;
  std::span<const std::uint8_t> bytes;
};

std::expected<DdsHeader, DdsError> read_header(std::span<const std::uint8_t> bytes);
std::expected<std::vector<std::uint8_t>, DdsError> decode_pixels(const DdsHeader& header, std::uint64_t limit);

// Writing: 8-bit pixels, rows top to bottom, channels interleaved.
enum class TextureLayout : std::uint8_t { Gray, GrayA, Rgb, Rgba };
enum class DdsCompression : std::uint8_t { None, Bc1, Bc2, Bc3, Bc4, Bc5 };

// The whole file, uncompressed or block-compressed, with a full chain of box-filtered mip-map levels when asked.
std::expected<std::vector<std::uint8_t>, DdsError> write_texture(std::uint32_t width, std::uint32_t height,
                                                                 TextureLayout layout,
                                                                 std::span<const std::uint8_t> pixels, bool mipmaps,
                                                                 DdsCompression compression);

}  // namespace dds
