#include "engine/props.hpp"

#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/session.hpp"

namespace engine::props {

namespace {

std::optional<doc::Color> color_text(std::string_view text) {
  std::string_view t = doc::trim(text);
  if (t.size() >= 4 && doc::iequals(t.substr(0, 4), "rgb:")) t = t.substr(4);
  return doc::parse_color(t);
}

std::optional<doc::Color> color_index(std::int64_t n) {
  if (n == 0) return doc::Color::by_block();
  if (n == 256) return doc::Color::by_layer();
  if (n >= 1 && n <= 255) return doc::Color::from_index(static_cast<std::uint8_t>(n));
  return std::nullopt;
}

}  // namespace

doc::Color current_color(const doc::HeaderVars& header) {
  const doc::HeaderValue* v = header.get("CECOLOR");
  if (!v) return doc::Color::by_layer();
  if (const std::string* t = v->if_text()) return color_text(*t).value_or(doc::Color::by_layer());
  if (auto n = v->as_int()) return color_index(*n).value_or(doc::Color::by_layer());
  return doc::Color::by_layer();
}

std::string current_color_text(const doc::HeaderVars& header) { return doc::color_display_name(current_color(header)); }

bool set_current_color(Session& session, const nlohmann::ordered_json& value) {
  std::optional<doc::Color> c;
  if (value.is_number_integer()) c = color_index(value.get<std::int64_t>());
  if (value.is_string()) c = color_text(value.get_ref<const std::string&>());
  if (!c || !session.current()) return false;
  auto d = session.active_document_mut();
  if (!d) return false;
  doc::HeaderVars& h = (*d)->header;
  switch (c->kind) {
    case doc::Color::Kind::ByLayer:
      h.set("CECOLOR", std::int64_t{256});
      break;
    case doc::Color::Kind::ByBlock:
      h.set("CECOLOR", std::int64_t{0});
      break;
    case doc::Color::Kind::Index:
      h.set("CECOLOR", std::int64_t{c->index});
      break;
    case doc::Color::Kind::True:
      h.set_text("CECOLOR", "RGB:" + doc::color_display_name(*c));
      break;
  }
  return true;
}

}  // namespace engine::props
