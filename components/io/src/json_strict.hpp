#pragma once
// JSON payloads read strictly: one value, nothing but white space after it, no key twice in an object.
#include <nlohmann/json.hpp>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace io::payload {

inline std::optional<nlohmann::ordered_json> parse_unique_keys(std::string_view text) {
  using Json = nlohmann::ordered_json;
  std::vector<std::set<std::string>> keys;
  bool repeated = false;
  auto check = [&](int, Json::parse_event_t ev, Json& parsed) {
    if (ev == Json::parse_event_t::object_start) keys.emplace_back();
    else if (ev == Json::parse_event_t::object_end && !keys.empty()) keys.pop_back();
    else if (ev == Json::parse_event_t::key && !keys.empty() && !keys.back().insert(parsed.get<std::string>()).second)
      repeated = true;
    return true;
  };
  Json j = Json::parse(text.begin(), text.end(), check, false);
  if (j.is_discarded() || repeated) return std::nullopt;
  return j;
}

}  // namespace io::payload
