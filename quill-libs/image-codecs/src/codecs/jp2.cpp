// JPEG 2000 reading (JP2 boxes or a bare codestream) through OpenJPEG. The container and the main header are
// checked, and the decoder's working set bounded by max_alloc, before anything is decoded.
#include <fmt/format.h>
#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "codecs/codecs.hpp"

namespace image_codecs::jp2 {
namespace {

CodecError bad(std::string m) { return CodecError::malformed(ImageFormat::Jp2, std::move(m)); }

std::uint32_t be32(Bytes b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}
std::uint16_t be16(Bytes b, std::size_t at) { return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]); }

struct Box {
  std::string_view type;
  Bytes contents;
};

// The usable boxes of a sequence; the walk stops at the first box whose length is out of range.
std::vector<Box> boxes(Bytes data) {
  std::vector<Box> out;
  std::size_t pos = 0;
  while (data.size() - pos >= 8) {
    std::uint64_t len = be32(data, pos), header = 8;
    if (len == 1) {
      if (data.size() - pos < 16) break;
      len = std::uint64_t{be32(data, pos + 8)} << 32 | be32(data, pos + 12);
      header = 16;
    } else if (len == 0) {
      len = data.size() - pos;
    }
    if (len < header || len > data.size() - pos) break;
    out.push_back({std::string_view(reinterpret_cast<const char*>(data.data() + pos + 4), 4),
                   data.subspan(pos + header, len - header)});
    pos += len;
  }
  return out;
}

bool has_jpx_content(Bytes data, int depth) {
  for (const auto& box : boxes(data)) {
    if (box.type == "comp" || box.type == "ftbl" || box.type == "jp2c" || box.type == "jpch" || box.type == "jplh") return true;
    if (box.type == "asoc" && (depth >= 15 || has_jpx_content(box.contents, depth + 1))) return true;
  }
  return false;
}

struct MemoryStream {
  Bytes data;
  std::size_t pos = 0;
};

OPJ_SIZE_T read_fn(void* buf, OPJ_SIZE_T n, void* user) {
  auto& s = *static_cast<MemoryStream*>(user);
  const std::size_t k = std::min<std::size_t>(n, s.data.size() - s.pos);
  if (k == 0) return static_cast<OPJ_SIZE_T>(-1);
  std::memcpy(buf, s.data.data() + s.pos, k);
  s.pos += k;
  return k;
}
OPJ_OFF_T skip_fn(OPJ_OFF_T n, void* user) {
  auto& s = *static_cast<MemoryStream*>(user);
  if (n < 0) return -1;
  const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n), s.data.size() - s.pos);
  s.pos += k;
  return static_cast<OPJ_OFF_T>(k);
}
OPJ_BOOL seek_fn(OPJ_OFF_T n, void* user) {
  auto& s = *static_cast<MemoryStream*>(user);
  if (n < 0 || static_cast<std::uint64_t>(n) > s.data.size()) return OPJ_FALSE;
  s.pos = static_cast<std::size_t>(n);
  return OPJ_TRUE;
}

struct Messages {
  std::string error;
};
void on_error(const char* msg, void* user) {
  auto& m = *static_cast<Messages*>(user);
  if (m.error.empty() && msg) {
    m.error = msg;
    while (!m.error.empty() && (m.error.back() == '\n' || m.error.back() == ' ')) m.error.pop_back();
  }
}
void on_quiet(const char*, void*) {}

