#include "image_codecs/image.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "image_codecs/color.hpp"

namespace image_codecs {
namespace {

float read_sample(const std::uint8_t* p, SampleType t) {
  switch (t) {
    case SampleType::U8: return static_cast<float>(*p) / 255.0f;
    case SampleType::U16: return static_cast<float>(p[0] | p[1] << 8) / 65535.0f;
    case SampleType::F16: return half_to_float(static_cast<std::uint16_t>(p[0] | p[1] << 8));
    case SampleType::F32: {
      std::uint32_t u;
      std::memcpy(&u, p, 4);
      return std::bit_cast<float>(u);
    }
  }
  return 0.0f;
}

double round_half_away(double v) { return std::round(v); }

void write_sample(std::uint8_t* p, SampleType t, float v) {
  switch (t) {
    case SampleType::U8: {
      if (std::isnan(v)) v = 0;
      *p = static_cast<std::uint8_t>(std::clamp(round_half_away(std::clamp(v, 0.0f, 1.0f) * 255.0), 0.0, 255.0));
      break;
    }
    case SampleType::U16: {
      if (std::isnan(v)) v = 0;
      const auto u = static_cast<std::uint16_t>(
          std::clamp(round_half_away(std::clamp(v, 0.0f, 1.0f) * 65535.0), 0.0, 65535.0));
      p[0] = static_cast<std::uint8_t>(u);
      p[1] = static_cast<std::uint8_t>(u >> 8);
      break;
    }
    case SampleType::F16: {
      const std::uint16_t h = float_to_half(v);
      p[0] = static_cast<std::uint8_t>(h);
      p[1] = static_cast<std::uint8_t>(h >> 8);
      break;
    }
    case SampleType::F32: {
      const auto u = std::bit_cast<std::uint32_t>(v);
      std::memcpy(p, &u, 4);
      break;
    }
  }
}

std::uint32_t read_int(const std::uint8_t* p, SampleType t) { return t == SampleType::U8 ? *p : (p[0] | p[1] << 8); }
void write_int(std::uint8_t* p, SampleType t, std::uint32_t v) {
  if (t == SampleType::U8) {
    *p = static_cast<std::uint8_t>(v);
  } else {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
  }
}
std::uint32_t map_int(std::uint32_t v, SampleType from, SampleType to) {
  if (from == to) return v;
  if (from == SampleType::U8) return v * 257;
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(v + 128) * 0xFF0100ull) >> 32);
}
bool is_int(SampleType t) { return t == SampleType::U8 || t == SampleType::U16; }

std::array<float, 3> to_rgb(ColorModel family, const float* c) {
  switch (static_cast<ColorModel>(static_cast<unsigned>(family) & ~1u)) {
    case ColorModel::Gray: return {c[0], c[0], c[0]};
    case ColorModel::Cmyk: return {(1 - c[0]) * (1 - c[3]), (1 - c[1]) * (1 - c[3]), (1 - c[2]) * (1 - c[3])};
    case ColorModel::Lab: return lab_to_rgb(c[0], c[1], c[2]);
    default: return {c[0], c[1], c[2]};
  }
}

void from_rgb(ColorModel family, const std::array<float, 3>& rgb, float* out) {
  const float r = rgb[0], g = rgb[1], b = rgb[2];
  switch (static_cast<ColorModel>(static_cast<unsigned>(family) & ~1u)) {
    case ColorModel::Gray: out[0] = (r * 0.2126f + g * 0.7152f) + b * 0.0722f; break;
    case ColorModel::Cmyk: {
      const float k = 1 - std::fmax(std::fmax(r, g), b);
      if (k >= 1) {
        out[0] = out[1] = out[2] = 0;
        out[3] = 1;
      } else {
        out[0] = (1 - r - k) / (1 - k);
        out[1] = (1 - g - k) / (1 - k);
        out[2] = (1 - b - k) / (1 - k);
        out[3] = k;
      }
      break;
    }
    case ColorModel::Lab: {
      const auto lab = rgb_to_lab(r, g, b);
      std::copy(lab.begin(), lab.end(), out);
      break;
    }
    default: out[0] = r, out[1] = g, out[2] = b; break;
  }
}

unsigned color_channels(ColorModel m) { return channels(m) - (has_alpha(m) ? 1 : 0); }

