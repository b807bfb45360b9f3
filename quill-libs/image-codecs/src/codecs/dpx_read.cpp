// DPX reading: image element 1 in either byte order, 8, 10, 12 or 16 bits in every packing the format defines,
// with the header's descriptive text. Every size is checked before the one sample list is reserved.
#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "codecs/dpx.hpp"

namespace image_codecs::dpx {
namespace {

constexpr ImageFormat kF = ImageFormat::Dpx;
constexpr std::uint32_t kUndefined = 0xFFFFFFFF;

auto bad(std::string m) { return std::unexpected(CodecError::malformed(kF, std::move(m))); }
auto unsupported(std::string m) { return std::unexpected(CodecError::unsupported(kF, std::move(m))); }
auto too_large() { return std::unexpected(CodecError::limit("image too large")); }

bool mul_add(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t& out) {
  return !__builtin_mul_overflow(a, b, &out) && !__builtin_add_overflow(out, c, &out);
}

}  // namespace

CodecResult<RasterImage> decode(Bytes b, const DecodeLimits& limits) {
  if (b.size() < 4 || (std::memcmp(b.data(), "SDPX", 4) != 0 && std::memcmp(b.data(), "XPDS", 4) != 0))
    return bad("missing SDPX/XPDS magic number");
  const bool big = b[0] == 'S';
  if (b.size() < 8) return bad("the header ends before the image data offset");
  std::uint64_t offset = read_u32(b, 4, big);
  if (b.size() < 770) return bad("the header ends before the orientation");
  if (b.size() < 772) return bad("the header ends before the element count");
  const std::uint32_t elements = read_u16(b, 770, big);
  if (elements < 1 || elements > 8) return bad(fmt::format("invalid number of image elements {}", elements));
  if (b.size() < 776) return bad("the header ends before the line length");
  const std::uint32_t width = read_u32(b, 772, big);
  if (b.size() < 780) return bad("the header ends before the line count");
  const std::uint32_t height = read_u32(b, 776, big);
  if (b.size() < 816) return bad("the header ends before image element 1");
  if (const auto o = read_u32(b, 808, big); o != 0 && o != kUndefined) offset = o;
  std::uint32_t padding = read_u32(b, 812, big);
  if (padding == kUndefined) padding = 0;
  const std::uint32_t sign = read_u32(b, 780, big);
  const unsigned descriptor = b[800], bits = b[803];
  const std::uint8_t transfer = b[801], colorimetric = b[802];
  const unsigned packing = read_u16(b, 804, big), encoding = read_u16(b, 806, big);

  ColorModel model;
  switch (descriptor) {
    case 6: model = ColorModel::Gray; break;
    case 50: model = ColorModel::Rgb; break;
    case 51: model = ColorModel::Rgba; break;
    default:
      return unsupported(fmt::format("descriptor {} is not supported (only 6 luma, 50 RGB and 51 RGBA)", descriptor));
  }
  if (sign == 1) return unsupported("data sign 1 (signed samples) is not supported");
  if (encoding != 0) return unsupported(fmt::format("encoding {} (run-length encoded data) is not supported", encoding));
  const bool packing_ok = bits == 10 ? packing <= 2 : bits == 12 ? packing <= 1 : packing == 0;
  if (bits != 8 && bits != 10 && bits != 12 && bits != 16)
    return unsupported(fmt::format("bit size {} is not supported (only 8, 10, 12 and 16)", bits));
  if (!packing_ok) return unsupported(fmt::format("packing {} is not supported at {} bits", packing, bits));

  if (auto r = limits.check_dimensions(width, height); !r) return std::unexpected(r.error());
  const std::uint64_t decoded =
      saturating_mul(saturating_mul(std::uint64_t{width} * height, channels(model)), bits == 8 ? 1 : 2);
  if (decoded > limits.max_alloc)
    return std::unexpected(CodecError::limit(fmt::format("{} bytes exceed max_alloc {}", decoded, limits.max_alloc)));
  if (offset > b.size()) return bad("the image data offset is past the end of the file");
  const std::uint64_t available = b.size() - offset;

  const std::uint64_t n = std::uint64_t{width} * channels(model);
  std::uint64_t line = line_bytes(n, bits, packing), stride = 0, needed = 0;
  if (__builtin_add_overflow(line, std::uint64_t{padding}, &stride)) return too_large();
  const std::uint64_t tight = n * bits / 8;
  if ((bits == 8 || bits == 16) && padding == 0 && line != tight &&
      (!mul_add(stride, height - 1, line, needed) || needed > available)) {
    // Writers that pack lines without rounding to 32-bit units: take them tight when rounded ones would not fit.
    line = stride = tight;
  }
  if (!mul_add(stride, height - 1, line, needed)) return too_large();
  if (needed > available) return bad("truncated image data");

  std::uint64_t count = 0;
  if (__builtin_mul_overflow(n, std::uint64_t{height}, &count) || count > SIZE_MAX / 2) return too_large();
  std::vector<std::uint16_t> samples(static_cast<std::size_t>(count));
  const Bytes data = b.subspan(static_cast<std::size_t>(offset));
  for (std::uint32_t r = 0; r < height; ++r) {
    const Bytes row = data.subspan(static_cast<std::size_t>(r * stride), static_cast<std::size_t>(line));
    if (auto ok = unpack_row(row, big, bits, packing, samples.data() + r * n, static_cast<std::size_t>(n), kF); !ok)
      return std::unexpected(ok.error());
  }

  CodecResult<RasterImage> img = std::unexpected(CodecError::invalid("no image"));
  if (bits == 8) {
    ByteBuffer px(samples.size());
    std::transform(samples.begin(), samples.end(), px.begin(), [](std::uint16_t v) { return static_cast<std::uint8_t>(v); });
    img = RasterImage::make(width, height, model, SampleType::U8, std::move(px));
  } else {
    if (bits != 16) scale_to_16(samples, (1u << bits) - 1);
    img = RasterImage::from_u16_samples(width, height, model, samples);
  }
  if (!img) return img;
  if (elements >= 2) img->notes.push_back(note::ElementCount{elements});
  if (transfer != 255 || colorimetric != 255) img->notes.push_back(note::Characteristics{transfer, colorimetric});
  img->metadata.text = read_text_metadata(b, big, transfer, colorimetric);
  return img;
}

}  // namespace image_codecs::dpx
