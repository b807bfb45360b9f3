#pragma once
// A text style's SHX face: a main font (shape or Unicode font) and a big font for East-Asian
// characters indexed in a code page. Characters map to shapes of one of the two fonts; those that
// neither has are drawn with the built-in stroke font.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "fonts/shx_font.hpp"
#include "fonts/text_layout.hpp"

namespace fonts::shx {

enum class BigFontEncoding : std::uint8_t { EucKr, Big5, Gbk, ShiftJis };

struct ShxFace {
  BigFontEncoding encoding = BigFontEncoding::Gbk;
  std::shared_ptr<const ShxFont> main;
  std::shared_ptr<const ShxFont> big;
  bool vertical = false;  // asked for, and the main font allows it
};
using ShxFacePtr = std::shared_ptr<const ShxFace>;

// The face, the big font's encoding chosen by its file name (then by its escape ranges).
ShxFacePtr open_font(std::shared_ptr<const ShxFont> main, std::shared_ptr<const ShxFont> big,
                     std::string_view big_font_name, bool vertical);

using ShapeRef = std::pair<const ShxFont*, std::uint16_t>;
std::optional<ShapeRef> find_shape_main(const ShxFace& face, char32_t c);
std::optional<ShapeRef> find_shape_big(const ShxFace& face, char32_t c);

TextLayout layout_text(const ShxFace& face, std::string_view text, double height, double width_factor, double oblique);
double text_width(const ShxFace& face, std::string_view text, double height, double width_factor);

}  // namespace fonts::shx