ByteBuffer convert_pixels(const RasterImage& src, ColorModel to_m, SampleType to_t) {
  const ColorModel from_m = src.color_model;
  const SampleType from_t = src.sample_type;
  const std::size_t n = std::size_t{src.width} * src.height;
  const unsigned sc = channels(from_m), dc = channels(to_m);
  const unsigned sb = bytes_per_sample(from_t), db = bytes_per_sample(to_t);
  ByteBuffer out(n * dc * db);
  const std::uint8_t* s = src.pixels.data();
  std::uint8_t* d = out.data();
  const bool target_is_twin = !has_alpha(from_m) && static_cast<unsigned>(to_m) == static_cast<unsigned>(from_m) + 1;

  if (from_t == to_t && target_is_twin) {
    std::uint8_t opaque[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    if (to_t == SampleType::F16) opaque[0] = 0x00, opaque[1] = 0x3C;
    if (to_t == SampleType::F32) {
      const auto one = std::bit_cast<std::uint32_t>(1.0f);
      std::memcpy(opaque, &one, 4);
    }
    const std::size_t spx = sc * sb;
    for (std::size_t i = 0; i < n; ++i) {
      std::memcpy(d + i * (spx + db), s + i * spx, spx);
      std::memcpy(d + i * (spx + db) + spx, opaque, db);
    }
    return out;
  }

  const bool gray_to_rgb = same_family(from_m, ColorModel::Gray) && same_family(to_m, ColorModel::Rgb);
  if (is_int(from_t) && is_int(to_t) && (same_family(from_m, to_m) || gray_to_rgb)) {
    const unsigned scc = color_channels(from_m), dcc = color_channels(to_m);
    const std::uint32_t full = to_t == SampleType::U8 ? 0xFF : 0xFFFF;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t* sp = s + i * sc * sb;
      std::uint8_t* dp = d + i * dc * db;
      for (unsigned c = 0; c < dcc; ++c) {
        const unsigned from_c = scc == 1 ? 0 : c;
        write_int(dp + c * db, to_t, map_int(read_int(sp + from_c * sb, from_t), from_t, to_t));
      }
      if (has_alpha(to_m))
        write_int(dp + dcc * db, to_t,
                  has_alpha(from_m) ? map_int(read_int(sp + scc * sb, from_t), from_t, to_t) : full);
    }
    return out;
  }

  float in[5], res[5];
  const unsigned scc = color_channels(from_m), dcc = color_channels(to_m);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* sp = s + i * sc * sb;
    std::uint8_t* dp = d + i * dc * db;
    for (unsigned c = 0; c < sc; ++c) in[c] = read_sample(sp + c * sb, from_t);
    const float alpha = has_alpha(from_m) ? in[scc] : 1.0f;
    if (same_family(from_m, to_m)) {
      std::copy(in, in + dcc, res);
    } else {
      from_rgb(to_m, to_rgb(from_m, in), res);
    }
    if (has_alpha(to_m)) res[dcc] = alpha;
    for (unsigned c = 0; c < dc; ++c) write_sample(dp + c * db, to_t, res[c]);
  }
  return out;
}

}  // namespace

std::string_view sample_type_name(SampleType t) {
  static constexpr std::string_view k[] = {"U8", "U16", "F16", "F32"};
  return k[static_cast<unsigned>(t) & 3];
}
std::string_view color_model_name(ColorModel m) {
  static constexpr std::string_view k[] = {"Gray", "GrayA", "Rgb", "Rgba", "Cmyk", "CmykA", "Lab", "LabA"};
  return k[static_cast<unsigned>(m) & 7];
}

std::string CodecError::display() const {
  switch (kind) {
    case Kind::UnknownFormat: return "unrecognized image format";
    case Kind::Unsupported: return fmt::format("{}: {}", format_name(format), message);
    case Kind::Malformed: return fmt::format("{}: malformed data: {}", format_name(format), message);
    case Kind::LimitExceeded: return fmt::format("limit exceeded: {}", message);
    case Kind::Encode: return fmt::format("{}: encode failed: {}", format_name(format), message);
    case Kind::InvalidImage: return fmt::format("invalid image: {}", message);
  }
  return message;
}

