// The session-level system variables backed by the session settings.
#include "engine/sysvars.hpp"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/session.hpp"

namespace engine::sysvars {

namespace {

struct Var {
  std::function<nlohmann::ordered_json(const Session&)> get;
  // Empty for read-only variables.
  std::function<CmdResult<void>(Session&, const nlohmann::ordered_json&)> set;
};

std::optional<double> read_number(const nlohmann::ordered_json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
  if (v.is_string()) {
    const std::string_view t = doc::trim(v.get_ref<const std::string&>());
    double d = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
    if (ec == std::errc() && p == t.data() + t.size() && !t.empty()) return d;
  }
  return std::nullopt;
}

template <class T>
Var integer(T Settings::*field, std::int64_t lo, std::int64_t hi, const char* name) {
  return {[field](const Session& s) { return nlohmann::ordered_json(static_cast<std::int64_t>(s.settings.*field)); },
          [field, lo, hi, name](Session& s, const nlohmann::ordered_json& v) -> CmdResult<void> {
            auto n = read_number(v);
            if (!n || std::floor(*n) != *n || *n < static_cast<double>(lo) || *n > static_cast<double>(hi))
              return std::unexpected(CommandError::invalid_params(
                  "setvar", fmt::format("{} must be an integer between {} and {}", name, lo, hi)));
            s.settings.*field = static_cast<T>(*n);
            return {};
          }};
}

Var flag(bool Settings::*field, const char* name) {
  return {[field](const Session& s) { return nlohmann::ordered_json(s.settings.*field ? 1 : 0); },
          [field, name](Session& s, const nlohmann::ordered_json& v) -> CmdResult<void> {
            auto n = read_number(v);
            if (!n || (*n != 0.0 && *n != 1.0))
              return std::unexpected(
                  CommandError::invalid_params("setvar", fmt::format("{} must be 0 or 1", name)));
            s.settings.*field = *n != 0.0;
            return {};
          }};
}

Var positive_real(double Settings::*field, const char* name) {
  return {[field](const Session& s) { return nlohmann::ordered_json(s.settings.*field); },
          [field, name](Session& s, const nlohmann::ordered_json& v) -> CmdResult<void> {
            auto n = read_number(v);
            if (!n || !std::isfinite(*n) || *n < 0.0)
              return std::unexpected(
                  CommandError::invalid_params("setvar", fmt::format("{} must be zero or positive", name)));
            s.settings.*field = *n;
            return {};
          }};
}

const std::map<std::string, Var>& table() {
  static const std::map<std::string, Var> vars = [] {
    std::map<std::string, Var> m;
    m["APERTURE"] = positive_real(&Settings::aperture, "APERTURE");
    m["AUTOSNAP"] = {[](const Session& s) { return nlohmann::ordered_json(s.settings.autosnap()); }, {}};
    m["CMDECHO"] = flag(&Settings::cmdecho, "CMDECHO");
    m["DYNMODE"] = flag(&Settings::dynmode, "DYNMODE");
    m["FILEDIA"] = flag(&Settings::filedia, "FILEDIA");
    m["GRIDMAJOR"] = integer(&Settings::gridmajor, 1, 100, "GRIDMAJOR");
    m["GRIDMODE"] = flag(&Settings::gridmode, "GRIDMODE");
    m["HIGHLIGHT"] = flag(&Settings::highlight, "HIGHLIGHT");
    m["LASTPOINT"] = {[](const Session& s) {
                        return nlohmann::ordered_json{{"x", s.last_point.x}, {"y", s.last_point.y}, {"z", 0.0}};
                      },
                      {}};
    m["LWDISPLAY"] = flag(&Settings::lwdisplay, "LWDISPLAY");
    m["ORTHOMODE"] = flag(&Settings::orthomode, "ORTHOMODE");
    m["OSMODE"] = integer(&Settings::osmode, 0, 32767, "OSMODE");
    m["PICKADD"] = flag(&Settings::pickadd, "PICKADD");
    m["PICKBOX"] = positive_real(&Settings::pickbox, "PICKBOX");
    m["PICKFIRST"] = flag(&Settings::pickfirst, "PICKFIRST");
    m["POLARANG"] = {[](const Session& s) { return nlohmann::ordered_json(s.settings.polarang * 180.0 / std::numbers::pi); },
                     [](Session& s, const nlohmann::ordered_json& v) -> CmdResult<void> {
                       auto n = read_number(v);
                       if (!n || !std::isfinite(*n))
                         return std::unexpected(CommandError::invalid_params("setvar", "POLARANG must be a number"));
                       s.settings.polarang = *n * std::numbers::pi / 180.0;
                       return {};
                     }};
    m["SNAPMODE"] = flag(&Settings::snapmode, "SNAPMODE");
    m["ZOOMFACTOR"] = integer(&Settings::zoomfactor, 3, 100, "ZOOMFACTOR");
    return m;
  }();
  return vars;
}

std::string key(std::string_view name) { return doc::ascii_upper(doc::trim(name)); }

}  // namespace

std::optional<nlohmann::ordered_json> getvar(const Session& session, std::string_view name) {
  auto it = table().find(key(name));
  if (it == table().end()) return std::nullopt;
  return it->second.get(session);
}

CmdResult<void> setvar(Session& session, std::string_view name, const nlohmann::ordered_json& value) {
  const std::string k = key(name);
  auto it = table().find(k);
  if (it == table().end())
    return std::unexpected(CommandError::invalid_params("setvar", fmt::format("unknown variable `{}`", name)));
  if (!it->second.set)
    return std::unexpected(CommandError::invalid_params("setvar", fmt::format("{} is read-only", k)));
  return it->second.set(session, value);
}

bool is_read_only(std::string_view name) {
  auto it = table().find(key(name));
  return it != table().end() && !it->second.set;
}

nlohmann::ordered_json list_all(const Session& session) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& [k, v] : table()) out[k] = v.get(session);
  return out;
}

}  // namespace engine::sysvars
