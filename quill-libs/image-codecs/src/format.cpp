#include "image_codecs/format.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace image_codecs {
namespace {

bool starts_with(Bytes b, std::size_t at, std::string_view sig) {
  return b.size() >= at + sig.size() && std::memcmp(b.data() + at, sig.data(), sig.size()) == 0;
}
std::uint16_t le16(Bytes b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }
std::uint32_t be32(Bytes b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

bool is_pnm_start(Bytes b) {
  if (b.size() < 3 || b[0] != 'P') return false;
  const char k = static_cast<char>(b[1]);
  if (!((k >= '1' && k <= '7') || k == 'F' || k == 'f')) return false;
  const std::uint8_t w = b[2];
  return w == 0x09 || w == 0x0A || w == 0x0C || w == 0x0D || w == 0x20;
}

// Brands of an ISO "ftyp" box: major brand, then the compatible ones after the minor version.
template <class Pred>
bool any_brand(Bytes b, Pred pred, bool major_first) {
  if (b.size() < 12 || !starts_with(b, 4, "ftyp")) return false;
  const std::uint32_t size = be32(b, 0);
  std::size_t end = 12;
  if (size >= 12) end = std::min<std::size_t>({size, b.size(), 64}) / 4 * 4;
  auto brand = [&](std::size_t at) { return std::string_view(reinterpret_cast<const char*>(b.data() + at), 4); };
  if (major_first && pred(brand(8))) return true;
  for (std::size_t at = major_first ? 16 : 8; at + 4 <= end; at += 4) {
    if (at == 12) continue;
    if (pred(brand(at))) return true;
  }
  return false;
}

}  // namespace

std::string_view format_name(ImageFormat f) {
  static constexpr std::array<std::string_view, kFormatCount> kNames = {
      "Png", "Jpeg", "Tiff", "WebP", "Gif", "Bmp", "Tga", "Ico", "Pnm", "Pcx", "Xpm", "Dds", "Qoi", "OpenExr",
      "Hdr", "Avif", "Heif", "Fits", "Dpx", "Jxl", "Cineon", "Dicom", "Iff", "Jp2", "SunRaster", "Sgi", "JpegLs"};
  const auto i = static_cast<std::size_t>(f);
  return i < kNames.size() ? kNames[i] : std::string_view("Unknown");
}

bool jpegls::is_jpegls(Bytes b) {
  if (b.size() < 2 || b[0] != 0xFF || b[1] != 0xD8) return false;
  std::size_t pos = 2;
  for (int markers = 0; markers < 64; ++markers) {
    if (b.size() - pos < 2 || b[pos] != 0xFF) return false;
    const std::uint8_t code = b[pos + 1];
    if (code == 0xF7) return true;
    if (code == 0xFF) {
      pos += 1;
    } else if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) {
      pos += 2;
    } else if ((code >= 0xC0 && code <= 0xCF) || (code >= 0xD9 && code <= 0xDF)) {
      return false;
    } else {
      if (b.size() - pos < 4) return false;
      pos += 2 + (std::size_t{b[pos + 2]} << 8 | b[pos + 3]);
      if (pos > b.size()) return false;
    }
  }
  return false;
}

bool pcx::is_pcx_header(Bytes b) {
  if (b.size() < 128 || b[0] != 10) return false;
  if (!(b[1] == 0 || (b[1] >= 2 && b[1] <= 5)) || b[2] != 1) return false;
  const unsigned bits = b[3];
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return false;
  const unsigned xmin = le16(b, 4), ymin = le16(b, 6), xmax = le16(b, 8), ymax = le16(b, 10);
  if (xmax < xmin || ymax < ymin) return false;
  const unsigned planes = b[65];
  if (planes < 1 || planes > 4) return false;
  const std::uint64_t bpl = le16(b, 66);
  const std::uint64_t width = xmax - xmin + 1;
  if (bpl == 0 || bpl < (width * bits + 7) / 8) return false;
  return bits == 8 ? (planes == 1 || planes == 3 || planes == 4) : planes * bits <= 4;
}

bool is_avif_brand(Bytes b) {
  return any_brand(b, [](std::string_view s) { return s == "avif" || s == "avis"; }, true);
}

bool is_heif_brand(Bytes b) {
  static constexpr std::string_view kHeif[] = {"heic", "heim", "heis", "heix", "hevc", "hevx", "mif1", "miaf", "msf1"};
  return any_brand(b, [](std::string_view s) { return std::find(std::begin(kHeif), std::end(kHeif), s) != std::end(kHeif); },
                   true);
}

bool is_iff_header(Bytes b) {
  return b.size() >= 12 && starts_with(b, 0, "FORM") && (starts_with(b, 8, "ILBM") || starts_with(b, 8, "PBM "));
}

