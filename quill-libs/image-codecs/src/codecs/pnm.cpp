// Netpbm reading and writing: plain and raw PBM, PGM and PPM, the tagged PAM form and floating-point PFM.
#include <fmt/format.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

#include "codecs/codecs.hpp"
#include "codecs/text_util.hpp"

namespace image_codecs::pnm {
namespace {

using Result = CodecResult<RasterImage>;

CodecError bad(std::string m) { return CodecError::malformed(ImageFormat::Pnm, std::move(m)); }
bool is_space(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

struct Reader {
  Bytes b;
  std::size_t pos = 2;

  // Skips whitespace and comments; false at the end of the data.
  bool skip() {
    while (pos < b.size()) {
      if (is_space(b[pos])) {
        ++pos;
      } else if (b[pos] == '#') {
        while (pos < b.size() && b[pos] != '\n' && b[pos] != '\r') ++pos;
      } else {
        return true;
      }
    }
    return false;
  }
  CodecResult<std::string_view> token() {
    if (!skip()) return std::unexpected(bad("unexpected end of header"));
    const std::size_t start = pos;
    while (pos < b.size() && !is_space(b[pos]) && b[pos] != '#') ++pos;
    return std::string_view(reinterpret_cast<const char*>(b.data() + start), pos - start);
  }
  CodecResult<std::uint32_t> number() {
    auto t = token();
    if (!t) return std::unexpected(t.error());
    std::string_view s = *t;
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    std::uint32_t v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::unexpected(bad("invalid integer in header"));
    return v;
  }
  CodecStatus one_space() {
    if (pos >= b.size() || !is_space(b[pos])) return std::unexpected(bad("missing whitespace after header"));
    ++pos;
    return {};
  }
};

CodecStatus check_size(const DecodeLimits& limits, std::uint32_t w, std::uint32_t h, ColorModel m, SampleType t) {
  if (auto r = limits.check_image(w, h, m, t); !r) return r;
  if (!checked_image_bytes(w, h, channels(m)))
    return std::unexpected(CodecError::limit(fmt::format("{}x{}x{} samples do not fit in memory", w, h, channels(m))));
  return {};
}

// Integer samples scaled from the file's maxval to full 8 or 16 bits.
struct SampleSink {
  ByteBuffer bytes;
  std::uint32_t maxval;
  bool wide;
  static CodecResult<SampleSink> make(std::uint64_t capacity, std::uint32_t maxval) {
    SampleSink s{{}, maxval, maxval > 255};
    const std::uint64_t n = s.wide ? capacity * 2 : capacity;
    try {
      s.bytes.reserve(static_cast<std::size_t>(n));
    } catch (const std::exception&) {
      return std::unexpected(CodecError::limit(fmt::format("cannot allocate {} bytes for the image", n)));
    }
    return s;
  }
  CodecStatus push(std::uint32_t v) {
    if (v > maxval) return std::unexpected(bad("sample exceeds maxval"));
    if (wide) {
      const auto s = maxval == 65535 ? v : static_cast<std::uint32_t>((std::uint64_t{v} * 65535 + maxval / 2) / maxval);
      bytes.push_back(static_cast<std::uint8_t>(s));
      bytes.push_back(static_cast<std::uint8_t>(s >> 8));
    } else {
      bytes.push_back(static_cast<std::uint8_t>(maxval == 255 ? v : (v * 255 + maxval / 2) / maxval));
    }
    return {};
  }
};

CodecResult<std::uint32_t> read_maxval(Reader& r) {
  auto m = r.number();
  if (!m) return m;
  if (*m < 1 || *m > 65535) return std::unexpected(bad(fmt::format("invalid maxval {}", *m)));
  return m;
}

Result binary_samples(Reader& r, std::uint32_t w, std::uint32_t h, ColorModel model, std::uint32_t maxval) {
  const std::uint64_t count = std::uint64_t{w} * h * channels(model);
  const unsigned per = maxval > 255 ? 2 : 1;
  if ((r.b.size() - r.pos) / per < count) return std::unexpected(bad("truncated raster"));
  auto sink = SampleSink::make(count, maxval);
  if (!sink) return std::unexpected(sink.error());
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint32_t v = per == 2 ? (r.b[r.pos] << 8 | r.b[r.pos + 1]) : r.b[r.pos];
    r.pos += per;
    if (auto s = sink->push(v); !s) return std::unexpected(s.error());
  }
  return RasterImage::make(w, h, model, sink->wide ? SampleType::U16 : SampleType::U8, std::move(sink->bytes));
}

Result decode_pam(Reader& r, const DecodeLimits& limits) {
  std::optional<std::uint32_t> w, h, depth, maxval;
  std::string tupltype;
  while (true) {
    auto t = r.token();
    if (!t) return std::unexpected(t.error());
    if (*t == "ENDHDR") break;
    if (*t == "TUPLTYPE") {
      auto v = r.token();
      if (!v) return std::unexpected(v.error());
      if (!valid_utf8(*v)) return std::unexpected(bad("bad TUPLTYPE"));
      if (!tupltype.empty()) tupltype += ' ';
      tupltype += *v;
      continue;
    }
    std::optional<std::uint32_t>* slot = *t == "WIDTH" ? &w : *t == "HEIGHT" ? &h : *t == "DEPTH" ? &depth : *t == "MAXVAL" ? &maxval : nullptr;
    if (!slot) return std::unexpected(bad("unknown PAM header field"));
    auto n = r.number();
    if (!n) return std::unexpected(n.error());
    *slot = *n;
  }
  while (true) {
    if (r.pos >= r.b.size()) return std::unexpected(bad("unterminated PAM ENDHDR line"));
    const std::uint8_t c = r.b[r.pos++];
    if (c == '\n') break;
    if (c != ' ' && c != '\t' && c != '\f' && c != '\r') return std::unexpected(bad("unexpected data after PAM ENDHDR"));
  }
  if (!w || !h || !depth || !maxval) return std::unexpected(bad("incomplete PAM header"));
  const std::string_view tt = tupltype;
  std::optional<ColorModel> model;
  switch (*depth) {
    case 1: if (tt.empty() || tt == "GRAYSCALE" || tt == "BLACKANDWHITE") model = ColorModel::Gray; break;
    case 2: if (tt.empty() || tt == "GRAYSCALE_ALPHA" || tt == "BLACKANDWHITE_ALPHA") model = ColorModel::GrayA; break;
    case 3: if (tt.empty() || tt == "RGB") model = ColorModel::Rgb; break;
    case 4: if (tt.empty() || tt == "RGB_ALPHA") model = ColorModel::Rgba; else if (tt == "CMYK") model = ColorModel::Cmyk; break;
    case 5: if (tt == "CMYK_ALPHA") model = ColorModel::CmykA; break;
    default: break;
  }
  if (!model)
    return std::unexpected(CodecError::unsupported(ImageFormat::Pnm, fmt::format("PAM tuple type {} with depth {}", tupltype, *depth)));
  if (*maxval < 1 || *maxval > 65535) return std::unexpected(bad(fmt::format("invalid maxval {}", *maxval)));
  if (auto s = check_size(limits, *w, *h, *model, *maxval > 255 ? SampleType::U16 : SampleType::U8); !s) return std::unexpected(s.error());
  return binary_samples(r, *w, *h, *model, *maxval);
}

Result decode_pfm(Reader& r, const DecodeLimits& limits, bool colour) {
  auto w = r.number();
  if (!w) return std::unexpected(w.error());
  auto h = r.number();
  if (!h) return std::unexpected(h.error());
  auto scale_text = r.token();
  if (!scale_text) return std::unexpected(scale_text.error());
  double scale = 0;
  const auto [p, ec] = std::from_chars(scale_text->data(), scale_text->data() + scale_text->size(), scale);
  if (ec != std::errc() || p != scale_text->data() + scale_text->size() || !std::isfinite(scale) || scale == 0)
    return std::unexpected(bad("invalid PFM scale"));
  if (auto s = r.one_space(); !s) return std::unexpected(s.error());
  const ColorModel model = colour ? ColorModel::Rgb : ColorModel::Gray;
  if (auto s = check_size(limits, *w, *h, model, SampleType::F32); !s) return std::unexpected(s.error());
  const std::size_t row = std::size_t{*w} * channels(model) * 4;
  if ((r.b.size() - r.pos) / 4 < std::uint64_t{*w} * *h * channels(model)) return std::unexpected(bad("truncated raster"));
  auto px = try_zeroed_buffer(std::uint64_t{row} * *h);
  if (!px) return std::unexpected(px.error());
  const bool big = scale > 0;
  for (std::uint32_t y = 0; y < *h; ++y) {
    const std::uint8_t* src = r.b.data() + r.pos + std::size_t{y} * row;
    std::uint8_t* dst = px->data() + std::size_t{*h - 1 - y} * row;
    for (std::size_t i = 0; i < row; i += 4)
      for (int k = 0; k < 4; ++k) dst[i + k] = big ? src[i + 3 - k] : src[i + k];
  }
  return RasterImage::make(*w, *h, model, SampleType::F32, std::move(*px));
}

}  // namespace

CodecResult<RasterImage> decode(Bytes b, const DecodeLimits& limits) {
  if (b.size() < 2 || b[0] != 'P') return std::unexpected(bad("not a Netpbm file"));
  Reader r{b};
  const char kind = static_cast<char>(b[1]);
  if (kind == '7') return decode_pam(r, limits);
  if (kind == 'F' || kind == 'f') return decode_pfm(r, limits, kind == 'F');
  if (kind < '1' || kind > '6') return std::unexpected(bad("unknown Netpbm subtype"));
  auto w = r.number();
  if (!w) return std::unexpected(w.error());
  auto h = r.number();
  if (!h) return std::unexpected(h.error());
  if (kind == '1' || kind == '4') {
    if (auto s = check_size(limits, *w, *h, ColorModel::Gray, SampleType::U8); !s) return std::unexpected(s.error());
    const std::uint64_t count = std::uint64_t{*w} * *h;
    ByteBuffer px;
    if (kind == '4') {
      if (auto s = r.one_space(); !s) return std::unexpected(s.error());
      const std::uint64_t stride = (std::uint64_t{*w} + 7) / 8;
      if ((b.size() - r.pos) / std::max<std::uint64_t>(stride, 1) < *h) return std::unexpected(bad("truncated raster"));
      px.resize(count);
      for (std::uint32_t y = 0; y < *h; ++y)
        for (std::uint32_t x = 0; x < *w; ++x)
          px[std::size_t{y} * *w + x] = (b[r.pos + y * stride + x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
    } else {
      px.reserve(std::min<std::uint64_t>(count, b.size() - r.pos));
      for (std::uint64_t i = 0; i < count; ++i) {
        if (!r.skip()) return std::unexpected(bad("truncated raster"));
        const std::uint8_t c = b[r.pos++];
        if (c != '0' && c != '1') return std::unexpected(bad("invalid PBM digit"));
        px.push_back(c == '0' ? 255 : 0);
      }
    }
    return RasterImage::make(*w, *h, ColorModel::Gray, SampleType::U8, std::move(px));
  }
  auto maxval = read_maxval(r);
  if (!maxval) return std::unexpected(maxval.error());
  const ColorModel model = (kind == '3' || kind == '6') ? ColorModel::Rgb : ColorModel::Gray;
  if (auto s = check_size(limits, *w, *h, model, *maxval > 255 ? SampleType::U16 : SampleType::U8); !s) return std::unexpected(s.error());
  if (kind == '5' || kind == '6') {
    if (auto s = r.one_space(); !s) return std::unexpected(s.error());
    return binary_samples(r, *w, *h, model, *maxval);
  }
  const std::uint64_t count = std::uint64_t{*w} * *h * channels(model);
  auto sink = SampleSink::make(std::min<std::uint64_t>(count, (b.size() - r.pos) / 2 + 1), *maxval);
  if (!sink) return std::unexpected(sink.error());
  for (std::uint64_t i = 0; i < count; ++i) {
    auto v = r.number();
    if (!v) return std::unexpected(v.error());
    if (auto s = sink->push(*v); !s) return std::unexpected(s.error());
  }
  return RasterImage::make(*w, *h, model, sink->wide ? SampleType::U16 : SampleType::U8, std::move(sink->bytes));
}

CodecResult<ByteBuffer> encode(const RasterImage& image, SampleType type, ColorModel model, const EncodeOptions&) {
  RasterImage converted;
  const RasterImage* src = &in_layout(image, type, model, converted);
  if (type == SampleType::F16) return std::unexpected(CodecError::encode(ImageFormat::Pnm, "unsupported sample F16"));
  std::string header;
  if (type == SampleType::F32) {
    if (model != ColorModel::Gray && model != ColorModel::Rgb)
      return std::unexpected(CodecError::encode(ImageFormat::Pnm, fmt::format("PFM cannot store {}", color_model_name(model))));
    header = fmt::format("{}\n{} {}\n-1.0\n", model == ColorModel::Gray ? "Pf" : "PF", src->width, src->height);
    ByteBuffer out(header.begin(), header.end());
    const std::size_t row = std::size_t{src->width} * channels(model) * 4;
    for (std::uint32_t y = src->height; y-- > 0;)
      out.insert(out.end(), src->pixels.begin() + y * row, src->pixels.begin() + (y + 1) * row);
    return out;
  }
  const unsigned maxval = type == SampleType::U8 ? 255 : 65535;
  if (model == ColorModel::Gray || model == ColorModel::Rgb) {
    header = fmt::format("{}\n{} {}\n{}\n", model == ColorModel::Gray ? "P5" : "P6", src->width, src->height, maxval);
  } else if (model == ColorModel::Lab || model == ColorModel::LabA) {
    return std::unexpected(CodecError::encode(ImageFormat::Pnm, fmt::format("unsupported layout {}", color_model_name(model))));
  } else {
    const char* tt = model == ColorModel::GrayA ? "GRAYSCALE_ALPHA" : model == ColorModel::Rgba ? "RGB_ALPHA" : model == ColorModel::Cmyk ? "CMYK" : "CMYK_ALPHA";
    header = fmt::format("P7\nWIDTH {}\nHEIGHT {}\nDEPTH {}\nMAXVAL {}\nTUPLTYPE {}\nENDHDR\n", src->width, src->height,
                         channels(model), maxval, tt);
  }
  ByteBuffer out(header.begin(), header.end());
  out.insert(out.end(), src->pixels.begin(), src->pixels.end());
  if (type == SampleType::U16)
    for (std::size_t i = header.size(); i + 1 < out.size(); i += 2) std::swap(out[i], out[i + 1]);
  return out;
}

}  // namespace image_codecs::pnm
