// Layer states and stored plot-style tables as the JSON payloads of the program's own records.
#include "io/payload_records.hpp"

#include <nlohmann/json.hpp>

namespace io::payload {

namespace {

constexpr std::size_t kPieceChars = 250;

nlohmann::ordered_json layer_state_to_json(const doc::LayerState& s) {
  nlohmann::ordered_json j;
  j["name"] = s.name;
  nlohmann::ordered_json layers = nlohmann::ordered_json::array();
  for (const doc::Layer& l : s.layers) layers.push_back(doc::layer_to_json(l));
  j["layers"] = std::move(layers);
  j["mask"] = s.mask;
  j["current"] = s.current;
  j["description"] = s.description;
  return j;
}

std::optional<doc::LayerState> layer_state_from_json(const nlohmann::json& j) {
  if (!j.is_object()) return std::nullopt;
  doc::LayerState s;
  for (auto [key, to] : {std::pair{"name", &s.name}, {"current", &s.current}, {"description", &s.description}}) {
    auto it = j.find(key);
    if (it == j.end()) continue;
    if (!it->is_string()) return std::nullopt;
    *to = it->get<std::string>();
  }
  if (auto it = j.find("mask"); it != j.end()) {
    if (!it->is_number_integer()) return std::nullopt;
    s.mask = it->get<std::int64_t>();
  }
  if (auto it = j.find("layers"); it != j.end()) {
    if (!it->is_array()) return std::nullopt;
    s.layers.reserve(it->size());
    for (const auto& l : *it) {
      auto layer = doc::layer_from_json(l);
      if (!layer) return std::nullopt;
      s.layers.push_back(std::move(*layer));
    }
  }
  return s;
}

// The one JSON object of a payload with version 1 and its list under `key` of at most `limit` items.
std::optional<nlohmann::json> payload_list(std::string_view text, const char* key, std::size_t limit) {
  if (text.size() > kMaxPayloadText) return std::nullopt;
  // Strict parsing: anything but white space after the value is an error.
  nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  auto version = j.find("version");
  if (version == j.end() || !version->is_number_integer() || version->get<std::int64_t>() != 1) return std::nullopt;
  auto list = j.find(key);
  if (list == j.end() || !list->is_array() || list->size() > limit) return std::nullopt;
  return std::move(*list);
}

}  // namespace

std::vector<std::string> encode_record(std::string_view json_text) {
  std::string safe;
  safe.reserve(json_text.size());
  for (std::size_t i = 0; i < json_text.size(); ++i) {
    if (json_text[i] == '\\' && i + 1 < json_text.size()) {
      if (json_text[i + 1] == '\\') safe += "\\u005c";
      else {
        safe += json_text[i];
        safe += json_text[i + 1];
      }
      ++i;
    } else {
      safe += json_text[i];
    }
  }
  std::vector<std::string> out;
  std::size_t start = 0, chars = 0;
  for (std::size_t i = 0; i < safe.size(); ++i) {
    if ((static_cast<unsigned char>(safe[i]) & 0xC0) == 0x80) continue;  // inside a character
    if (chars == kPieceChars) {
      out.push_back(safe.substr(start, i - start));
      start = i;
      chars = 0;
    }
    ++chars;
  }
  if (start < safe.size() || out.empty()) out.push_back(safe.substr(start));
  return out;
}

namespace {

// The record texts of {"version":1, key: [items]}.
template <class T, class ToJson>
std::optional<std::vector<std::string>> list_record(std::span<const T> items, const char* key, ToJson to_json) {
  if (items.empty()) return std::nullopt;
  nlohmann::ordered_json j;
  j["version"] = 1;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const T& item : items) list.push_back(to_json(item));
  j[key] = std::move(list);
  return encode_record(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace

std::optional<std::vector<std::string>> layer_state_record(std::span<const doc::LayerState> states) {
  return list_record(states, "states", layer_state_to_json);
}

std::optional<std::vector<std::string>> plot_style_record(std::span<const doc::PlotStyleTable> tables) {
  return list_record(tables, "tables", [](const doc::PlotStyleTable& t) {
    return nlohmann::ordered_json(doc::plot_style_table_to_json(t));
  });
}

namespace {

// The items of a payload list, each through `from`; one refused item refuses the whole payload.
template <class T, class From>
std::optional<std::vector<T>> read_list(std::string_view text, const char* key, std::size_t limit, From from) {
  auto list = payload_list(text, key, limit);
  if (!list) return std::nullopt;
  std::vector<T> out;
  out.reserve(list->size());
  for (const auto& item : *list) {
    std::optional<T> v = from(item);
    if (!v) return std::nullopt;
    out.push_back(std::move(*v));
  }
  return out;
}

}  // namespace

std::optional<std::vector<doc::PlotStyleTable>> read_plot_styles(std::string_view text) {
  auto tables = read_list<doc::PlotStyleTable>(text, "tables", kMaxPlotStyleTables,
                                               [](const nlohmann::json& item) -> std::optional<doc::PlotStyleTable> {
                                                 auto table = doc::plot_style_table_from_json(item);
                                                 if (!table) return std::nullopt;
                                                 return table->normalized();
                                               });
  // A table whose name is blank cannot be chosen by name; it is left out.
  if (tables) std::erase_if(*tables, [](const doc::PlotStyleTable& t) { return t.name.empty(); });
  return tables;
}

std::optional<std::vector<doc::LayerState>> read_layer_states(std::string_view text) {
  return read_list<doc::LayerState>(text, "states", kMaxLayerStates, layer_state_from_json);
}

}  // namespace io::payload
