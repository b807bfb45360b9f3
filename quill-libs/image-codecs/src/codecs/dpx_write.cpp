// DPX writing: big-endian, one image element at byte 2048, 8 or 16 bits plain or 10 and 12 bits filled method A,
// lines ending on 32-bit boundaries; descriptive header fields from the image's "DPX:" text entries.
#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "codecs/dpx.hpp"

namespace image_codecs::dpx {
namespace {

constexpr ImageFormat kF = ImageFormat::Dpx;
constexpr std::uint32_t kUndefined = 0xFFFFFFFF;

auto failed(std::string m) { return std::unexpected(CodecError::encode(kF, std::move(m))); }

std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

// The first entry under `key`, trimmed; none when metadata is not kept or the value is empty.
std::optional<std::string_view> entry(const EncodeOptions& o, const RasterImage& image, std::string_view key) {
  if (!o.keep_metadata) return std::nullopt;
  for (const auto& [k, v] : image.metadata.text)
    if (k == key) {
      const auto t = trimmed(v);
      return t.empty() ? std::nullopt : std::optional(t);
    }
  return std::nullopt;
}

// A decimal number with an optional leading "+" and nothing else.
std::optional<std::uint64_t> read_unsigned(std::string_view s, int base = 10) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '-' || s.front() == '+') return std::nullopt;
  std::uint64_t v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (r.ec != std::errc{} || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<std::uint32_t> read_time_code(std::string_view s) {
  if (s.starts_with("0x")) {
    const auto v = read_unsigned(s.substr(2), 16);
    if (!v || *v > kUndefined) return std::nullopt;
    return static_cast<std::uint32_t>(*v);
  }
  if (s.size() != 11) return std::nullopt;
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 11; ++i) {
    if (i % 3 == 2) {
      if (s[i] != ':') return std::nullopt;
      continue;
    }
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v << 4 | static_cast<std::uint32_t>(s[i] - '0');
  }
  return v;
}

std::optional<float> read_float(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  float v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (r.ec != std::errc{} || r.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

void put_text(ByteBuffer& h, std::size_t at, std::string_view text, std::size_t k) {
  const std::string f = ascii_field(text, k);
  std::memcpy(h.data() + at, f.data(), f.size());
}

Bytes as_magic(const char (&m)[5]) { return {reinterpret_cast<const std::uint8_t*>(m), 4}; }

void fill(ByteBuffer& h, std::size_t at, std::size_t n, std::uint8_t v) { std::memset(h.data() + at, v, n); }

}  // namespace

std::uint8_t metadata_code(const EncodeOptions& o, const RasterImage& image, std::string_view key) {
  const auto e = entry(o, image, key);
  if (!e) return 255;
  const auto v = read_unsigned(*e);
  return v && *v <= 255 ? static_cast<std::uint8_t>(*v) : 255;
}

CodecResult<ByteBuffer> encode(const RasterImage& image, SampleType type, ColorModel model, const EncodeOptions& o) {
  RasterImage converted;
  const RasterImage& src = in_layout(image, type, model, converted);
  std::uint8_t descriptor = 0;
  switch (src.color_model) {
    case ColorModel::Gray: descriptor = 6; break;
    case ColorModel::Rgb: descriptor = 50; break;
    case ColorModel::Rgba: descriptor = 51; break;
    default: return failed(fmt::format("DPX cannot store {}", color_model_name(src.color_model)));
  }
  static constexpr unsigned kDepths[] = {8, 10, 12, 16};
  const unsigned bits = o.dpx_depth < 4 ? kDepths[o.dpx_depth] : src.sample_type == SampleType::U8 ? 8 : 16;
  std::vector<std::uint16_t> samples;
  if (src.sample_type == SampleType::U8 && bits == 8) {
    samples.assign(src.pixels.begin(), src.pixels.end());
  } else if (src.sample_type == SampleType::U16 && bits != 8) {
    samples = *src.u16_samples();
    if (bits != 16) scale_from_16(samples, bits);
  } else {
    return failed(fmt::format("cannot write {} samples at {} bits", sample_type_name(src.sample_type), bits));
  }
  const std::uint64_t n = std::uint64_t{channels(src.color_model)} * src.width;
  if (samples.size() != n * src.height) return failed("the image has the wrong number of samples");
  const unsigned packing = bits == 10 || bits == 12 ? 1 : 0;
  const std::uint64_t line = line_bytes(n, bits, packing);
  auto file = start_file(line, src.height, as_magic("SDPX"), kF, "DPX");
  if (!file) return file;
  ByteBuffer& out = *file;
  std::memcpy(out.data() + 8, "V2.0", 4);
  put_be32(out, 20, 1);
  put_be32(out, 24, 1664);
  put_be32(out, 28, 384);
  if (auto e = entry(o, image, "DPX:CreationTime")) put_text(out, 136, *e, 23);
  put_text(out, 160, entry(o, image, "DPX:Creator").value_or("Prismadel"), 99);
  if (auto e = entry(o, image, "DPX:Project")) put_text(out, 260, *e, 199);
  if (auto e = entry(o, image, "DPX:Copyright")) put_text(out, 460, *e, 199);
  put_be32(out, 660, kUndefined);
  put_be16(out, 770, 1);
  put_be32(out, 772, src.width);
  put_be32(out, 776, src.height);
  put_be32(out, 788, kUndefined);
  put_be32(out, 792, (1u << bits) - 1);
  put_be32(out, 796, kUndefined);
  out[800] = descriptor;
  out[801] = metadata_code(o, image, "DPX:Transfer");
  out[802] = metadata_code(o, image, "DPX:Colorimetric");
  out[803] = static_cast<std::uint8_t>(bits);
  put_be16(out, 804, packing);
  put_be32(out, 808, kHeaderSize);
  fill(out, 852, 504, 0xFF);
  fill(out, 1408, 24, 0xFF);
  fill(out, 1620, 24, 0xFF);
  std::uint32_t position = kUndefined, rate = kUndefined, time_code = kUndefined;
  if (auto e = entry(o, image, "DPX:FramePosition"))
    if (auto v = read_unsigned(*e); v && *v <= kUndefined) position = static_cast<std::uint32_t>(*v);
  if (auto e = entry(o, image, "DPX:FrameRate"))
    if (auto v = read_float(*e)) rate = std::bit_cast<std::uint32_t>(*v);
  if (auto e = entry(o, image, "DPX:TimeCode"))
    if (auto v = read_time_code(*e)) time_code = *v;
  put_be32(out, 1712, position);
  fill(out, 1716, 8, 0xFF);
  put_be32(out, 1724, rate);
  put_be32(out, 1728, kUndefined);
  put_be32(out, 1920, time_code);
  fill(out, 1924, 48, 0xFF);

  for (std::uint32_t r = 0; r < src.height; ++r) {
    const std::uint16_t* row = samples.data() + r * n;
    const std::size_t start = out.size();
    if (bits == 10) {
      append_packed10(out, row, static_cast<std::size_t>(n));
    } else {
      for (std::size_t k = 0; k < n; ++k) {
        if (bits == 8) {
          out.push_back(static_cast<std::uint8_t>(row[k]));
        } else {
          const std::uint16_t v = bits == 12 ? static_cast<std::uint16_t>(row[k] << 4) : row[k];
          out.push_back(static_cast<std::uint8_t>(v >> 8));
          out.push_back(static_cast<std::uint8_t>(v));
        }
      }
    }
    out.resize(start + static_cast<std::size_t>(line));  // zero fill to the 32-bit boundary
  }
  return file;
}

}  // namespace image_codecs::dpx
