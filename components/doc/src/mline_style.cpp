#include "doc/mline_style.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <numbers>

#include "doc/header_vars.hpp"
#include "doc/text_util.hpp"

namespace doc {

MLineStyle MLineStyle::standard() {
  MLineStyle s;
  s.name = "STANDARD";
  s.elements = {{0.5, Color::by_layer(), "ByLayer"}, {-0.5, Color::by_layer(), "ByLayer"}};
  return s;
}

MLineStyle MLineStyle::normalized() const {
  constexpr std::size_t kMaxElements = 16;
  constexpr double kMinAngle = 0.17453292519943295;  // 10 degrees
  constexpr double kMaxAngle = 2.9670597283903604;   // 170 degrees
  MLineStyle s = *this;
  std::erase_if(s.elements, [](const MLineElement& e) { return !std::isfinite(e.offset) || std::fabs(e.offset) >= 1e12; });
  if (s.elements.size() > kMaxElements) s.elements.resize(kMaxElements);
  if (s.elements.empty()) s.elements.push_back({0.0, Color::by_layer(), "ByLayer"});
  std::stable_sort(s.elements.begin(), s.elements.end(), [](const MLineElement& a, const MLineElement& b) {
    return std::strong_order(a.offset, b.offset) == std::strong_ordering::greater;
  });
  for (MLineCaps* caps : {&s.start_caps, &s.end_caps}) {
    caps->angle = std::isfinite(caps->angle) ? std::clamp(caps->angle, kMinAngle, kMaxAngle) : std::numbers::pi / 2;
  }
  return s;
}

const MLineStyle* find_mline_style(std::span<const MLineStyle> styles, std::string_view name) {
  const std::string_view wanted = trim(name);
  for (const auto& s : styles) {
    if (iequals(s.name, wanted)) return &s;
  }
  return nullptr;
}

MLineStyle current_mline_style(const HeaderVars& header, std::span<const MLineStyle> styles) {
  const HeaderValue* v = header.get("CMLSTYLE");
  const std::string wanted = (v && v->if_text()) ? *v->if_text() : std::string("STANDARD");
  if (const MLineStyle* s = find_mline_style(styles, wanted)) return *s;
  if (const MLineStyle* s = find_mline_style(styles, "STANDARD")) return *s;
  return MLineStyle::standard();
}

}  // namespace doc
