#include "codecs/png_write.hpp"

#include <fmt/format.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <thread>

#include "metadata/metadata.hpp"

namespace image_codecs::png {
namespace {

void put_be32(ByteBuffer& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

std::uint32_t dpi_to_ppm(float dpi) {
  const float v = std::round(dpi / 0.0254f);
  if (!(v >= 0)) return 0;
  if (v > 4294967040.0f) return 4294967295u;
  return static_cast<std::uint32_t>(v);
}

// Decodes one UTF-8 character; none on a malformed sequence.
std::optional<std::uint32_t> next_char(std::string_view s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
  if (n == 9 || s.size() - i <= n) return std::nullopt;
  std::uint32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k <= n; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += n + 1;
  return cp;
}

// Latin-1 bytes of the keyword, or none when it is not an allowed PNG keyword.
std::optional<std::string> keyword_latin1(std::string_view key) {
  std::string out;
  for (std::size_t i = 0; i < key.size();) {
    const auto cp = next_char(key, i);
    if (!cp || !((*cp >= 0x20 && *cp <= 0x7E) || (*cp >= 0xA1 && *cp <= 0xFF))) return std::nullopt;
    out.push_back(static_cast<char>(*cp));
  }
  if (out.empty() || out.size() > 79) return std::nullopt;
  return out;
}

std::optional<std::string> value_latin1(std::string_view v) {
  std::string out;
  for (std::size_t i = 0; i < v.size();) {
    const auto cp = next_char(v, i);
    if (!cp || *cp > 0xFF) return std::nullopt;
    out.push_back(static_cast<char>(*cp));
  }
  return out;
}

void put_itxt(ByteBuffer& out, std::string_view keyword, std::string_view text) {
  ByteBuffer data(keyword.begin(), keyword.end());
  data.insert(data.end(), {0, 0, 0, 0, 0});  // end of keyword, no compression, method, empty language and keyword
  data.insert(data.end(), text.begin(), text.end());
  put_chunk(out, "iTXt", data.data(), data.size());
}

}  // namespace

void put_chunk(ByteBuffer& out, const char type[4], const std::uint8_t* data, std::size_t size) {
  put_be32(out, static_cast<std::uint32_t>(size));
  const std::size_t at = out.size();
  out.insert(out.end(), type, type + 4);
  if (size) out.insert(out.end(), data, data + size);
  std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, out.data() + at, 4));
  if (size) crc = static_cast<std::uint32_t>(crc32_z(crc, data, size));
  put_be32(out, crc);
}

void put_idat(ByteBuffer& out, const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kMax = 1073741824;
  for (std::size_t at = 0; at < size; at += kMax) put_chunk(out, "IDAT", data + at, std::min(kMax, size - at));
}

std::uint8_t zlib_second_byte(std::uint8_t compression) {
  static constexpr std::uint8_t k[] = {0x01, 0x01, 0x9C, 0xDA};
  return k[std::min<std::uint8_t>(compression, 3)];
}

unsigned thread_count() { return std::clamp(std::thread::hardware_concurrency(), 1u, 32u); }

CodecResult<ByteBuffer> header_chunks(const RasterImage& image, std::uint32_t height, SampleType type, ColorModel model,
                                      const EncodeOptions& o) {
  if (static_cast<unsigned>(model) > static_cast<unsigned>(ColorModel::Rgba))
    return std::unexpected(CodecError::encode(ImageFormat::Png, fmt::format("unsupported layout {}", color_model_name(model))));
  if (type != SampleType::U8 && type != SampleType::U16)
    return std::unexpected(CodecError::encode(ImageFormat::Png, fmt::format("unsupported sample {}", sample_type_name(type))));
  if (image.cicp) {
    if (image.cicp->primaries > 255)
      return std::unexpected(CodecError::encode(ImageFormat::Png, fmt::format("CICP primaries value {} does not fit in a byte", image.cicp->primaries)));
    if (image.cicp->transfer > 255)
      return std::unexpected(CodecError::encode(ImageFormat::Png, fmt::format("CICP transfer value {} does not fit in a byte", image.cicp->transfer)));
  }
  ByteBuffer out = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  static constexpr std::uint8_t kColorType[] = {0, 4, 2, 6};
  ByteBuffer ihdr;
  put_be32(ihdr, image.width);
  put_be32(ihdr, height);
  ihdr.insert(ihdr.end(), {static_cast<std::uint8_t>(type == SampleType::U16 ? 16 : 8),
                           kColorType[static_cast<unsigned>(model)], 0, 0, static_cast<std::uint8_t>(o.interlace ? 1 : 0)});
  put_chunk(out, "IHDR", ihdr.data(), ihdr.size());
  if (o.embed_icc && image.icc_profile) {
    uLongf size = compressBound(static_cast<uLong>(image.icc_profile->size()));
    ByteBuffer data = {'_', 0, 0};
    data.resize(3 + size);
    compress2(data.data() + 3, &size, image.icc_profile->data(), static_cast<uLong>(image.icc_profile->size()), 9);
    data.resize(3 + size);
    put_chunk(out, "iCCP", data.data(), data.size());
  }
  const auto& md = image.metadata;
  if (o.keep_metadata) {
    if (md.exif) {
      const auto exif = metadata::exif_for_export(*md.exif, md.resolution_dpi, false);
      put_chunk(out, "eXIf", exif.data(), exif.size());
    }
    if (md.resolution_dpi && md.resolution_dpi->first > 0 && md.resolution_dpi->second > 0) {
      ByteBuffer phys;
      put_be32(phys, dpi_to_ppm(md.resolution_dpi->first));
      put_be32(phys, dpi_to_ppm(md.resolution_dpi->second));
      phys.push_back(1);
      put_chunk(out, "pHYs", phys.data(), phys.size());
    }
    for (const auto& [key, value] : md.text) {
      const auto k = keyword_latin1(key);
      if (!k) continue;
      if (const auto latin = value_latin1(value)) {
        ByteBuffer data(k->begin(), k->end());
        data.push_back(0);
        data.insert(data.end(), latin->begin(), latin->end());
        put_chunk(out, "tEXt", data.data(), data.size());
      } else {
        put_itxt(out, *k, value);
      }
    }
    if (md.xmp) put_itxt(out, "XML:com.adobe.xmp", metadata::xmp_for_export(*md.xmp, md.resolution_dpi));
  }
  if (image.cicp) {
    const std::uint8_t c[4] = {static_cast<std::uint8_t>(image.cicp->primaries), static_cast<std::uint8_t>(image.cicp->transfer), 0,
                               static_cast<std::uint8_t>(image.cicp->full_range ? 1 : 0)};
    put_chunk(out, "cICP", c, 4);
  }
  if (o.keep_metadata && md.content_light_level) {
    ByteBuffer c;
    put_be32(c, md.content_light_level->first);
    put_be32(c, md.content_light_level->second);
    put_chunk(out, "cLLI", c.data(), c.size());
  }
  if (o.stereo_layout != 2) put_chunk(out, "sTER", &o.stereo_layout, 1);
  return out;
}

}  // namespace image_codecs::png