struct CodecCloser {
  void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct StreamCloser {
  void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct ImageCloser {
  void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

}  // namespace

CodecResult<RasterImage> decode(Bytes b, const DecodeLimits& limits) {
  static constexpr std::uint8_t kSig[] = {0, 0, 0, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
  const bool bare = b.size() >= 2 && b[0] == 0xFF && b[1] == 0x4F;
  Bytes code;
  if (!bare && b.size() >= 12 && std::memcmp(b.data(), kSig, 12) == 0) {
    int jp2h = 0, jp2c = 0;
    for (const auto& box : boxes(b)) {
      if (box.type == "comp" || box.type == "ftbl" || box.type == "jpch" || box.type == "jplh" ||
          (box.type == "jp2c" && ++jp2c > 1) || (box.type == "asoc" && has_jpx_content(box.contents, 0)))
        return std::unexpected(CodecError::unsupported(ImageFormat::Jp2, "unsupported color space or JPX content"));
      if (box.type == "jp2h" && ++jp2h == 1) {
        int pclr = 0, cmap = 0, cdef = 0;
        for (const auto& inner : boxes(box.contents)) {
          pclr += inner.type == "pclr", cmap += inner.type == "cmap", cdef += inner.type == "cdef";
          if (inner.type == "colr" && inner.contents.size() > 4194307)
            return std::unexpected(CodecError::unsupported(ImageFormat::Jp2, "ICC profile exceeds 4 MiB limit"));
        }
        if (pclr > 1 || cmap > 1 || cdef > 1) return std::unexpected(bad("invalid JP2 header boxes"));
      }
      if (box.type == "jp2c" && code.empty()) code = box.contents;
    }
    if (jp2h != 1) return std::unexpected(bad("invalid JP2 header boxes"));
  } else if (bare) {
    code = b;
  }
  if (code.size() <= 41 || be16(code, 0) != 0xFF4F || be16(code, 2) != 0xFF51) return std::unexpected(bad("invalid codestream SIZ"));
  const std::uint32_t lsiz = be16(code, 4), xsiz = be32(code, 8), ysiz = be32(code, 12), xo = be32(code, 16),
                      yo = be32(code, 20), xt = be32(code, 24), yt = be32(code, 28), xto = be32(code, 32), yto = be32(code, 36);
  const std::uint32_t csiz = be16(code, 40);
  if (csiz == 0 || lsiz != 38 + 3 * csiz || code.size() < lsiz + 4 || xsiz < xo || ysiz < yo || xt == 0 || yt == 0 ||
      xsiz < xto || ysiz < yto)
    return std::unexpected(bad("invalid codestream SIZ"));
  const std::uint64_t tiles = (std::uint64_t{xsiz - xto} + xt - 1) / xt * ((std::uint64_t{ysiz - yto} + yt - 1) / yt);
  if (tiles < 1 || tiles > 65535) return std::unexpected(bad("invalid tile count"));
  const std::uint32_t w = xsiz - xo, h = ysiz - yo;
  const std::uint64_t px = std::uint64_t{w} * h;
  if (w == 0 || h == 0 || w > limits.max_width || h > limits.max_height || px > limits.max_pixels || px * csiz >= (1ull << 62) ||
      saturating_mul(px * csiz, 4) > limits.max_alloc || tiles * csiz * 256 > limits.max_alloc)
    return std::unexpected(CodecError::limit(fmt::format("dimensions {}x{} exceed decode limits", w, h)));

  Messages messages;
  MemoryStream source{b};
  std::unique_ptr<opj_stream_t, StreamCloser> stream(opj_stream_create(1 << 16, OPJ_TRUE));
  opj_stream_set_user_data(stream.get(), &source, nullptr);
  opj_stream_set_user_data_length(stream.get(), b.size());
  opj_stream_set_read_function(stream.get(), read_fn);
  opj_stream_set_skip_function(stream.get(), skip_fn);
  opj_stream_set_seek_function(stream.get(), seek_fn);
  std::unique_ptr<opj_codec_t, CodecCloser> codec(opj_create_decompress(bare ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
  opj_set_error_handler(codec.get(), on_error, &messages);
  opj_set_warning_handler(codec.get(), on_quiet, nullptr);
  opj_set_info_handler(codec.get(), on_quiet, nullptr);
  opj_dparameters_t params;
  opj_set_default_decoder_parameters(&params);
  if (!opj_setup_decoder(codec.get(), &params)) return std::unexpected(bad("cannot set up the decoder"));
  opj_image_t* raw = nullptr;
  if (!opj_read_header(stream.get(), codec.get(), &raw)) {
    opj_image_destroy(raw);
    return std::unexpected(bad(messages.error.empty() ? "cannot read the main header" : messages.error));
  }
  std::unique_ptr<opj_image_t, ImageCloser> image(raw);
  const bool has_alpha = image->numcomps > 0 && image->comps[image->numcomps - 1].alpha != 0;
  const unsigned colour_comps = image->numcomps - (has_alpha ? 1 : 0);
  unsigned b_ch = 0;
  switch (image->color_space) {
    case OPJ_CLRSPC_GRAY: b_ch = 1; break;
    case OPJ_CLRSPC_SRGB: b_ch = 3; break;
    case OPJ_CLRSPC_CMYK: b_ch = 4; break;
    case OPJ_CLRSPC_UNSPECIFIED: case OPJ_CLRSPC_UNKNOWN:
      // A bare codestream names no colour space: its component count decides.
      b_ch = (colour_comps == 1 || colour_comps == 3 || colour_comps == 4) ? colour_comps : 0;
      break;
    default: b_ch = 0; break;
  }
  if (b_ch == 0) return std::unexpected(CodecError::unsupported(ImageFormat::Jp2, "unsupported JPEG 2000 color space"));
  const unsigned total = b_ch + (has_alpha ? 1 : 0);
  const ColorModel model = static_cast<ColorModel>((b_ch == 1 ? 0 : b_ch == 3 ? 2 : 4) + (has_alpha ? 1 : 0));
  if (auto r = limits.check_image(w, h, model, SampleType::U8); !r) return std::unexpected(r.error());
  const std::uint64_t planes = std::max<std::uint64_t>({csiz, total, image->numcomps});
  const std::uint64_t working = 8 * (px + px * planes) + 4 * px * planes + px * total;
  if (working > limits.max_alloc)
    return std::unexpected(CodecError::limit(fmt::format("working set {} exceeds max_alloc {}", working, limits.max_alloc)));
  if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
    return std::unexpected(bad(messages.error.empty() ? "cannot decode the codestream" : messages.error));
  if (image->numcomps < total) return std::unexpected(bad("JP2 channel definitions do not match output channels"));
  auto pixels = try_zeroed_buffer(px * total);
  if (!pixels) return std::unexpected(pixels.error());
  for (unsigned c = 0; c < total; ++c) {
    const opj_image_comp_t& comp = image->comps[c];
    if (comp.w != w || comp.h != h || !comp.data)  // subsampled components are not expanded here
      return std::unexpected(CodecError::unsupported(ImageFormat::Jp2, "subsampled components are not supported"));
    const int shift = static_cast<int>(comp.prec) - 8;
    const int offset = comp.sgnd ? 1 << (comp.prec - 1) : 0;
    for (std::uint64_t i = 0; i < px; ++i) {
      int v = comp.data[i] + offset;
      v = shift > 0 ? v >> shift : v << -shift;
      (*pixels)[i * total + c] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
    }
  }
  auto img = RasterImage::make(w, h, model, SampleType::U8, std::move(*pixels));
  if (!img) return img;
  if (image->icc_profile_buf && image->icc_profile_len > 0 && image->icc_profile_len <= 4194304)
    img->icc_profile = ByteBuffer(image->icc_profile_buf, image->icc_profile_buf + image->icc_profile_len);
  return img;
}

}  // namespace image_codecs::jp2
