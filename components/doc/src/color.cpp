#include "doc/color.hpp"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "json_msg.hpp"
#include "json_text.hpp"

namespace doc {

namespace {

std::array<Rgb, 256> build_palette() {
  std::array<Rgb, 256> p{};
  const Rgb fixed_low[10] = {{0, 0, 0},     {255, 0, 0},   {255, 255, 0},   {0, 255, 0},    {0, 255, 255},
                             {0, 0, 255},   {255, 0, 255}, {255, 255, 255}, {65, 65, 65},   {128, 128, 128}};
  for (int i = 0; i < 10; ++i) p[i] = fixed_low[i];
  const double levels[5] = {255, 204, 153, 127, 76};
  for (int n = 10; n < 250; ++n) {
    const int i = n - 10;
    const int h = i / 40;
    const double s = ((i / 10) % 4) * 0.25;
    double f[3] = {0, 0, 0};
    switch (h) {
      case 0: f[0] = 1; f[1] = s; f[2] = 0; break;
      case 1: f[0] = 1 - s; f[1] = 1; f[2] = 0; break;
      case 2: f[0] = 0; f[1] = 1; f[2] = s; break;
      case 3: f[0] = 0; f[1] = 1 - s; f[2] = 1; break;
      case 4: f[0] = s; f[1] = 0; f[2] = 1; break;
      default: f[0] = 1; f[1] = 0; f[2] = 1 - s; break;
    }
    const double level = levels[(n % 10) / 2];
    std::uint8_t ch[3];
    for (int k = 0; k < 3; ++k) {
      double fk = (n % 2 == 1) ? f[k] * 0.5 + 0.5 : f[k];
      double v = std::floor(fk * level);
      ch[k] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
    }
    p[n] = {ch[0], ch[1], ch[2]};
  }
  const Rgb fixed_high[6] = {{51, 51, 51}, {80, 80, 80}, {105, 105, 105}, {130, 130, 130}, {190, 190, 190}, {255, 255, 255}};
  for (int i = 0; i < 6; ++i) p[250 + i] = fixed_high[i];
  return p;
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Decimal value of a digit string, saturated just above `cap` so huge inputs cannot overflow.
std::uint32_t digits_value(std::string_view s, std::uint32_t cap) {
  std::uint32_t v = 0;
  for (char c : s) {
    v = v * 10 + static_cast<std::uint32_t>(c - '0');
    if (v > cap) return cap + 1;
  }
  return v;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<Color::Kind> kind_of_name(std::string_view s) {
  if (s == "byLayer") return Color::Kind::ByLayer;
  if (s == "byBlock") return Color::Kind::ByBlock;
  if (s == "index") return Color::Kind::Index;
  if (s == "true") return Color::Kind::True;
  return std::nullopt;
}

// The kind from the "kind" member: a name, or {name: null}.
std::expected<Color::Kind, std::string> read_kind(const nlohmann::json& v) {
  if (v.is_string()) {
    auto k = kind_of_name(v.get_ref<const std::string&>());
    if (!k) return std::unexpected(json_msg::unknown_variant(v.get_ref<const std::string&>(), {"byLayer", "byBlock", "index", "true"}));
    return *k;
  }
  if (v.is_object() && v.size() == 1 && v.begin().value().is_null()) {
    auto k = kind_of_name(v.begin().key());
    if (!k) return std::unexpected(json_msg::unknown_variant(v.begin().key(), {"byLayer", "byBlock", "index", "true"}));
    return *k;
  }
  return std::unexpected(json_msg::invalid_type(v, "variant identifier"));
}

// The payload for a kind; `value` is null when absent.
std::expected<Color, std::string> read_payload(Color::Kind kind, const nlohmann::json* value) {
  switch (kind) {
    case Color::Kind::ByLayer:
    case Color::Kind::ByBlock:
      if (value && !value->is_null()) {
        return std::unexpected(json_msg::invalid_type(
            *value, kind == Color::Kind::ByLayer ? "unit variant Color::ByLayer" : "unit variant Color::ByBlock"));
      }
      return kind == Color::Kind::ByLayer ? Color::by_layer() : Color::by_block();
    case Color::Kind::Index: {
      if (!value) return std::unexpected(json_msg::missing_field("value"));
      auto i = json_msg::integer_in(*value, 0, 255);
      if (!i) return std::unexpected(json_msg::int_error(*value, "u8"));
      return Color::from_index(static_cast<std::uint8_t>(*i));
    }
    case Color::Kind::True: {
      if (!value) return std::unexpected(json_msg::missing_field("value"));
      auto rgb = rgb_from_json(*value);
      if (!rgb) return std::unexpected(rgb.error());
      return Color::from_rgb(*rgb);
    }
  }
  return Color::by_layer();
}

}  // namespace

const std::array<Rgb, 256>& index_palette() {
  static const std::array<Rgb, 256> palette = build_palette();
  return palette;
}

std::optional<Rgb> parse_hex_color(std::string_view text) {
  std::string_view s = trim(text);
  if (!s.empty() && s.front() == '#') s.remove_prefix(1);
  if (s.size() != 6) return std::nullopt;
  std::uint8_t ch[3];
  for (int k = 0; k < 3; ++k) {
    int hi = hex_digit(s[2 * k]), lo = hex_digit(s[2 * k + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    ch[k] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return Rgb{ch[0], ch[1], ch[2]};
}

std::optional<Color> parse_color(std::string_view text) {
  const std::string s = ascii_lower(trim(text));
  struct Named {
    std::string_view name;
    Color color;
  };
  static constexpr Named kNames[] = {
      {"red", Color::from_index(1)},     {"yellow", Color::from_index(2)}, {"green", Color::from_index(3)},
      {"cyan", Color::from_index(4)},    {"blue", Color::from_index(5)},   {"magenta", Color::from_index(6)},
      {"white", Color::from_index(7)},   {"black", Color::from_index(7)},  {"bylayer", Color::by_layer()},
      {"byblock", Color::by_block()},
  };
  for (const auto& n : kNames) {
    if (s == n.name) return n.color;
  }
  if (s.starts_with("color ")) {
    std::string_view rest = trim(std::string_view(s).substr(6));
    if (!all_digits(rest)) return std::nullopt;
    std::uint32_t v = digits_value(rest, 255);
    if (v < 1 || v > 255) return std::nullopt;
    return Color::from_index(static_cast<std::uint8_t>(v));
  }
  if (all_digits(s)) {
    std::uint32_t v = digits_value(s, 65535);
    if (v == 0) return Color::by_block();
    if (v <= 255) return Color::from_index(static_cast<std::uint8_t>(v));
    if (v == 256) return Color::by_layer();
    return std::nullopt;
  }
  if (s.starts_with('#')) {
    auto rgb = parse_hex_color(s);
    if (!rgb) return std::nullopt;
    return Color::from_rgb(*rgb);
  }
  std::uint8_t ch[3];
  std::size_t pieces = 0;
  std::string_view rest = s;
  while (true) {
    std::size_t comma = rest.find(',');
    std::string_view piece = trim(rest.substr(0, comma));
    if (pieces == 3 || !all_digits(piece)) return std::nullopt;
    std::uint32_t v = digits_value(piece, 255);
    if (v > 255) return std::nullopt;
    ch[pieces++] = static_cast<std::uint8_t>(v);
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  if (pieces != 3) return std::nullopt;
  return Color::from_rgb({ch[0], ch[1], ch[2]});
}

std::string color_display_name(Color c) {
  static constexpr const char* kNames[] = {"Red", "Yellow", "Green", "Cyan", "Blue", "Magenta", "White"};
  switch (c.kind) {
    case Color::Kind::ByLayer: return "ByLayer";
    case Color::Kind::ByBlock: return "ByBlock";
    case Color::Kind::Index:
      if (c.index >= 1 && c.index <= 7) return kNames[c.index - 1];
      return fmt::format("Color {}", c.index);
    case Color::Kind::True: break;
  }
  return fmt::format("{},{},{}", c.rgb.r, c.rgb.g, c.rgb.b);
}

Rgb color_to_rgb(Color c, Color layer_color, Color block_color) {
  auto direct = [](Color k) -> std::optional<Rgb> {
    if (k.kind == Color::Kind::True) return k.rgb;
    if (k.kind == Color::Kind::Index) return index_palette()[k.index];
    return std::nullopt;
  };
  if (auto d = direct(c)) return *d;
  const Color& via = c.kind == Color::Kind::ByLayer ? layer_color : block_color;
  if (auto d = direct(via)) return *d;
  return index_palette()[7];
}

nlohmann::json rgb_to_json(Rgb c) { return nlohmann::json::array({c.r, c.g, c.b}); }

std::expected<Rgb, std::string> rgb_from_json(const nlohmann::json& j) {
  if (!j.is_array()) return std::unexpected(json_msg::invalid_type(j, "tuple struct Rgb"));
  std::uint8_t ch[3];
  for (std::size_t k = 0; k < j.size(); ++k) {
    if (k == 3) return std::unexpected(json_msg::invalid_length(j.size(), "fewer elements in array"));
    auto v = json_msg::integer_in(j[k], 0, 255);
    if (!v) return std::unexpected(json_msg::int_error(j[k], "u8"));
    ch[k] = static_cast<std::uint8_t>(*v);
  }
  if (j.size() < 3) return std::unexpected(json_msg::invalid_length(j.size(), "tuple struct Rgb with 3 elements"));
  return Rgb{ch[0], ch[1], ch[2]};
}

nlohmann::json color_to_json(Color c) {
  // "kind" sorts before "value", so the written text always has the kind first.
  nlohmann::json j = nlohmann::json::object();
  switch (c.kind) {
    case Color::Kind::ByLayer: j["kind"] = "byLayer"; break;
    case Color::Kind::ByBlock: j["kind"] = "byBlock"; break;
    case Color::Kind::Index:
      j["kind"] = "index";
      j["value"] = c.index;
      break;
    case Color::Kind::True:
      j["kind"] = "true";
      j["value"] = rgb_to_json(c.rgb);
      break;
  }
  return j;
}

std::expected<Color, std::string> color_from_json(const nlohmann::json& j) {
  if (j.is_object()) {
    auto k = j.find("kind");
    if (k == j.end()) return std::unexpected(json_msg::missing_field("kind"));
    auto kind = read_kind(*k);
    if (!kind) return std::unexpected(kind.error());
    auto v = j.find("value");
    return read_payload(*kind, v == j.end() ? nullptr : &*v);
  }
  if (j.is_array()) {
    if (j.size() < 2) return std::unexpected(json_msg::invalid_length(j.size(), "adjacently tagged enum Color"));
    if (j.size() > 2) return std::unexpected(json_msg::invalid_length(j.size(), "fewer elements in array"));
    if (!j[0].is_string()) return std::unexpected(json_msg::invalid_type(j[0], "variant identifier"));
    auto kind = read_kind(j[0]);
    if (!kind) return std::unexpected(kind.error());
    return read_payload(*kind, &j[1]);
  }
  return std::unexpected(json_msg::invalid_type(j, "adjacently tagged enum Color"));
}

std::expected<Color, std::string> color_from_json_text(std::string_view text) {
  auto parsed = json_text::parse(text);
  if (!parsed) return std::unexpected(parsed.error());
  if (parsed->duplicate_key) return std::unexpected(json_msg::duplicate_field(*parsed->duplicate_key));
  return color_from_json(parsed->root);
}

void to_json(nlohmann::json& j, const Color& c) { j = color_to_json(c); }
void to_json(nlohmann::json& j, const Rgb& c) { j = rgb_to_json(c); }

std::string hex_color_text(Rgb c) { return fmt::format("#{:02x}{:02x}{:02x}", c.r, c.g, c.b); }

nlohmann::json optional_hex_color_to_json(const std::optional<Rgb>& c) {
  if (!c) return nullptr;
  return hex_color_text(*c);
}

std::expected<std::optional<Rgb>, std::string> optional_hex_color_from_json(const nlohmann::json& j) {
  if (j.is_null()) return std::optional<Rgb>{};
  if (j.is_array()) {
    auto rgb = rgb_from_json(j);
    if (rgb) return std::optional<Rgb>{*rgb};
  } else if (j.is_string()) {
    std::string_view s = trim(j.get_ref<const std::string&>());
    while (!s.empty() && s.front() == '#') s.remove_prefix(1);
    auto rgb = parse_hex_color(s);
    if (!rgb) return std::unexpected(std::string("colour must be \"#rrggbb\""));
    return std::optional<Rgb>{*rgb};
  }
  return std::unexpected(std::string("data did not match any variant of untagged enum Any"));
}

}  // namespace doc
