#include "engine/typed_input.hpp"

#include <charconv>

#include "doc/text_util.hpp"

namespace engine::typed_input {

std::optional<geom::Vec2> point_of(const PromptInput& in) {
  if (const auto* p = std::get_if<input::Point>(&in)) return p->p;
  if (const auto* p = std::get_if<input::SnappedPoint>(&in)) return p->snap.point;
  return std::nullopt;
}

std::optional<double> decimal(std::string_view text) {
  text = doc::trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = 0;
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc{} || p != text.data() + text.size()) return std::nullopt;
  return v;
}

}  // namespace engine::typed_input
