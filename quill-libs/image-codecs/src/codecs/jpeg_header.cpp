#include "codecs/jpeg_header.hpp"

#include <algorithm>
#include <cstring>

#include "codecs/text_util.hpp"
#include "metadata/metadata.hpp"

namespace image_codecs::jpeg {
namespace {

constexpr std::string_view kXmpSig("http://ns.adobe.com/xap/1.0/\0", 29);
constexpr std::string_view kExtXmpSig("http://ns.adobe.com/xmp/extension/\0", 35);
constexpr std::size_t kPhotoshopCap = 16u << 20;

bool has_length(std::uint8_t m) { return !(m == 0x01 || (m >= 0xD0 && m <= 0xD9)); }
bool is_frame(std::uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }
bool begins(Bytes seg, std::string_view sig) {
  return seg.size() >= sig.size() && std::memcmp(seg.data(), sig.data(), sig.size()) == 0;
}

CodecError early() { return CodecError::malformed(ImageFormat::Jpeg, "the file ends before any image data"); }

}  // namespace

CodecResult<MarkerWalk> walk_markers(Bytes b) {
  MarkerWalk w;
  if (b.size() < 3) return std::unexpected(early());
  std::size_t pos = 2;
  auto cut = [&]() -> CodecResult<MarkerWalk> {
    if (!w.image_data_seen) return std::unexpected(early());
    w.truncated = true;
    return w;
  };
  while (true) {
    if (pos >= b.size()) return cut();
    if (b[pos] != 0xFF) {  // stray byte where a marker belongs: skip forward to the next 0xFF
      ++pos;
      continue;
    }
    if (pos + 1 >= b.size()) return cut();
    const std::uint8_t m = b[pos + 1];
    if (m == 0xFF) {
      ++pos;
      continue;
    }
    if (m == 0xD9) return w;
    if (!has_length(m)) {
      pos += 2;
      continue;
    }
    if (b.size() - pos < 4) return cut();
    const std::size_t len = std::size_t{b[pos + 2]} << 8 | b[pos + 3];
    if (len < 2 || b.size() - pos - 2 < len) return cut();
    pos += 2 + len;
    if (m != 0xDA) continue;
    const std::size_t start = pos;
    while (true) {
      if (pos + 1 >= b.size()) {
        w.scan_bytes += b.size() - start;
        if (b.size() > start) w.image_data_seen = true;
        return cut();
      }
      if (b[pos] == 0xFF) {
        const std::uint8_t n = b[pos + 1];
        if (n != 0x00 && n != 0xFF && !(n >= 0xD0 && n <= 0xD7)) break;
      }
      ++pos;
    }
    w.scan_bytes += pos - start;
    if (pos > start) w.image_data_seen = true;
  }
}

JpegHeaderInfo read_header_info(Bytes b) {
  JpegHeaderInfo info;
  struct IccChunk {
    std::uint8_t seq, count;
    Bytes data;
  };
  std::vector<IccChunk> icc;
  ByteBuffer photoshop;
  std::optional<std::pair<float, float>> jfif;
  std::size_t pos = 2;
  while (pos + 1 < b.size()) {
    if (b[pos] != 0xFF) break;
    const std::uint8_t m = b[pos + 1];
    if (m == 0xFF) {
      ++pos;
      continue;
    }
    if (m == 0xD9 || m == 0xDA) break;
    if (!has_length(m)) {
      pos += 2;
      continue;
    }
    if (b.size() - pos < 4) break;
    const std::size_t len = std::size_t{b[pos + 2]} << 8 | b[pos + 3];
    if (len < 2 || b.size() - pos - 2 < len) break;
    const Bytes seg = b.subspan(pos + 4, len - 2);
    if (m == 0xE0 && begins(seg, std::string_view("JFIF\0", 5)) && seg.size() >= 12) {
      const unsigned unit = seg[7];
      const float x = static_cast<float>(seg[8] << 8 | seg[9]), y = static_cast<float>(seg[10] << 8 | seg[11]);
      jfif.reset();
      if (x > 0 && y > 0 && (unit == 1 || unit == 2)) jfif = unit == 1 ? std::pair{x, y} : std::pair{x * 2.54f, y * 2.54f};
    } else if (m == 0xE1 && !info.exif && begins(seg, std::string_view("Exif\0\0", 6))) {
      info.exif = ByteBuffer(seg.begin() + 6, seg.end());
    } else if (m == 0xE1 && !info.xmp && begins(seg, kXmpSig)) {
      std::string text(reinterpret_cast<const char*>(seg.data()) + kXmpSig.size(), seg.size() - kXmpSig.size());
      if (image_codecs::valid_utf8(text)) {
        while (!text.empty() && text.back() == '\0') text.pop_back();
        info.xmp = std::move(text);
      }
    } else if (m == 0xE2 && begins(seg, std::string_view("ICC_PROFILE\0", 12)) && seg.size() >= 14) {
      icc.push_back({seg[12], seg[13], seg.subspan(14)});
    } else if (m == 0xED && begins(seg, std::string_view("Photoshop 3.0\0", 14))) {
      const std::size_t room = kPhotoshopCap - std::min(kPhotoshopCap, photoshop.size());
      photoshop.insert(photoshop.end(), seg.begin() + 14, seg.begin() + 14 + std::min(room, seg.size() - 14));
    } else if (m == 0xEE && begins(seg, "Adobe")) {
      info.adobe = true;
      if (seg.size() >= 12) info.adobe_has_transform = true, info.adobe_transform = seg[11];
    } else if (is_frame(m) && !info.has_frame && seg.size() >= 6) {
      info.has_frame = true;
      info.frame_marker = m;
      info.precision = seg[0];
      info.height = static_cast<std::uint32_t>(seg[1] << 8 | seg[2]);
      info.width = static_cast<std::uint32_t>(seg[3] << 8 | seg[4]);
      info.components = seg[5];
    }
    pos += 2 + len;
  }
  if (!icc.empty()) {
    std::sort(icc.begin(), icc.end(), [](const IccChunk& a, const IccChunk& c) { return a.seq < c.seq; });
    bool ok = icc.size() == 1;
    if (!ok && icc.size() == icc[0].count) {
      ok = true;
      for (std::size_t i = 0; i < icc.size(); ++i) ok = ok && icc[i].seq == i + 1 && icc[i].count == icc.size();
    }
    if (ok) {
      ByteBuffer joined;
      for (const auto& c : icc) joined.insert(joined.end(), c.data.begin(), c.data.end());
      info.icc = std::move(joined);
    }
  }
  if (!photoshop.empty()) info.photoshop = std::move(photoshop);
  if (info.photoshop) info.resolution = metadata::photoshop_resolution(*info.photoshop);
  if (!info.resolution && info.xmp) info.resolution = metadata::xmp_resolution(*info.xmp);
  if (!info.resolution && info.exif) info.resolution = metadata::exif_resolution(*info.exif);
  if (!info.resolution) info.resolution = jfif;
  return info;
}

ByteBuffer without_extended_xmp(Bytes b) {
  ByteBuffer out;
  out.reserve(b.size());
  std::size_t pos = 2, copied = 0;
  while (pos + 3 < b.size() && b[pos] == 0xFF) {
    const std::uint8_t m = b[pos + 1];
    if (m == 0xFF) {
      ++pos;
      continue;
    }
    if (m == 0xDA || m == 0xD9) break;
    if (!has_length(m)) {
      pos += 2;
      continue;
    }
    const std::size_t len = std::size_t{b[pos + 2]} << 8 | b[pos + 3];
    if (len < 2 || b.size() - pos - 2 < len) break;
    if (m == 0xE1 && begins(b.subspan(pos + 4, len - 2), kExtXmpSig)) {
      out.insert(out.end(), b.begin() + copied, b.begin() + pos);
      copied = pos + 2 + len;
    }
    pos += 2 + len;
  }
  out.insert(out.end(), b.begin() + copied, b.end());
  return out;
}

}  // namespace image_codecs::jpeg
