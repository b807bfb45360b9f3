// The declarative system variables: drawing settings kept in the header, each with a default and a
// check, and three session flags without a header home.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <variant>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/hatch_catalog.hpp"
#include "doc/text_util.hpp"
#include "engine/session.hpp"
#include "engine/sysvars.hpp"
#include "engine/units.hpp"

namespace engine::sysvars {

namespace {

using Json = nlohmann::ordered_json;

struct AllowedInts {
  std::vector<std::int64_t> values;
};
struct IntRange {
  std::int64_t min, max;
};
struct LowerBound {
  double bound;
  bool strict;
};
struct AnyReal {};
struct Angle {};
struct HatchName {};
struct NameOrNone {};
struct ReadOnly {};
using Check = std::variant<AllowedInts, IntRange, LowerBound, AnyReal, Angle, HatchName, NameOrNone, ReadOnly>;

enum class Kind : std::uint8_t { Integer, Real, RealMetric, Text };

struct SysVarSpec {
  const char* name;
  Kind kind;
  std::variant<std::int64_t, double, const char*> def;
  double metric_def;
  Check check;
};

const std::vector<SysVarSpec>& rows() {
  static const std::vector<SysVarSpec> r = {
      {"CENTEREXE", Kind::RealMetric, 0.12, 3.5, LowerBound{0, false}},
      {"CHAMFERA", Kind::Real, 0.0, 0, LowerBound{0, false}},
      {"CHAMFERB", Kind::Real, 0.0, 0, LowerBound{0, false}},
      {"CHAMFERC", Kind::Real, 0.0, 0, LowerBound{0, false}},
      {"CHAMFERD", Kind::Real, 0.0, 0, Angle{}},
      {"CHAMMODE", Kind::Integer, std::int64_t{0}, 0, AllowedInts{{0, 1}}},
      {"CIRCLERAD", Kind::Real, 0.0, 0, LowerBound{0, false}},
      {"CMLJUST", Kind::Integer, std::int64_t{0}, 0, AllowedInts{{0, 1, 2}}},
      {"CMLSCALE", Kind::RealMetric, 1.0, 20.0, AnyReal{}},
      {"CPLOTSTYLE", Kind::Text, "ByLayer", 0, ReadOnly{}},
      {"DIMASSOC", Kind::Integer, std::int64_t{2}, 0, AllowedInts{{0, 1, 2}}},
      {"DONUTID", Kind::Real, 0.5, 0, LowerBound{0, false}},
      {"DONUTOD", Kind::Real, 1.0, 0, LowerBound{0, true}},
      {"EDGEMODE", Kind::Integer, std::int64_t{0}, 0, AllowedInts{{0, 1}}},
      {"HPANG", Kind::Real, 0.0, 0, Angle{}},
      {"HPDLGMODE", Kind::Integer, std::int64_t{1}, 0, AllowedInts{{0, 1}}},
      {"HPNAME", Kind::Text, "ANSI31", 0, HatchName{}},
      {"HPSCALE", Kind::Real, 1.0, 0, LowerBound{0, true}},
      {"INSNAME", Kind::Text, "", 0, NameOrNone{}},
      {"LWDEFAULT", Kind::Integer, std::int64_t{25}, 0,
       AllowedInts{{0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100}}},
      {"OFFSETDIST", Kind::Real, -1.0, 0, AnyReal{}},
      {"OFFSETERASE", Kind::Integer, std::int64_t{0}, 0, AllowedInts{{0, 1}}},
      {"OFFSETLAYER", Kind::Integer, std::int64_t{0}, 0, AllowedInts{{0, 1}}},
      {"POLYSIDES", Kind::Integer, std::int64_t{4}, 0, IntRange{3, 1024}},
      {"PROJMODE", Kind::Integer, std::int64_t{1}, 0, AllowedInts{{0, 1, 2}}},
      {"REVCLOUDARCLEN", Kind::RealMetric, 0.5, 15.0, LowerBound{0, true}},
      {"SPLINESEGS", Kind::Integer, std::int64_t{8}, 0, IntRange{-32768, 32767}},
      {"SPLKNOTS", Kind::Integer, std::int64_t{0}, 0, AllowedInts{{0, 1, 2}}},
      {"TEXTFILL", Kind::Integer, std::int64_t{1}, 0, AllowedInts{{0, 1}}},
      {"TRIMEXTENDMODE", Kind::Integer, std::int64_t{1}, 0, AllowedInts{{0, 1}}},
      {"TRIMMODE", Kind::Integer, std::int64_t{1}, 0, AllowedInts{{0, 1}}},
      {"UCSAXISANG", Kind::Integer, std::int64_t{90}, 0, AllowedInts{{5, 10, 15, 18, 22, 30, 45, 90, 180}}},
      {"UCSICON", Kind::Integer, std::int64_t{3}, 0, IntRange{0, 3}},
      {"WIPEOUTFRAME", Kind::Integer, std::int64_t{1}, 0, AllowedInts{{0, 1, 2}}},
      {"XCLIPFRAME", Kind::Integer, std::int64_t{2}, 0, AllowedInts{{0, 1, 2}}},
  };
  return r;
}

struct SessionFlag {
  const char* name;
  bool Settings::*field;
};
constexpr SessionFlag kSessionFlags[] = {
    {"AUDITCTL", &Settings::auditctl},
    {"ATTREQ", &Settings::attreq},
    {"TRANSPARENCYDISPLAY", &Settings::transparency_display},
};

const SysVarSpec* find_row(std::string_view name) {
  for (const auto& r : rows())
    if (name == r.name) return &r;
  return nullptr;
}

const SessionFlag* find_flag(std::string_view name) {
  for (const auto& f : kSessionFlags)
    if (name == f.name) return &f;
  return nullptr;
}

CommandError table_invalid_value(std::string_view name, std::string_view expectation) {
  return CommandError::invalid_params_owned("setvar", fmt::format("invalid value for {} ({})", name, expectation));
}

double reduce_turn(double a) {
  constexpr double kTurn = 2.0 * std::numbers::pi;
  a = std::fmod(a, kTurn);
  if (a < 0) a += kTurn;
  if (a >= kTurn) a = 0.0;
  return a;
}

std::optional<double> number_or_distance(const Json& v) {
  std::optional<double> d;
  if (v.is_number()) d = v.get<double>();
  if (v.is_string()) d = units::parse_distance(v.get_ref<const std::string&>());
  if (!d || !std::isfinite(*d)) return std::nullopt;
  return d;
}

std::string shortest(double d) { return fmt::format("{}", d); }

std::size_t utf8_length(std::string_view s) {
  std::size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// The header value a checked setting is stored as, or the refusal.
using Stored = std::variant<std::int64_t, double, std::string>;

CmdResult<Stored> checked(const Session& s, const SysVarSpec& row, const Json& v) {
  const std::string_view name = row.name;
  return std::visit(
      [&](const auto& c) -> CmdResult<Stored> {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, AllowedInts>) {
          const auto n = table_int(v);
          if (n && std::find(c.values.begin(), c.values.end(), *n) != c.values.end()) return Stored{*n};
          std::string list;
          for (auto x : c.values) list += (list.empty() ? "" : ", ") + std::to_string(x);
          return std::unexpected(table_invalid_value(name, list));
        } else if constexpr (std::is_same_v<C, IntRange>) {
          const auto n = table_int(v);
          if (n && *n >= c.min && *n <= c.max) return Stored{*n};
          return std::unexpected(table_invalid_value(name, fmt::format("{} to {}", c.min, c.max)));
        } else if constexpr (std::is_same_v<C, LowerBound>) {
          const auto d = number_or_distance(v);
          if (d && (c.strict ? *d > c.bound : *d >= c.bound)) return Stored{*d};
          return std::unexpected(table_invalid_value(
              name, fmt::format("a number {} {}", c.strict ? "above" : "of at least", shortest(c.bound))));
        } else if constexpr (std::is_same_v<C, AnyReal>) {
          if (const auto d = number_or_distance(v)) return Stored{*d};
          return std::unexpected(table_invalid_value(name, "a number"));
        } else if constexpr (std::is_same_v<C, Angle>) {
          std::optional<double> a;
          if (v.is_number()) a = v.get<double>() * std::numbers::pi / 180.0;
          if (v.is_string())
            if (auto p = units::parse_angle(v.get_ref<const std::string&>(), s.angle_settings().aunits)) a = p->radians;
          if (a && std::isfinite(*a)) return Stored{reduce_turn(*a)};
          return std::unexpected(table_invalid_value(name, "an angle"));
        } else if constexpr (std::is_same_v<C, HatchName>) {
          if (v.is_string()) {
            const std::string upper = doc::ascii_upper(doc::trim(v.get_ref<const std::string&>()));
            if (!upper.empty() && doc::hatch_patterns::builtin(upper)) return Stored{upper};
          }
          return std::unexpected(table_invalid_value(name, "a hatch pattern name"));
        } else if constexpr (std::is_same_v<C, NameOrNone>) {
          if (v.is_string()) {
            const std::string_view t = doc::trim(v.get_ref<const std::string&>());
            if (!t.empty() && utf8_length(t) <= 255) return Stored{t == "." ? std::string() : std::string(t)};
          }
          return std::unexpected(table_invalid_value(name, "a name, or . for none"));
        } else {
          return std::unexpected(CommandError::invalid_params_owned("setvar", fmt::format("{} is read-only", name)));
        }
      },
      row.check);
}

}  // namespace

std::optional<std::int64_t> table_int(const Json& v) {
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_number_integer()) return value_int(v);
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::isfinite(d) && std::trunc(d) == d && std::abs(d) < 1e15) return static_cast<std::int64_t>(d);
    return std::nullopt;
  }
  if (v.is_string()) return value_int(v);
  return std::nullopt;
}

