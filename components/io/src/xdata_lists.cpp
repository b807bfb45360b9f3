// The viewport colour list and small readers of extended-data texts.
#include "io/xdata_lists.hpp"

#include <charconv>

#include "doc/text_util.hpp"

namespace io::dxf_write {

quill_dxf::DxfTags vp_colour_list(const std::vector<std::pair<std::string, doc::Color>>& overrides) {
  using quill_dxf::DxfTag;
  quill_dxf::DxfTags out;
  out.reserve(3 + 2 * overrides.size());
  out.push_back(DxfTag::text(1000, "VPCOLORS"));
  out.push_back(DxfTag::text(1002, "{"));
  for (const auto& [layer, colour] : overrides) {
    out.push_back(DxfTag::text(1000, layer));
    out.push_back(DxfTag::text(1000, doc::color_display_name(colour)));
  }
  out.push_back(DxfTag::text(1002, "}"));
  return out;
}

}  // namespace io::dxf_write

namespace io::xdata {

std::optional<std::pair<std::string, doc::Color>> colour_pair(std::string_view layer, std::string_view colour) {
  auto c = doc::parse_color(colour);
  if (!c) return std::nullopt;
  return std::pair{std::string(layer), *c};
}

std::vector<std::pair<std::string, doc::Color>> vp_colours(quill_dxf::TagSpan items) {
  constexpr std::size_t kTagLimit = 8192;
  std::vector<std::pair<std::string, doc::Color>> out;
  std::optional<std::string> layer;
  for (std::size_t i = 0; i < items.size() && i < kTagLimit; ++i) {
    if (items[i].code != 1000) continue;
    if (!layer) {
      layer = items[i].value.to_text();
      continue;
    }
    if (auto p = colour_pair(*layer, items[i].value.to_text())) out.push_back(std::move(*p));
    layer.reset();
  }
  return out;
}

std::optional<std::int64_t> int_text(const quill_dxf::DxfTag& tag) {
  std::string text = tag.value.to_text();
  std::string_view t = doc::trim(text);
  bool plus = !t.empty() && t.front() == '+';
  if (plus) t.remove_prefix(1);
  // One sign at most, and digits after it.
  std::string_view digits = !plus && !t.empty() && t.front() == '-' ? t.substr(1) : t;
  if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

void append_name_texts(quill_dxf::TagSpan tags, std::string& text) {
  for (const quill_dxf::DxfTag& t : tags)
    if (t.code == 2 || t.code == 3) text += t.value.to_text();
}

}  // namespace io::xdata
