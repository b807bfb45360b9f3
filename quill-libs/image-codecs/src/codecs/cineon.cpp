// Cineon: big-endian 10-bit frames, one luma or three colour channels packed three samples to a 32-bit unit.
// Other Cineon forms are refused; no metadata either way.
#include <fmt/format.h>

#include <bit>
#include <cstring>

#include "codecs/dpx.hpp"

namespace image_codecs::dpx {
namespace {

constexpr ImageFormat kF = ImageFormat::Cineon;
constexpr std::uint8_t kMagic[] = {0x80, 0x2A, 0x5F, 0xD7};

auto bad(std::string m) { return std::unexpected(CodecError::malformed(kF, std::move(m))); }
auto failed(std::string m) { return std::unexpected(CodecError::encode(kF, std::move(m))); }

}  // namespace

CodecResult<RasterImage> decode_cineon(Bytes b, const DecodeLimits& limits) {
  if (b.size() < 4 || std::memcmp(b.data(), kMagic, 4) != 0) return bad("missing the Cineon magic number (802A5FD7)");
  if (b.size() < 8) return bad("the header ends before the image data offset");
  const std::uint64_t offset = read_u32(b, 4, true);
  if (b.size() < 194) return bad("the header ends before the channel count");
  if (b.size() < 199) return bad("the header ends before the bits per pixel");
  if (b[198] != 10)
    return std::unexpected(CodecError::unsupported(kF, fmt::format("{}-bit samples (Cineon frames are 10-bit)", b[198])));
  if (b[193] != 1 && b[193] != 3)
    return std::unexpected(CodecError::unsupported(kF, fmt::format("{} channels (Cineon frames have 1 or 3)", b[193])));
  const ColorModel model = b[193] == 1 ? ColorModel::Gray : ColorModel::Rgb;
  if (b.size() < 204) return bad("the header ends before the pixels per line");
  if (b.size() < 208) return bad("the header ends before the lines per image");
  const std::uint32_t width = read_u32(b, 200, true), height = read_u32(b, 204, true);
  if (auto r = limits.check_image(width, height, model, SampleType::U16); !r) return std::unexpected(r.error());
  if (offset > b.size()) return bad("the image data offset is past the end of the file");
  const std::uint64_t n = std::uint64_t{width} * b[193], line = line_bytes(n, 10, 1);
  std::uint64_t needed = 0, count = 0;
  if (__builtin_mul_overflow(line, std::uint64_t{height}, &needed)) return std::unexpected(CodecError::limit("image too large"));
  if (needed > b.size() - offset) return bad("truncated image data");
  if (__builtin_mul_overflow(n, std::uint64_t{height}, &count) || count > SIZE_MAX / 2)
    return std::unexpected(CodecError::limit("image too large"));
  std::vector<std::uint16_t> samples(static_cast<std::size_t>(count));
  for (std::uint32_t r = 0; r < height; ++r) {
    const Bytes row = b.subspan(static_cast<std::size_t>(offset + r * line), static_cast<std::size_t>(line));
    if (auto ok = unpack_row(row, true, 10, 1, samples.data() + r * n, static_cast<std::size_t>(n), kF); !ok)
      return std::unexpected(ok.error());
  }
  scale_to_16(samples, 1023);
  return RasterImage::from_u16_samples(width, height, model, samples);
}

CodecResult<ByteBuffer> encode_cineon(const RasterImage& image, SampleType type, ColorModel model) {
  RasterImage converted;
  const RasterImage& src = in_layout(image, type, model, converted);
  if (src.color_model != ColorModel::Gray && src.color_model != ColorModel::Rgb)
    return failed(fmt::format("Cineon cannot store {}", color_model_name(src.color_model)));
  if (src.sample_type != SampleType::U16)
    return failed(fmt::format("cannot write {} samples at 10 bits", sample_type_name(src.sample_type)));
  auto samples = *src.u16_samples();
  scale_from_16(samples, 10);
  const unsigned ch = channels(src.color_model);
  const std::uint64_t n = std::uint64_t{ch} * src.width, line = line_bytes(n, 10, 1);
  std::uint64_t count = 0;
  if (__builtin_mul_overflow(n, std::uint64_t{src.height}, &count)) return failed("image too large");
  if (samples.size() != count) return failed("the image has the wrong number of samples");
  auto file = start_file(line, src.height, kMagic, kF, "Cineon");
  if (!file) return file;
  ByteBuffer& out = *file;
  put_be32(out, 8, 1024);
  put_be32(out, 12, 1024);
  std::memcpy(out.data() + 24, "V4.5", 4);
  out[193] = static_cast<std::uint8_t>(ch);
  std::memset(out.data() + 196, 0xFF, 8 * 28);
  for (unsigned c = 0; c < ch; ++c) {
    const std::size_t at = 196 + 28 * c;
    std::memset(out.data() + at, 0, 28);
    out[at + 1] = static_cast<std::uint8_t>(ch == 1 ? 0 : c + 1);
    out[at + 2] = 10;
    put_be32(out, at + 4, src.width);
    put_be32(out, at + 8, src.height);
    put_be32(out, at + 20, std::bit_cast<std::uint32_t>(1023.0f));
    put_be32(out, at + 24, std::bit_cast<std::uint32_t>(2.048f));
  }
  out[681] = 5;
  std::memset(out.data() + 972, 0xFF, 12);
  std::memset(out.data() + 1024, 0xFF, 12);
  std::memset(out.data() + 1068, 0xFF, 8);
  for (std::uint32_t r = 0; r < src.height; ++r)
    append_packed10(out, samples.data() + r * n, static_cast<std::size_t>(n));
  return file;
}

}  // namespace image_codecs::dpx