std::vector<std::string_view> table_names() {
  std::vector<std::string_view> out;
  for (const auto& f : kSessionFlags) out.push_back(f.name);
  for (const auto& r : rows()) out.push_back(r.name);
  return out;
}

std::optional<Json> table_get(const Session& s, std::string_view name) {
  if (const SessionFlag* f = find_flag(name)) return Json(s.settings.*(f->field) ? 1 : 0);
  const SysVarSpec* row = find_row(name);
  const OpenDocument* d = s.current();
  if (!row || !d) return std::nullopt;
  const doc::HeaderVars& h = d->drawing->header;
  switch (row->kind) {
    case Kind::Integer:
      return Json(h.int_or(name, std::get<std::int64_t>(row->def)));
    case Kind::Real:
    case Kind::RealMetric: {
      double def = std::get<double>(row->def);
      if (row->kind == Kind::RealMetric && h.int_or("MEASUREMENT", 0) == 1) def = row->metric_def;
      double value = def;
      if (const doc::HeaderValue* v = h.get(name); v && !v->if_point()) value = v->as_real().value_or(def);
      if (!std::isfinite(value)) value = def;
      if (std::holds_alternative<Angle>(row->check)) value = value * 180.0 / std::numbers::pi;
      return std::isfinite(value) ? Json(value) : Json(nullptr);
    }
    case Kind::Text:
      return Json(h.text_or(name, std::get<const char*>(row->def)));
  }
  return std::nullopt;
}

std::optional<CmdResult<void>> table_set(Session& s, std::string_view name, const Json& v) {
  if (const SessionFlag* f = find_flag(name)) {
    const auto n = table_int(v);
    if (!n || (*n != 0 && *n != 1)) return CmdResult<void>(std::unexpected(table_invalid_value(name, "0 or 1")));
    s.settings.*(f->field) = *n == 1;
    return CmdResult<void>{};
  }
  const SysVarSpec* row = find_row(name);
  if (!row) return std::nullopt;
  auto value = checked(s, *row, v);
  if (!value) return CmdResult<void>(std::unexpected(value.error()));
  auto d = s.active_document_mut();
  if (!d) return CmdResult<void>(std::unexpected(d.error()));
  doc::HeaderVars& h = (*d)->header;
  if (auto* i = std::get_if<std::int64_t>(&*value)) h.set(name, *i);
  if (auto* r = std::get_if<double>(&*value)) h.set(name, *r);
  if (auto* t = std::get_if<std::string>(&*value)) h.set_text(name, *t);
  return CmdResult<void>{};
}

}  // namespace engine::sysvars
