#pragma once
// The dimension styles of a drawing: the name rule, the current style, the styles' listing, the
// objects that use a style and the reset of the dimension header variables to a style.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/drawing.hpp"

namespace engine::styles {

// 1 to 255 bytes after trimming, none of < > / \ " : ; ? * | , = ` ~.
bool is_valid_dim_style_name(std::string_view name);

// DIMSTYLE when it holds text, else "Standard".
std::string current_dim_style(const doc::Drawing& drawing);

// {current, styles: [names]}
nlohmann::ordered_json dim_styles_reply(const doc::Drawing& drawing);

// The dimension style name a dimension, leader or tolerance refers to; none for other kinds.
template <class Kind>
auto dim_style_ref(Kind& k) -> decltype(&std::get_if<doc::Dimension>(&k)->style) {
  if (auto* d = std::get_if<doc::Dimension>(&k)) return &d->style;
  if (auto* l = std::get_if<doc::Leader>(&k)) return &l->style;
  if (auto* t = std::get_if<doc::Tolerance>(&k)) return &t->style;
  return nullptr;
}

// A dimension, leader or tolerance naming a style: its layout (empty for model space) or block, and handle.
struct DimStyleUser {
  std::string owner;
  doc::Handle handle;
};
std::vector<DimStyleUser> dim_style_users(const doc::Drawing& drawing, std::string_view name);
std::vector<DimStyleUser> dim_style_users_in_blocks(const doc::Drawing& drawing, std::string_view name);

// Sets each DIMxxx header variable the drawing holds to the style's value, or removes it when the
// style has none; creates none. This clears the current overrides.
void reset_dim_vars(doc::Drawing& drawing, const doc::DimStyle& style);

}  // namespace engine::styles
