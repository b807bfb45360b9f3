#include "engine/props.hpp"

#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/cmd/bindings.hpp"
#include "engine/session.hpp"

namespace engine::props {

namespace {

using Json = nlohmann::ordered_json;

std::optional<doc::Color> color_index(std::int64_t n) {
  if (n == 0) return doc::Color::by_block();
  if (n == 256) return doc::Color::by_layer();
  if (n >= 1 && n <= 255) return doc::Color::from_index(static_cast<std::uint8_t>(n));
  return std::nullopt;
}

// CECOLOR_RGB as a colour when it holds a whole number that fits 32 bits.
std::optional<doc::Color> stored_true_color(const doc::HeaderVars& header) {
  const doc::HeaderValue* v = header.get("CECOLOR_RGB");
  if (v == nullptr) return std::nullopt;
  const auto n = v->as_int();
  if (!n || *n < 0 || *n > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return doc::Color::from_rgb({static_cast<std::uint8_t>(*n >> 16), static_cast<std::uint8_t>(*n >> 8),
                               static_cast<std::uint8_t>(*n)});
}

// The value a CECOLOR text or integer stands for: "RGB:" must lead to a true colour.
std::optional<doc::Color> cecolor_value(const Json& value) {
  if (value.is_number_integer()) return doc::parse_color(std::to_string(value.get<std::int64_t>()));
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  const std::string_view t = doc::trim(text);
  if (t.size() > 4 && doc::iequals(t.substr(0, 4), "rgb:")) {
    auto c = doc::parse_color(t.substr(4));
    if (!c || c->kind != doc::Color::Kind::True) return std::nullopt;
    return c;
  }
  return doc::parse_color(text);
}

}  // namespace

std::uint8_t nearest_index_color(doc::Rgb c) {
  const auto& palette = doc::index_palette();
  std::uint8_t best = 1;
  long best_d = std::numeric_limits<long>::max();
  for (int i = 1; i <= 255; ++i) {
    const doc::Rgb p = palette[static_cast<std::size_t>(i)];
    const long dr = long{c.r} - p.r, dg = long{c.g} - p.g, db = long{c.b} - p.b;
    const long d = dr * dr + dg * dg + db * db;
    if (d < best_d) {
      best_d = d;
      best = static_cast<std::uint8_t>(i);
    }
  }
  return best;
}

doc::Color current_color(const doc::HeaderVars& header) {
  if (auto c = stored_true_color(header)) return *c;
  const doc::HeaderValue* v = header.get("CECOLOR");
  if (!v) return doc::Color::by_layer();
  // Drawings saved by earlier versions may hold the colour as text.
  if (const std::string* t = v->if_text()) return cecolor_value(Json(*t)).value_or(doc::Color::by_layer());
  if (auto n = v->as_int()) return color_index(*n & 0xFFFF).value_or(doc::Color::by_layer());
  return doc::Color::by_layer();
}

std::string current_color_text(const doc::HeaderVars& header) {
  const doc::Color c = current_color(header);
  switch (c.kind) {
    case doc::Color::Kind::ByLayer: return "BYLAYER";
    case doc::Color::Kind::ByBlock: return "BYBLOCK";
    case doc::Color::Kind::Index: return std::to_string(c.index);
    case doc::Color::Kind::True: return fmt::format("RGB:{},{},{}", c.rgb.r, c.rgb.g, c.rgb.b);
  }
  return "BYLAYER";
}

void store_current_color(doc::HeaderVars& h, doc::Color c) {
  switch (c.kind) {
    case doc::Color::Kind::ByLayer: h.set("CECOLOR", std::int64_t{256}); break;
    case doc::Color::Kind::ByBlock: h.set("CECOLOR", std::int64_t{0}); break;
    case doc::Color::Kind::Index: h.set("CECOLOR", std::int64_t{c.index}); break;
    case doc::Color::Kind::True:
      h.set("CECOLOR", std::int64_t{nearest_index_color(c.rgb)});
      h.set("CECOLOR_RGB", std::int64_t{c.rgb.r} * 65536 + std::int64_t{c.rgb.g} * 256 + c.rgb.b);
      return;
  }
  h.remove("CECOLOR_RGB");
}

bool set_current_color(Session& session, const nlohmann::ordered_json& value) {
  const auto c = cecolor_value(value);
  if (!c || !session.current()) return false;
  auto d = session.active_document_mut();
  if (!d) return false;
  store_current_color((*d)->header, *c);
  return true;
}

CmdResult<Json> color_op(Session& s, const Json& args) {
  std::optional<doc::Color> c;
  if (auto it = args.is_object() ? args.find("color") : args.end(); args.is_object() && it != args.end()) {
    if (it->is_number_integer()) c = color_index(it->get<std::int64_t>());
    else if (it->is_string()) c = doc::parse_color(it->get_ref<const std::string&>());
  }
  if (!c) return std::unexpected(CommandError::invalid_params("color", "`color` is required"));
  auto d = s.active_document_mut();
  if (!d) return std::unexpected(d.error());
  store_current_color((*d)->header, *c);
  return Json(nullptr);
}

}  // namespace engine::props

namespace engine::cmd {

std::vector<RowBinding> current_color_bindings() {
  return {op_row("color", props::color_op, "{color: \"ByLayer\" | \"red\" | 1..255 | \"r,g,b\"} \u2192 null")};
}

}  // namespace engine::cmd

