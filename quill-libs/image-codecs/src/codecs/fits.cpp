// FITS reading: the first two-dimensional image (primary HDU or IMAGE extension), scaled to U8, U16 or F32, rows
// turned top-down, three-plane cubes interleaved into RGB, and the header cards kept as text metadata.
#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>

#include "codecs/codecs.hpp"
#include "codecs/fits_cards.hpp"

namespace image_codecs::fits {
namespace {

constexpr std::size_t kCard = 80, kBlock = 2880;

CodecError bad(std::string m) { return CodecError::malformed(ImageFormat::Fits, std::move(m)); }

struct Card {
  std::string key;
  enum class Kind { Quoted, Raw, Absent } kind = Kind::Absent;
  std::string value, text;
  bool hierarch = false;
};

std::string trim(std::string_view s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  return std::string(s.substr(a, s.find_last_not_of(' ') - a + 1));
}

void parse_value(std::string_view field, Card& c) {
  const std::size_t a = field.find_first_not_of(' ');
  field = a == std::string_view::npos ? std::string_view{} : field.substr(a);
  if (!field.empty() && field[0] == '\'') {
    std::string out;
    for (std::size_t i = 1; i < field.size(); ++i) {
      if (field[i] == '\'') {
        if (i + 1 < field.size() && field[i + 1] == '\'') {
          out += '\'';
          ++i;
          continue;
        }
        break;
      }
      out += field[i];
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    c.kind = Card::Kind::Quoted;
    c.value = std::move(out);
    return;
  }
  c.kind = Card::Kind::Raw;
  c.value = trim(field.substr(0, field.find('/')));
}

struct Header {
  std::vector<Card> cards;
  std::map<std::string, std::size_t, std::less<>> index;
  std::uint64_t data_offset = 0;

  const Card* find(std::string_view key) const {
    const auto it = index.find(key);
    if (it == index.end() || cards[it->second].kind == Card::Kind::Absent) return nullptr;
    return &cards[it->second];
  }
  std::optional<double> get_real(std::string_view key) const {
    const Card* c = find(key);
    if (!c || c->kind != Card::Kind::Raw) return std::nullopt;
    return parse_real(c->value);
  }
  std::optional<std::int64_t> get_int(std::string_view key) const {
    const Card* c = find(key);
    if (!c || c->kind != Card::Kind::Raw) return std::nullopt;
    std::string_view s = c->value;
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    std::int64_t v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (!s.empty() && ec == std::errc() && p == s.data() + s.size() && s != "-") return v;
    const auto r = get_real(key);
    if (r && std::trunc(*r) == *r && std::fabs(*r) < 9e18) return static_cast<std::int64_t>(*r);
    return std::nullopt;
  }
  CodecResult<std::vector<std::uint64_t>> axes() const {
    const auto n = get_int("NAXIS");
    if (!n) return std::unexpected(bad("missing NAXIS"));
    if (*n < 0 || *n > 999) return std::unexpected(bad(fmt::format("invalid NAXIS {}", *n)));
    std::vector<std::uint64_t> out;
    for (std::int64_t i = 1; i <= *n; ++i) {
      const auto v = get_int(fmt::format("NAXIS{}", i));
      if (!v || *v < 0) return std::unexpected(bad(fmt::format("missing or negative NAXIS{}", i)));
      out.push_back(static_cast<std::uint64_t>(*v));
    }
    return out;
  }
  CodecResult<std::uint64_t> data_size(std::int64_t bitpix) const {
    auto ax = axes();
    if (!ax) return std::unexpected(ax.error());
    if (ax->empty()) return 0;
    const std::int64_t pcount = get_int("PCOUNT").value_or(0), gcount = get_int("GCOUNT").value_or(1);
    if (pcount < 0) return std::unexpected(bad("negative PCOUNT"));
    if (gcount < 0) return std::unexpected(bad("negative GCOUNT"));
    std::uint64_t product = 1, total;
    for (auto a : *ax)
      if (__builtin_mul_overflow(product, a, &product)) return std::unexpected(bad("data size overflows"));
    if (__builtin_add_overflow(product, static_cast<std::uint64_t>(pcount), &total) ||
        __builtin_mul_overflow(total, static_cast<std::uint64_t>(gcount), &total) ||
        __builtin_mul_overflow(total, static_cast<std::uint64_t>(std::abs(bitpix) / 8), &total))
      return std::unexpected(bad("data size overflows"));
    return total;
  }
};

std::optional<std::uint64_t> round_up(std::uint64_t v) {
  if (v > UINT64_MAX - (kBlock - 1)) return std::nullopt;
  return (v + kBlock - 1) / kBlock * kBlock;
}

CodecResult<Header> parse_header(Bytes b, std::uint64_t offset) {
  Header h;
  for (std::uint64_t at = offset;; at += kCard) {
    if (at > b.size() || b.size() - at < kCard) return std::unexpected(bad("header ends before END"));
    const char* raw = reinterpret_cast<const char*>(b.data() + at);
    if (std::memcmp(raw, "END", 3) == 0 && std::all_of(raw + 3, raw + kCard, [](char c) { return c == ' '; })) {
      h.data_offset = *round_up(at + kCard);
      break;
    }
    std::string text(raw, kCard);
    for (auto& ch : text)
      if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E) ch = '?';
    Card c;
    c.key = text.substr(0, 8);
    while (!c.key.empty() && c.key.back() == ' ') c.key.pop_back();
    bool done = false;
    if (c.key == "HIERARCH") {
      const std::size_t eq = text.find('=', 9);
      if (eq != std::string::npos) {
        c.key = trim(std::string_view(text).substr(9, eq - 9));
        parse_value(std::string_view(text).substr(eq + 1), c);
        c.hierarch = true;
        done = true;
      }
    }
    if (!done) {
      if (text.compare(8, 2, "= ") == 0) {
        parse_value(std::string_view(text).substr(10), c);
      } else {
        c.text = text.substr(8);
        while (!c.text.empty() && c.text.back() == ' ') c.text.pop_back();
      }
    }
    if (!h.cards.empty() && c.key == "CONTINUE" && c.kind == Card::Kind::Absent) {
      Card& last = h.cards.back();
      if (last.kind == Card::Kind::Quoted && !last.value.empty() && last.value.back() == '&' && c.text.size() >= 2 &&
          c.text.compare(0, 2, "  ") == 0) {
        Card cont;
        parse_value(c.text, cont);
        if (cont.kind == Card::Kind::Quoted) {
          last.value.pop_back();
          last.value += cont.value;
          continue;
        }
      }
    }
    h.cards.push_back(std::move(c));
  }
  for (std::size_t i = 0; i < h.cards.size(); ++i)
    if (!h.cards[i].hierarch) h.index.emplace(h.cards[i].key, i);
  return h;
}

void add_metadata(const Header& h, std::vector<std::pair<std::string, std::string>>& out) {
  for (const auto& c : h.cards) {
    if (!c.hierarch && is_structural_key(c.key)) continue;
    if (c.kind != Card::Kind::Absent) out.emplace_back(c.key, c.value);
    else if (!c.key.empty()) out.emplace_back(c.key, trim(c.text));
    else if (const auto t = trim(c.text); !t.empty()) out.emplace_back("COMMENT", t);
  }
}

}  // namespace

CodecResult<RasterImage> decode(Bytes b, const DecodeLimits& limits) {
  auto primary = parse_header(b, 0);
  if (!primary) return std::unexpected(primary.error());
  if (!primary->find("SIMPLE")) return std::unexpected(bad("missing SIMPLE"));
  auto image_axes = primary->axes();
  if (!image_axes) return std::unexpected(image_axes.error());
  auto holds_image = [](const std::vector<std::uint64_t>& ax) {
    return ax.size() >= 2 && std::none_of(ax.begin(), ax.end(), [](std::uint64_t a) { return a == 0; });
  };
  std::optional<Header> extension;
  if (!holds_image(*image_axes)) {
    bool tiled = false;
    const Header* current = &*primary;
    Header hdr;
    for (int examined = 0;; ++examined) {
      auto size = current->data_size(current->get_int("BITPIX").value_or(8));
      if (!size) return std::unexpected(size.error());
      std::uint64_t next;
      if (__builtin_add_overflow(current->data_offset, *size, &next) || !round_up(next)) return std::unexpected(bad("data size overflows"));
      next = *round_up(next);
      if (next >= b.size() || examined >= 1000) {
        if (tiled) return std::unexpected(CodecError::unsupported(ImageFormat::Fits, "tile-compressed FITS (fpack) is not supported; decompress it with funpack first"));
        return std::unexpected(bad("the file holds no image"));
      }
      auto parsed = parse_header(b, next);
      if (!parsed) return std::unexpected(parsed.error());
      hdr = std::move(*parsed);
      const Card* x = hdr.find("XTENSION");
      const std::string xt = x && x->kind == Card::Kind::Quoted ? trim(x->value) : std::string();
      if (xt == "IMAGE") {
        auto ax = hdr.axes();
        if (!ax) return std::unexpected(ax.error());
        if (holds_image(*ax)) {
          extension = std::move(hdr);
          break;
        }
      } else if (xt == "BINTABLE") {
        const Card* z = hdr.find("ZIMAGE");
        if (z && z->kind == Card::Kind::Raw && z->value == "T") tiled = true;
      }
      current = &hdr;
    }
  }
  const Header& h = extension ? *extension : *primary;
  const auto bitpix = h.get_int("BITPIX");
  if (!bitpix) return std::unexpected(bad("missing BITPIX"));
  if (*bitpix != 8 && *bitpix != 16 && *bitpix != 32 && *bitpix != 64 && *bitpix != -32 && *bitpix != -64)
    return std::unexpected(bad(fmt::format("invalid BITPIX {}", *bitpix)));
  auto ax = h.axes();
  if (!ax) return std::unexpected(ax.error());
  if (ax->size() < 2) return std::unexpected(bad("the image has fewer than two axes"));
  if ((*ax)[0] > UINT32_MAX) return std::unexpected(CodecError::limit(fmt::format("width {}", (*ax)[0])));
  if ((*ax)[1] > UINT32_MAX) return std::unexpected(CodecError::limit(fmt::format("height {}", (*ax)[1])));
  const auto w = static_cast<std::uint32_t>((*ax)[0]), ht = static_cast<std::uint32_t>((*ax)[1]);
  std::uint64_t planes = 1;
  for (std::size_t i = 2; i < ax->size(); ++i)
    if (__builtin_mul_overflow(planes, (*ax)[i], &planes)) return std::unexpected(bad("too many planes"));
  const bool rgb = ax->size() >= 3 && (*ax)[2] == 3 && planes == 3;
  const unsigned ch = rgb ? 3 : 1;
  const ColorModel model = rgb ? ColorModel::Rgb : ColorModel::Gray;
  const double bscale = h.get_real("BSCALE").value_or(1.0), bzero = h.get_real("BZERO").value_or(0.0);
  const std::optional<std::int64_t> blank = *bitpix > 0 ? h.get_int("BLANK") : std::nullopt;
  const bool whole_zero = std::trunc(bzero) == bzero;
  SampleType type = SampleType::F32;
  if (bscale != 1.0) type = SampleType::F32;
  else if (*bitpix == 16 && whole_zero) type = SampleType::U16;
  else if (*bitpix == 8 && bzero == 0) type = SampleType::U8;
  else if (*bitpix == 8 && whole_zero) type = SampleType::U16;
  if (auto r = limits.check_image(w, ht, model, type); !r) return std::unexpected(r.error());
  const std::uint64_t samples = std::uint64_t{w} * ht * ch;
  const unsigned s = static_cast<unsigned>(std::abs(*bitpix) / 8);
  std::uint64_t bytes, end;
  if (__builtin_mul_overflow(samples, std::uint64_t{s}, &bytes) || __builtin_add_overflow(h.data_offset, bytes, &end))
    return std::unexpected(bad("data size overflows"));
  if (end > b.size()) return std::unexpected(bad("truncated data"));
  const std::uint8_t* data = b.data() + h.data_offset;
  std::string order;
  if (const Card* ro = h.find("ROWORDER"); ro && ro->kind == Card::Kind::Quoted) order = trim(ro->value);
  for (auto& c : order) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool top_down = order == "top-down";
  // The value of sample i, or none when it is undefined.
  auto sample = [&](std::uint64_t i) -> std::optional<double> {
    const std::uint8_t* p = data + i * s;
    std::uint64_t u = 0;
    for (unsigned k = 0; k < s; ++k) u = u << 8 | p[k];
    double v;
    if (*bitpix == -32) v = std::bit_cast<float>(static_cast<std::uint32_t>(u));
    else if (*bitpix == -64) v = std::bit_cast<double>(u);
    else {
      std::int64_t iv = *bitpix == 8 ? static_cast<std::int64_t>(u) : *bitpix == 16 ? static_cast<std::int16_t>(u)
                        : *bitpix == 32 ? static_cast<std::int32_t>(u) : static_cast<std::int64_t>(u);
      if (blank && *blank == iv) return std::nullopt;
      v = static_cast<double>(iv);
    }
    v = v * bscale + bzero;
    if (*bitpix < 0 && !std::isfinite(v)) return std::nullopt;
    return v;
  };
  const std::uint64_t plane = std::uint64_t{w} * ht;
  auto position = [&](std::uint64_t i) {
    const std::uint64_t p = i / plane, r = i % plane;
    std::uint64_t y = r / w;
    const std::uint64_t x = r % w;
    if (!top_down) y = ht - 1 - y;
    return (y * w + x) * ch + p;
  };
  auto out = try_zeroed_buffer(samples * bytes_per_sample(type));
  if (!out) return std::unexpected(out.error());
  bool done = false;
  if (type == SampleType::U8) {
    for (std::uint64_t i = 0; i < samples; ++i) {
      const auto v = sample(i);
      (*out)[position(i)] = v ? static_cast<std::uint8_t>(std::clamp(*v, 0.0, 255.0)) : 0;
    }
    done = true;
  } else if (type == SampleType::U16) {
    done = true;
    for (std::uint64_t i = 0; i < samples && done; ++i) {
      const double v = sample(i).value_or(0.0);
      if (v < 0 || v > 65535) {
        done = false;
        break;
      }
      const auto u = static_cast<std::uint16_t>(v);
      const std::uint64_t at = position(i) * 2;
      (*out)[at] = static_cast<std::uint8_t>(u);
      (*out)[at + 1] = static_cast<std::uint8_t>(u >> 8);
    }
    if (!done) {
      type = SampleType::F32;
      if (auto r = limits.check_image(w, ht, model, type); !r) return std::unexpected(r.error());
      out = try_zeroed_buffer(samples * 4);
      if (!out) return std::unexpected(out.error());
    }
  }
  if (!done) {
    double m = 0;
    for (std::uint64_t i = 0; i < samples; ++i)
      if (const auto v = sample(i); v && *v > m) m = *v;
    const double divisor = m <= 2.0 ? 1.0 : m <= 65535.0 ? 65535.0 : m;
    for (std::uint64_t i = 0; i < samples; ++i) {
      const auto f = static_cast<float>(sample(i).value_or(0.0) / divisor);
      std::memcpy(out->data() + position(i) * 4, &f, 4);
    }
  }
  auto img = RasterImage::make(w, ht, model, type, std::move(*out));
  if (!img) return img;
  if (planes > ch) img->notes.push_back(note::PlaneCount{planes <= UINT32_MAX ? std::optional(static_cast<std::uint32_t>(planes)) : std::nullopt});
  if (extension) add_metadata(*primary, img->metadata.text);
  add_metadata(h, img->metadata.text);
  return img;
}

}  // namespace image_codecs::fits
