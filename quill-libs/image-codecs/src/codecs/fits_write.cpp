// FITS writing: one primary HDU of 8-bit, 16-bit (through BZERO) or 32-bit float data, bottom row first, with the
// image's text metadata as keyword, CONTINUE, HIERARCH and commentary cards.
#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstring>

#include "codecs/codecs.hpp"
#include "codecs/fits_cards.hpp"

namespace image_codecs::fits {
namespace {

constexpr std::size_t kCard = 80, kBlock = 2880;

std::string sanitize(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
  return out;
}

void write_card(std::string& h, std::string_view text) {
  std::string card = sanitize(text);
  card.resize(kCard, ' ');
  h += card;
}

bool is_literal(std::string_view v) {
  if (v == "T" || v == "F") return true;
  if (v.empty() || v.find_first_not_of("0123456789+-.EeDd") != std::string_view::npos) return false;
  return parse_real(v).has_value();
}

std::string trim_right(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  return s;
}

std::string padded_key(std::string_view key) {
  std::string k(key);
  k.resize(8, ' ');
  return k;
}

void write_keyword(std::string& h, std::string_view key, std::string_view value) {
  if (is_literal(value)) {
    write_card(h, padded_key(key) + "= " + fmt::format("{:>20}", value));
    return;
  }
  std::string s;
  for (char c : trim_right(sanitize(value))) {
    s += c;
    if (c == '\'') s += '\'';
  }
  std::string prefix = padded_key(key) + "= ";
  std::size_t at = 0;
  while (s.size() - at > 68) {
    std::size_t chunk = 67, run = 0;
    for (std::size_t i = at + 67; i-- > at && s[i] == '\'';) ++run;
    if (run % 2 == 1) chunk = 66;
    write_card(h, prefix + "'" + s.substr(at, chunk) + "&'");
    at += chunk;
    prefix = "CONTINUE  ";
  }
  std::string rest = s.substr(at);
  if (rest.size() < 8) rest.resize(8, ' ');
  write_card(h, prefix + "'" + rest + "'");
}

void write_commentary(std::string& h, std::string_view keyword, std::string_view text) {
  const std::string t = sanitize(text);
  if (t.empty()) {
    write_card(h, keyword);
    return;
  }
  for (std::size_t at = 0; at < t.size(); at += 72) write_card(h, padded_key(keyword) + t.substr(at, 72));
}

bool skipped_key(std::string_view k) { return k == "CONTINUE" || is_structural_key(k); }

void write_hierarch(std::string& h, std::string_view key, std::string_view value) {
  const std::string hk = sanitize(key);
  const std::string prefix = "HIERARCH " + hk + " = ";
  const bool usable = hk.find('=') == std::string::npos && hk.find_first_not_of(' ') != std::string::npos;
  std::string part;
  bool round_trips = true;
  if (is_literal(value)) {
    part = std::string(value);
  } else {
    const std::size_t room = prefix.size() < kCard ? kCard - prefix.size() : 0;
    part = "'";
    for (char c : sanitize(value)) {
      const std::size_t need = c == '\'' ? 2 : 1;
      if (part.size() + need + 1 > room) break;  // keep space for the closing quote
      part += c;
      if (c == '\'') part += '\'';
    }
    if (part.size() < 9) part.resize(9, ' ');
    part += "'";
    std::string back = part;
    while (!back.empty() && back.front() == '\'') back.erase(back.begin());
    while (!back.empty() && back.back() == '\'') back.pop_back();
    back = trim_right(back);
    std::string unquoted;
    for (std::size_t i = 0; i < back.size(); ++i) {
      unquoted += back[i];
      if (back[i] == '\'' && i + 1 < back.size() && back[i + 1] == '\'') ++i;
    }
    round_trips = unquoted == trim_right(sanitize(value));
  }
  if (usable && prefix.size() + part.size() <= kCard && round_trips) {
    write_card(h, prefix + part);
  } else {
    write_commentary(h, "COMMENT", std::string(key) + " = " + std::string(value));
  }
}

bool plain_key(std::string_view k) {
  return !k.empty() && k.size() <= 8 &&
         std::all_of(k.begin(), k.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'; });
}

}  // namespace

CodecResult<ByteBuffer> encode(const RasterImage& image, SampleType type, ColorModel model, const EncodeOptions& o) {
  RasterImage converted;
  const RasterImage& src = in_layout(image, type, model, converted);
  if (model != ColorModel::Gray && model != ColorModel::Rgb)
    return std::unexpected(CodecError::encode(ImageFormat::Fits, fmt::format("FITS cannot store {}", color_model_name(model))));
  if (type == SampleType::F16)
    return std::unexpected(CodecError::encode(ImageFormat::Fits, fmt::format("unsupported sample {}", sample_type_name(type))));
  const unsigned planes = model == ColorModel::Rgb ? 3 : 1;
  const int bitpix = type == SampleType::U8 ? 8 : type == SampleType::U16 ? 16 : -32;
  std::string h;
  write_keyword(h, "SIMPLE", "T");
  write_keyword(h, "BITPIX", std::to_string(bitpix));
  write_keyword(h, "NAXIS", planes == 3 ? "3" : "2");
  write_keyword(h, "NAXIS1", std::to_string(src.width));
  write_keyword(h, "NAXIS2", std::to_string(src.height));
  if (planes == 3) write_keyword(h, "NAXIS3", "3");
  if (type == SampleType::U16) {
    write_keyword(h, "BZERO", "32768");
    write_keyword(h, "BSCALE", "1");
  }
  write_keyword(h, "ROWORDER", "BOTTOM-UP");
  if (o.keep_metadata) {
    for (const auto& [key, value] : src.metadata.text) {
      std::string upper = key;
      for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (upper == "COMMENT" || upper == "HISTORY") write_commentary(h, upper, value);
      else if (!plain_key(key)) write_hierarch(h, key, value);
      else if (!skipped_key(key)) write_keyword(h, key, value);
    }
  }
  write_card(h, "END");
  h.resize((h.size() + kBlock - 1) / kBlock * kBlock, ' ');
  ByteBuffer out(h.begin(), h.end());
  const std::size_t bps = bytes_per_sample(type);
  out.reserve(out.size() + src.pixels.size() + kBlock);
  for (unsigned p = 0; p < planes; ++p)
    for (std::uint32_t r = 0; r < src.height; ++r) {
      const std::size_t row = src.height - 1 - r;
      for (std::uint32_t x = 0; x < src.width; ++x) {
        const std::uint8_t* s = src.pixels.data() + ((row * src.width + x) * planes + p) * bps;
        if (type == SampleType::U8) {
          out.push_back(*s);
        } else if (type == SampleType::U16) {
          out.push_back(static_cast<std::uint8_t>(s[1] ^ 0x80));  // value - 32768 as a signed number
          out.push_back(s[0]);
        } else {
          float f;
          std::memcpy(&f, s, 4);
          f = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
          const auto u = std::bit_cast<std::uint32_t>(f);
          for (int k = 24; k >= 0; k -= 8) out.push_back(static_cast<std::uint8_t>(u >> k));
        }
      }
    }
  out.resize(h.size() + (out.size() - h.size() + kBlock - 1) / kBlock * kBlock, 0);
  return out;
}

}  // namespace image_codecs::fits