bool is_tga_header(Bytes b) {
  const std::size_t n = b.size();
  if (n < 18) return false;
  if (n >= 26 && std::memcmp(b.data() + n - 18, "TRUEVISION-XFILE.\0", 18) == 0) return true;
  const unsigned type = b[2], cmap_type = b[1], cmap_len = le16(b, 5), entry = b[7];
  if (!(type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11)) return false;
  if (cmap_type == 0) {
    if (cmap_len != 0 || entry != 0 || type == 1 || type == 9) return false;
  } else if (cmap_type == 1) {
    if (!(type == 1 || type == 9) || cmap_len == 0) return false;
    if (!(entry == 15 || entry == 16 || entry == 24 || entry == 32)) return false;
  } else {
    return false;
  }
  if (le16(b, 12) == 0 || le16(b, 14) == 0) return false;
  const unsigned depth = b[16];
  bool depth_ok = false;
  if (type == 1 || type == 9) depth_ok = depth == 8;
  if (type == 3 || type == 11) depth_ok = depth == 8 || depth == 16;
  if (type == 2 || type == 10) depth_ok = depth == 15 || depth == 16 || depth == 24 || depth == 32;
  return depth_ok && b[17] < 64;
}

std::optional<ImageFormat> identify(Bytes b) {
  using F = ImageFormat;
  const std::size_t n = b.size();
  static constexpr std::uint8_t kPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  if (n >= 8 && std::memcmp(b.data(), kPng, 8) == 0) return F::Png;
  if (jpegls::is_jpegls(b)) return F::JpegLs;
  if (n < 2) return std::nullopt;
  if (n == 2) return (b[0] == 0xFF && b[1] == 0x0A) ? std::optional(F::Jxl) : std::nullopt;
  if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return F::Jpeg;
  if (b[0] == 0xFF && b[1] == 0x0A) return F::Jxl;
  static constexpr std::uint8_t kJxlBox[] = {0, 0, 0, 0x0C, 0x4A, 0x58, 0x4C, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
  static constexpr std::uint8_t kJp2Box[] = {0, 0, 0, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
  if (n >= 12 && std::memcmp(b.data(), kJxlBox, 12) == 0) return F::Jxl;
  if (n >= 12 && std::memcmp(b.data(), kJp2Box, 12) == 0) return F::Jp2;
  const bool skip_to_pnm = n == 3;
  if (!skip_to_pnm) {
    auto sig4 = [&](std::uint8_t a, std::uint8_t c, std::uint8_t d, std::uint8_t e) {
      return b[0] == a && b[1] == c && b[2] == d && b[3] == e;
    };
    if (sig4(0xFF, 0x4F, 0xFF, 0x51)) return F::Jp2;
    if (sig4(0x49, 0x49, 0x2A, 0) || sig4(0x4D, 0x4D, 0, 0x2A) || sig4(0x49, 0x49, 0x2B, 0) || sig4(0x4D, 0x4D, 0, 0x2B))
      return F::Tiff;
    if (n >= 12 && starts_with(b, 0, "RIFF") && starts_with(b, 8, "WEBP")) return F::WebP;
    if (starts_with(b, 0, "GIF87a") || starts_with(b, 0, "GIF89a")) return F::Gif;
    if (starts_with(b, 0, "qoif")) return F::Qoi;
    if (starts_with(b, 0, "DDS ")) return F::Dds;
    if (sig4(0x76, 0x2F, 0x31, 0x01)) return F::OpenExr;
    if (starts_with(b, 0, "#?RADIANCE") || starts_with(b, 0, "#?RGBE")) return F::Hdr;
    if (n >= 12 && starts_with(b, 4, "ftyp")) {
      if (is_avif_brand(b)) return F::Avif;
      if (is_heif_brand(b)) return F::Heif;
    }
    if (n >= 14 && b[0] == 'B' && b[1] == 'M') return F::Bmp;
    bool pnm_allowed = true;
    if (n >= 6 && sig4(0, 0, 1, 0)) {
      if (b[4] != 0 || b[5] != 0) return F::Ico;
      pnm_allowed = false;
    }
    if (pnm_allowed && is_pnm_start(b)) return F::Pnm;
    if (starts_with(b, 0, "SDPX") || starts_with(b, 0, "XPDS")) return F::Dpx;
    if (sig4(0x80, 0x2A, 0x5F, 0xD7)) return F::Cineon;
    if (n >= 132 && starts_with(b, 128, "DICM")) return F::Dicom;
  } else if (is_pnm_start(b)) {
    return F::Pnm;
  }
  if (is_iff_header(b)) return F::Iff;
  if (starts_with(b, 0, "SIMPLE  =")) return F::Fits;
  if (starts_with(b, 0, "/* XPM */")) return F::Xpm;
  if (starts_with(b, 0, "! XPM2\n") || starts_with(b, 0, "! XPM2\r\n")) return F::Xpm;
  if (pcx::is_pcx_header(b)) return F::Pcx;
  if (is_tga_header(b)) return F::Tga;
  return std::nullopt;
}

}  // namespace image_codecs
