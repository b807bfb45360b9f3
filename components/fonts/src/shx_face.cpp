#include "fonts/shx_face.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "fonts/bidi.hpp"
#include "fonts/stroke_font.hpp"
#include "brackets.hpp"
#include "text_params.hpp"

namespace fonts::shx {

namespace {

struct ConverterDeleter {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

// The bytes of one code point in a code page, or none when it has no mapping there.
std::optional<std::string> encode(const char* charset, char32_t c) {
  thread_local std::map<std::string, std::unique_ptr<UConverter, ConverterDeleter>> converters;
  auto& conv = converters[charset];
  UErrorCode err = U_ZERO_ERROR;
  if (!conv) {
    conv.reset(ucnv_open(charset, &err));
    if (U_FAILURE(err)) return std::nullopt;
    ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    if (U_FAILURE(err)) return std::nullopt;
  }
  ucnv_reset(conv.get());
  UChar units[2];
  int32_t n = 0;
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  U16_APPEND_UNSAFE(units, n, static_cast<UChar32>(c));
  char out[8];
  err = U_ZERO_ERROR;
  const int32_t len = ucnv_fromUChars(conv.get(), out, sizeof out, units, n, &err);
  if (U_FAILURE(err)) return std::nullopt;
  return std::string(out, static_cast<std::size_t>(len));
}

const char* charset_of(BigFontEncoding e) {
  switch (e) {
    case BigFontEncoding::EucKr: return "EUC-KR";
    case BigFontEncoding::Big5: return "Big5";
    case BigFontEncoding::ShiftJis: return "Shift_JIS";
    case BigFontEncoding::Gbk: break;
  }
  return "GBK";
}

BigFontEncoding encoding_for(const ShxFont* big, std::string_view name) {
  if (!big) return BigFontEncoding::Gbk;
  if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string_view::npos) name = name.substr(slash + 1);
  std::string n(name);
  for (char& ch : n) ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
  while (n.ends_with(".shx")) n.resize(n.size() - 4);
  const std::string_view s = std::string_view(n).substr(std::min(n.find_first_not_of('@'), n.size()));
  auto has = [&](std::string_view t) { return s.find(t) != std::string_view::npos; };
  if (s.starts_with("whg") || s.starts_with("wht") || has("kor") || has("ksc")) return BigFontEncoding::EucKr;
  if (s.starts_with("chineset") || has("big5") || s.starts_with("cht")) return BigFontEncoding::Big5;
  if (s.starts_with("gb") || s.starts_with("hz") || has("chs")) return BigFontEncoding::Gbk;
  if (s.starts_with("bigfont") || s.starts_with("extfont") || has("jis") || has("jpn")) return BigFontEncoding::ShiftJis;
  for (const auto& [lo, hi] : big->info().ranges)
    if (lo >= 0x81 && lo <= 0xA0) return BigFontEncoding::ShiftJis;
  return BigFontEncoding::Gbk;
}

bool is_symbol(char32_t c) { return c == 0xB0 || c == 0xB1 || c == 0x2205 || c == 0x2300; }

// The high and low codes of the four symbols shape fonts keep outside the character range.
std::pair<std::uint16_t, std::uint16_t> symbol_codes(char32_t c) {
  if (c == 0xB0) return {256, 127};
  if (c == 0xB1) return {257, 128};
  return {258, 129};
}

std::optional<ShapeRef> first_held(const ShxFont* font, std::initializer_list<std::uint32_t> codes) {
  for (std::uint32_t code : codes) {
    if (code != 0 && code <= 0xFFFF && font->has_shape(static_cast<std::uint16_t>(code)))
      return ShapeRef{font, static_cast<std::uint16_t>(code)};
  }
  return std::nullopt;
}

std::optional<ShapeRef> find_shape(const ShxFace& face, char32_t c) {
  const bool main_first = c < 256 || c == 0x2205 || c == 0x2300;
  if (main_first) {
    if (auto s = find_shape_main(face, c)) return s;
    return find_shape_big(face, c);
  }
  if (auto s = find_shape_big(face, c)) return s;
  return find_shape_main(face, c);
}

double above_of(const ShxFont* f) { return f->above() > 0 ? f->above() : 1.0; }

std::string utf8_of(char32_t c) {
  char buf[4];
  int32_t n = 0;
  U8_APPEND_UNSAFE(buf, n, static_cast<UChar32>(c));
  return std::string(buf, static_cast<std::size_t>(n));
}


}  // namespace

ShxFacePtr open_font(std::shared_ptr<const ShxFont> main, std::shared_ptr<const ShxFont> big,
                     std::string_view big_font_name, bool vertical) {
  auto face = std::make_shared<ShxFace>();
  face->encoding = encoding_for(big.get(), big_font_name);
  face->vertical = vertical && main && main->dual_orientation();
  face->main = std::move(main);
  face->big = std::move(big);
  return face;
}

std::optional<ShapeRef> find_shape_main(const ShxFace& face, char32_t c) {
  const ShxFont* f = face.main.get();
  if (!f) return std::nullopt;
  const ShxKind kind = f->kind();
  const bool unicode = kind == ShxKind::UniFont && f->info().encoding == 0;
  if (is_symbol(c)) {
    const auto [high, low] = symbol_codes(c);
    if (unicode) return first_held(f, {c, c == 0x2300 ? 0x2205u : c, high, low});
    if (kind == ShxKind::Shapes && f->hebrew_layout().second)
      return c == 0xB0 ? first_held(f, {high, 127}) : first_held(f, {high});
    return first_held(f, {high, c, low});
  }
  if (c <= 127 || kind == ShxKind::UniFont) return c > 0xFFFF ? std::nullopt : first_held(f, {c});
  if (c >= 0x5D0 && c <= 0x5EA && kind == ShxKind::Shapes) {
    const auto [at224, at128] = f->hebrew_layout();
    if (!at224 && !at128) return std::nullopt;
    if (at224)
      if (auto s = first_held(f, {c - 1264})) return s;
    if (at128) return first_held(f, {c - 1360});
    return std::nullopt;
  }
  const auto b = encode("windows-1252", c);
  if (!b || b->size() != 1) return std::nullopt;
  const auto byte = static_cast<unsigned char>((*b)[0]);
  if (byte == 127 || byte == 128 || byte == 129) return std::nullopt;
  return first_held(f, {byte});
}

std::optional<ShapeRef> find_shape_big(const ShxFace& face, char32_t c) {
  const ShxFont* f = face.big.get();
  if (!f) return std::nullopt;
  const auto b = encode(charset_of(face.encoding), c);
  if (!b || b->size() != 2) return std::nullopt;
  const auto first = static_cast<unsigned char>((*b)[0]), second = static_cast<unsigned char>((*b)[1]);
  const bool in_range = std::any_of(f->info().ranges.begin(), f->info().ranges.end(),
                                    [&](const auto& r) { return r.first <= first && first <= r.second; });
  if (!in_range) return std::nullopt;
  return first_held(f, {static_cast<std::uint32_t>(first) * 256 + second});
}

TextLayout layout_text(const ShxFace& face, std::string_view text, double height, double width_factor, double oblique) {
  const double h = sane_height(height), w = sane_width_factor(width_factor);
  const double slant = slant_of(oblique);
  const std::vector<TextChar> chars = decode_text(text);

  // The characters in drawing order, with whether each sits in a right-to-left run.
  std::vector<std::pair<std::size_t, bool>> order;
  if (face.vertical) {
    for (std::size_t i = 0; i < chars.size(); ++i) order.emplace_back(i, false);
  } else {
    std::u32string cps;
    for (const auto& tc : chars) cps += tc.code_point;
    for (const auto& run : bidi::visual_runs(cps, bidi::kAutomatic)) {
      if (run.right_to_left) {
        for (std::size_t i = run.end; i-- > run.first;) order.emplace_back(i, true);
      } else {
        for (std::size_t i = run.first; i < run.end; ++i) order.emplace_back(i, false);
      }
    }
  }

  TextLayout out;
  std::vector<CharExtent> extents;
  double x = 0.0, y = 0.0, right = 0.0;
  for (const auto& [index, rtl] : order) {
    const TextChar& tc = chars[index];
    char32_t c = tc.code_point;
    if (stroke_font::is_zero_width(c)) continue;
    if (rtl) c = mirrored_bracket(c);
    double next_x = x;
    std::optional<DecodedShapePtr> shape;
    const auto ref = find_shape(face, c);
    if (ref) shape = ref->first->shape(ref->second, face.vertical);
    if (shape) {
      const double k = h / above_of(ref->first);
      for (const auto& line : (*shape)->polylines) {
        std::vector<geom::Vec2> placed;
        placed.reserve(line.size());
        for (const geom::Vec2 p : line) {
          placed.push_back({p.x * k * w + x + slant * (p.y * k), p.y * k + y});
          right = std::max(right, placed.back().x);
        }
        out.strokes.push_back(std::move(placed));
      }
      next_x = x + (*shape)->advance.x * k * w;
      if (face.vertical) y += (*shape)->advance.y * k;
    } else {
      // Neither font has it: the stroke font draws it alone, moved to the pen.
      TextLayout alone = stroke_font::layout_text(utf8_of(c), h, w, oblique, Direction::Automatic);
      alone.translate({x, y});
      right = std::max(right, x + alone.width);
      out.append(alone);
      if (face.vertical) {
        y -= 1.5 * h;
      } else {
        next_x = x + stroke_font::advance(c, h, w);
      }
    }
    if (!face.vertical) extents.push_back({x, next_x, tc.underline, tc.overline});
    x = next_x;
  }
  if (face.vertical) {
    out.width = std::max(right, 0.0);
  } else {
    for (auto& seg : text_decorations(extents, h)) out.strokes.push_back(std::move(seg));
    out.width = std::max(x, 0.0);
  }
  return out;
}

double text_width(const ShxFace& face, std::string_view text, double height, double width_factor) {
  const std::vector<TextChar> chars = decode_text(text);
  const bool needs_layout = face.vertical || std::any_of(chars.begin(), chars.end(), [](const TextChar& tc) {
                              return bidi::is_right_to_left(tc.code_point);
                            });
  if (needs_layout) return layout_text(face, text, height, width_factor, 0.0).width;
  const double h = sane_height(height), w = sane_width_factor(width_factor);
  double sum = 0.0;
  for (const TextChar& tc : chars) {
    const char32_t c = tc.code_point;
    if (stroke_font::is_zero_width(c)) continue;
    std::optional<DecodedShapePtr> shape;
    const auto ref = find_shape(face, c);
    if (ref) shape = ref->first->shape(ref->second, false);
    sum += shape ? (*shape)->advance.x * h / above_of(ref->first) * w : stroke_font::advance(c, h, w);
  }
  return std::max(sum, 0.0);
}

}  // namespace fonts::shx