std::string CodecError::debug() const {
  switch (kind) {
    case Kind::UnknownFormat: return "UnknownFormat";
    case Kind::Unsupported: return fmt::format("Unsupported {{ format: {}, reason: {:?} }}", format_name(format), message);
    case Kind::Malformed: return fmt::format("Malformed {{ format: {}, message: {:?} }}", format_name(format), message);
    case Kind::LimitExceeded: return fmt::format("LimitExceeded({:?})", message);
    case Kind::Encode: return fmt::format("Encode {{ format: {}, message: {:?} }}", format_name(format), message);
    case Kind::InvalidImage: return fmt::format("InvalidImage({:?})", message);
  }
  return message;
}

std::optional<std::uint64_t> checked_image_bytes(std::uint64_t w, std::uint64_t h, std::uint64_t bpp) {
  std::uint64_t px, total;
  if (__builtin_mul_overflow(w, h, &px) || __builtin_mul_overflow(px, bpp, &total)) return std::nullopt;
  return total;
}

CodecResult<RasterImage> RasterImage::make(std::uint32_t width, std::uint32_t height, ColorModel model,
                                           SampleType type, ByteBuffer pixels) {
  const auto expected = checked_image_bytes(width, height, std::uint64_t{channels(model)} * bytes_per_sample(type));
  if (!expected) return std::unexpected(CodecError::invalid("image size overflows usize"));
  if (pixels.size() != *expected)
    return std::unexpected(CodecError::invalid(fmt::format("buffer has {} bytes, expected {} for {}x{} {} {}",
                                                           pixels.size(), *expected, width, height,
                                                           color_model_name(model), sample_type_name(type))));
  RasterImage img;
  img.width = width;
  img.height = height;
  img.color_model = model;
  img.sample_type = type;
  img.pixels = std::move(pixels);
  return img;
}

CodecResult<RasterImage> RasterImage::from_u16_samples(std::uint32_t w, std::uint32_t h, ColorModel m,
                                                       const std::vector<std::uint16_t>& samples) {
  ByteBuffer bytes(samples.size() * 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    bytes[2 * i] = static_cast<std::uint8_t>(samples[i]);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(samples[i] >> 8);
  }
  return make(w, h, m, SampleType::U16, std::move(bytes));
}

CodecResult<RasterImage> RasterImage::from_f32_samples(std::uint32_t w, std::uint32_t h, ColorModel m,
                                                       const std::vector<float>& samples) {
  ByteBuffer bytes(samples.size() * 4);
  for (std::size_t i = 0; i < samples.size(); ++i) write_sample(bytes.data() + 4 * i, SampleType::F32, samples[i]);
  return make(w, h, m, SampleType::F32, std::move(bytes));
}

std::optional<std::vector<std::uint16_t>> RasterImage::u16_samples() const {
  if (sample_type != SampleType::U16) return std::nullopt;
  std::vector<std::uint16_t> out(pixels.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint16_t>(pixels[2 * i] | pixels[2 * i + 1] << 8);
  return out;
}

std::optional<std::vector<float>> RasterImage::f32_samples() const {
  if (sample_type != SampleType::F32) return std::nullopt;
  std::vector<float> out(pixels.size() / 4);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = read_sample(pixels.data() + 4 * i, SampleType::F32);
  return out;
}

RasterImage RasterImage::convert(ColorModel model, SampleType type) const {
  RasterImage out;
  out.width = width;
  out.height = height;
  out.color_model = model;
  out.sample_type = type;
  out.pixels = (model == color_model && type == sample_type) ? pixels : convert_pixels(*this, model, type);
  out.metadata = metadata;
  if (type != sample_type) {
    const std::size_t plane = std::size_t{width} * height * bytes_per_sample(sample_type);
    for (auto& extra : out.metadata.extra_samples) {
      if (extra.samples.size() != plane) continue;
      RasterImage one;
      one.width = width;
      one.height = height;
      one.color_model = ColorModel::Gray;
      one.sample_type = sample_type;
      one.pixels = std::move(extra.samples);
      extra.samples = convert_pixels(one, ColorModel::Gray, type);
    }
  }
  out.notes = notes;
  // Grey to RGB counts as a change of family: the profile no longer describes the samples.
  if (same_family(model, color_model)) {
    out.icc_profile = icc_profile;
    out.cicp = cicp;
  }
  return out;
}

ByteBuffer RasterImage::to_rgba8() const {
  if (color_model == ColorModel::Rgba && sample_type == SampleType::U8) return pixels;
  return convert_pixels(*this, ColorModel::Rgba, SampleType::U8);
}

}  // namespace image_codecs
