#include "fonts/font_face.hpp"

#include <optional>
#include <string>

#include "blanks.hpp"
#include "fonts/lookup.hpp"
#include "fonts/settings.hpp"
#include "fonts/shx_search.hpp"

namespace fonts {

namespace {

bool iequals_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// FONTALT: the alternate font before the first comma, the alternate big font after it.
struct Alternates {
  std::string font;
  std::optional<std::string> big;
};

Alternates alternates() {
  const std::string alt = font_alt();
  const std::size_t comma = alt.find(',');
  if (comma == std::string::npos) return {alt, std::nullopt};
  const std::string_view v = alt;
  return {std::string(trim_blanks(v.substr(0, comma))), std::string(trim_blanks(v.substr(comma + 1)))};
}

std::shared_ptr<const shx::ShxFont> find_shx(std::string_view name) {
  auto f = shx_fonts::find(name);
  return f ? *f : nullptr;
}

}  // namespace

FontFace load_face(std::string_view font_name, std::string_view big_font_name, bool vertical) {
  if (auto face = find_outline_face(font_name)) return OutlineFace{*face};
  const std::string_view name = trim_blanks(font_name);
  const bool stroke = name.empty() || iequals_ascii(name, kStrokeFontName);
  const std::string_view big_name = trim_blanks(big_font_name);
  if (stroke && big_name.empty()) return StrokeFace{};

  const Alternates alt = alternates();
  std::shared_ptr<const shx::ShxFont> main;
  if (!stroke) {
    main = find_shx(name);
    if (!main) main = find_shx(alt.font);
  }
  std::shared_ptr<const shx::ShxFont> big;
  std::string big_used;
  if (!big_name.empty()) {
    big = find_shx(big_name);
    if (big) {
      big_used = big_name;
    } else if (alt.big) {
      big = find_shx(*alt.big);
      big_used = *alt.big;
    }
  }
  if (main || big) return ShxFaceRef{shx::open_font(std::move(main), std::move(big), big_used, vertical)};
  if (!stroke) {
    if (auto face = find_outline_face(alt.font)) return OutlineFace{*face};
  }
  return StrokeFace{};
}

}  // namespace fonts
