#include "fonts/arabic.hpp"

#include <algorithm>
#include <array>

#include <unicode/uchar.h>

namespace fonts::arabic {

namespace {

struct Forms {
  char32_t letter;
  char32_t isolated;  // the forms follow: final, initial, medial
  std::uint8_t count;
};

constexpr std::array<Forms, 51> kForms = {{
    {0x621, 0xFE80, 1}, {0x622, 0xFE81, 2}, {0x623, 0xFE83, 2}, {0x624, 0xFE85, 2}, {0x625, 0xFE87, 2},
    {0x626, 0xFE89, 4}, {0x627, 0xFE8D, 2}, {0x628, 0xFE8F, 4}, {0x629, 0xFE93, 2}, {0x62A, 0xFE95, 4},
    {0x62B, 0xFE99, 4}, {0x62C, 0xFE9D, 4}, {0x62D, 0xFEA1, 4}, {0x62E, 0xFEA5, 4}, {0x62F, 0xFEA9, 2},
    {0x630, 0xFEAB, 2}, {0x631, 0xFEAD, 2}, {0x632, 0xFEAF, 2}, {0x633, 0xFEB1, 4}, {0x634, 0xFEB5, 4},
    {0x635, 0xFEB9, 4}, {0x636, 0xFEBD, 4}, {0x637, 0xFEC1, 4}, {0x638, 0xFEC5, 4}, {0x639, 0xFEC9, 4},
    {0x63A, 0xFECD, 4}, {0x641, 0xFED1, 4}, {0x642, 0xFED5, 4}, {0x643, 0xFED9, 4}, {0x644, 0xFEDD, 4},
    {0x645, 0xFEE1, 4}, {0x646, 0xFEE5, 4}, {0x647, 0xFEE9, 4}, {0x648, 0xFEED, 2}, {0x649, 0xFEEF, 2},
    {0x64A, 0xFEF1, 4}, {0x671, 0xFB50, 2}, {0x679, 0xFB66, 4}, {0x67E, 0xFB56, 4}, {0x686, 0xFB7A, 4},
    {0x688, 0xFB88, 2}, {0x691, 0xFB8C, 2}, {0x698, 0xFB8A, 2}, {0x6A9, 0xFB8E, 4}, {0x6AF, 0xFB92, 4},
    {0x6BA, 0xFB9E, 2}, {0x6BE, 0xFBAA, 4}, {0x6C0, 0xFBA4, 2}, {0x6C1, 0xFBA6, 4}, {0x6CC, 0xFBFC, 4},
    {0x6D2, 0xFBAE, 2},
}};

constexpr char32_t kLam = 0x644;

// The lam-alef ligature (isolated form) for the alef after a lam.
std::optional<char32_t> lam_alef(char32_t alef) {
  switch (alef) {
    case 0x622: return 0xFEF5;
    case 0x623: return 0xFEF7;
    case 0x625: return 0xFEF9;
    case 0x627: return 0xFEFB;
    default: return std::nullopt;
  }
}

}  // namespace

JoiningType joining_type(char32_t c) {
  if (c == 0x640 || c == 0x200D) return JoinCausing;
  if (u_charDirection(static_cast<UChar32>(c)) == U_DIR_NON_SPACING_MARK) return Transparent;
  if ((c >= 0x620 && c <= 0x6FF) || (c >= 0x750 && c <= 0x77F)) {
    switch (u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_JOINING_TYPE)) {
      case U_JT_DUAL_JOINING: return DualJoining;
      case U_JT_RIGHT_JOINING: return RightJoining;
      default: break;
    }
  }
  return NonJoining;
}

std::vector<std::uint8_t> joining_types(const std::vector<char32_t>& cps) {
  std::vector<JoiningType> types(cps.size());
  std::transform(cps.begin(), cps.end(), types.begin(), joining_type);
  std::vector<std::uint8_t> out(cps.size(), NoForm);
  for (std::size_t i = 0; i < cps.size(); ++i) {
    if (types[i] != RightJoining && types[i] != DualJoining) continue;
    std::uint8_t form = Isolated;
    for (std::size_t k = i; k-- > 0;) {
      if (types[k] == Transparent) continue;
      if (types[k] == DualJoining || types[k] == JoinCausing) form |= Final;
      break;
    }
    if (types[i] == DualJoining) {
      for (std::size_t k = i + 1; k < cps.size(); ++k) {
        if (types[k] == Transparent) continue;
        if (types[k] != NonJoining) form |= Initial;
        break;
      }
    }
    out[i] = form;
  }
  return out;
}

std::optional<char32_t> presentation_form(char32_t c, std::uint8_t form) {
  const auto it = std::find_if(kForms.begin(), kForms.end(), [&](const Forms& f) { return f.letter == c; });
  if (it == kForms.end()) return std::nullopt;
  if (form >= it->count) form &= 1;
  if (form >= it->count) return std::nullopt;
  return it->isolated + form;
}

std::vector<std::pair<char32_t, std::size_t>> presentation_forms(const std::vector<char32_t>& cps,
                                                                 const std::function<bool(char32_t)>& has_glyph) {
  const std::vector<std::uint8_t> forms = joining_types(cps);
  std::vector<std::pair<char32_t, std::size_t>> out;
  std::vector<bool> dropped(cps.size(), false);
  for (std::size_t i = 0; i < cps.size(); ++i) {
    if (dropped[i]) continue;
    if (cps[i] == kLam && forms[i] != NoForm) {
      std::size_t k = i + 1;
      while (k < cps.size() && joining_type(cps[k]) == Transparent) ++k;
      if (k < cps.size()) {
        if (auto lig = lam_alef(cps[k])) {
          const char32_t g = *lig + ((forms[i] == Final || forms[i] == Medial) ? 1 : 0);
          if (has_glyph(g)) {
            out.emplace_back(g, i);
            for (std::size_t t = i + 1; t < k; ++t) out.emplace_back(cps[t], t);
            dropped[k] = true;
            i = k;
            continue;
          }
        }
      }
    }
    char32_t draw = cps[i];
    if (forms[i] != NoForm)
      if (auto p = presentation_form(cps[i], forms[i]); p && has_glyph(*p)) draw = *p;
    out.emplace_back(draw, i);
  }
  return out;
}

}  // namespace fonts::arabic
