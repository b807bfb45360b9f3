#pragma once
// Contextual forms of Arabic letters, for faces that hold presentation-form glyphs but no shaping
// features of their own.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace fonts::arabic {

enum JoiningType : std::uint8_t { NonJoining = 0, RightJoining = 1, DualJoining = 2, JoinCausing = 3, Transparent = 4 };
// Positional forms; 255 for characters that take none.
enum Form : std::uint8_t { Isolated = 0, Final = 1, Initial = 2, Medial = 3, NoForm = 255 };

JoiningType joining_type(char32_t c);
// The positional form of each code point in its context.
std::vector<std::uint8_t> joining_types(const std::vector<char32_t>& cps);
// The presentation-form code point of a letter in a form, or none.
std::optional<char32_t> presentation_form(char32_t c, std::uint8_t form);
// The code points to draw, each with the index of its source character; `has_glyph` tells which
// presentation forms (and lam-alef ligatures) the face can draw.
std::vector<std::pair<char32_t, std::size_t>> presentation_forms(const std::vector<char32_t>& cps,
                                                                 const std::function<bool(char32_t)>& has_glyph);

}  // namespace fonts::arabic
