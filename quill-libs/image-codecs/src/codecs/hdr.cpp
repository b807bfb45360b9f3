// Radiance RGBE (.hdr) reading: header lines, the "-Y H +X W" resolution line, and flat or run-length scanlines.
// Every count is checked against the bytes left, so damaged run lengths end in an error, never in a loop.
#include <fmt/format.h>

#include <cstdio>
#include <cmath>
#include <cstring>

#include "codecs/codecs.hpp"

namespace image_codecs::hdr {
namespace {

CodecError bad(std::string m) { return CodecError::malformed(ImageFormat::Hdr, std::move(m)); }

std::optional<std::string_view> next_line(Bytes b, std::size_t& pos) {
  if (pos >= b.size()) return std::nullopt;
  const auto* start = reinterpret_cast<const char*>(b.data() + pos);
  const auto* nl = static_cast<const char*>(std::memchr(start, '\n', b.size() - pos));
  if (!nl) return std::nullopt;
  std::string_view line(start, static_cast<std::size_t>(nl - start));
  pos += line.size() + 1;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

void to_float(const std::uint8_t* rgbe, float* out) {
  if (rgbe[3] == 0) {
    out[0] = out[1] = out[2] = 0;
    return;
  }
  const float f = std::ldexp(1.0f, rgbe[3] - (128 + 8));
  for (int c = 0; c < 3; ++c) out[c] = rgbe[c] * f;
}

}  // namespace

CodecResult<RasterImage> decode(Bytes b, const DecodeLimits& limits) {
  std::size_t pos = 0;
  const auto magic = next_line(b, pos);
  if (!magic || (magic->rfind("#?RADIANCE", 0) != 0 && magic->rfind("#?RGBE", 0) != 0)) return std::unexpected(bad("missing Radiance header"));
  while (true) {
    const auto line = next_line(b, pos);
    if (!line) return std::unexpected(bad("the header does not end"));
    if (line->empty()) break;
    if (line->rfind("FORMAT=", 0) == 0 && *line != "FORMAT=32-bit_rle_rgbe")
      return std::unexpected(CodecError::unsupported(ImageFormat::Hdr, fmt::format("pixel format {}", line->substr(7))));
  }
  const auto res = next_line(b, pos);
  if (!res) return std::unexpected(bad("missing resolution line"));
  unsigned h = 0, w = 0;
  char ya[3] = {}, xa[3] = {};
  if (std::sscanf(std::string(*res).c_str(), "%2s %u %2s %u", ya, &h, xa, &w) != 4 || std::strcmp(ya, "-Y") != 0 ||
      std::strcmp(xa, "+X") != 0)
    return std::unexpected(CodecError::unsupported(ImageFormat::Hdr, "only the -Y H +X W scan order is read"));
  if (auto r = limits.check_image(w, h, ColorModel::Rgb, SampleType::F32); !r) return std::unexpected(r.error());
  // Run-length data packs at most about 64 to 1; refuse headers that promise far more than the file holds.
  if (auto r = DecodeLimits::check_file_holds(std::uint64_t{w} * h * 12, b.size(), 16384); !r) return std::unexpected(r.error());
  auto pixels = try_zeroed_buffer(std::uint64_t{w} * h * 12);
  if (!pixels) return std::unexpected(pixels.error());
  auto* out = reinterpret_cast<float*>(pixels->data());
  ByteBuffer line(std::size_t{w} * 4);
  for (unsigned y = 0; y < h; ++y) {
    const bool rle = w >= 8 && w < 32768 && b.size() - pos >= 4 && b[pos] == 2 && b[pos + 1] == 2 && ((b[pos + 2] << 8) | b[pos + 3]) == static_cast<int>(w);
    if (rle) {
      pos += 4;
      for (int c = 0; c < 4; ++c) {
        for (unsigned x = 0; x < w;) {
          if (pos >= b.size()) return std::unexpected(bad("the scanlines end early"));
          unsigned count = b[pos++];
          if (count > 128) {
            count -= 128;
            if (count > w - x || pos >= b.size()) return std::unexpected(bad("bad run length"));
            const std::uint8_t v = b[pos++];
            for (unsigned k = 0; k < count; ++k) line[(x++) * 4 + c] = v;
          } else {
            if (count == 0 || count > w - x || b.size() - pos < count) return std::unexpected(bad("bad run length"));
            for (unsigned k = 0; k < count; ++k) line[(x++) * 4 + c] = b[pos++];
          }
        }
      }
    } else {
      if (b.size() - pos < line.size()) return std::unexpected(bad("the scanlines end early"));
      std::memcpy(line.data(), b.data() + pos, line.size());
      pos += line.size();
    }
    for (unsigned x = 0; x < w; ++x) to_float(line.data() + x * 4, out + (std::size_t{y} * w + x) * 3);
  }
  return RasterImage::make(w, h, ColorModel::Rgb, SampleType::F32, std::move(*pixels));
}

}  // namespace image_codecs::hdr
