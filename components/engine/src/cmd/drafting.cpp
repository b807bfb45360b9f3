#include "engine/cmd/drafting.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/cmd/bindings.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"
#include "engine/sysvars.hpp"

namespace engine::settings {

nlohmann::ordered_json toggle_flag(Session& session, const nlohmann::ordered_json& args, bool Settings::*flag,
                           std::string_view label) {
  bool& f = session.settings.*flag;
  if (args.is_object() && args.contains("on") && args["on"].is_boolean())
    f = args["on"].get<bool>();
  else
    f = !f;
  if (OpenDocument* d = session.current()) ++d->revision;
  return nlohmann::ordered_json{{"on", f}, {"message", fmt::format("<{} {}>", label, f ? "on" : "off")}};
}

}  // namespace engine::settings

namespace engine::cmd {

namespace {

void bump_revision(Session& session) {
  if (OpenDocument* d = session.current()) ++d->revision;
}

struct SnapMode {
  std::uint32_t bit;
  const char* name;
  const char* prefix;
};
constexpr std::array<SnapMode, 14> kSnapModes = {{
    {1, "Endpoint", "end"},
    {2, "Midpoint", "mid"},
    {4, "Center", "cen"},
    {1024, "Geometric Center", "gce"},
    {8, "Node", "nod"},
    {16, "Quadrant", "qua"},
    {32, "Intersection", "int"},
    {4096, "Extension", "ext"},
    {64, "Insertion", "ins"},
    {128, "Perpendicular", "per"},
    {256, "Tangent", "tan"},
    {512, "Nearest", "nea"},
    {2048, "Apparent Intersection", "app"},
    {8192, "Parallel", "par"},
}};
constexpr std::uint32_t kSnapOff = 16384;

std::optional<std::string> string_member(const nlohmann::ordered_json& args, const char* key) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(key);
  if (it == args.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

RowBinding toggle_row(const char* id, bool Settings::*flag, const char* label) {
  RowBinding b;
  b.id = id;
  b.params_doc = "{on?: bool}";
  b.run = [flag, label](Session& s, const nlohmann::ordered_json& args) -> CmdResult<nlohmann::ordered_json> {
    return settings::toggle_flag(s, args, flag, label);
  };
  return b;
}

}  // namespace

namespace {

enum class PlaneArg : std::uint8_t { NotGiven, Orthographic, Plane };

// The `plane` argument: a prefix of "orthographic", of "left", "top" or "right", or nothing.
CmdResult<std::pair<PlaneArg, std::uint8_t>> read_plane(std::string_view op, const nlohmann::ordered_json& args) {
  const auto text = string_member(args, "plane");
  if (!text) return std::pair{PlaneArg::NotGiven, std::uint8_t{0}};
  const std::string t = doc::ascii_lower(doc::trim(*text));
  auto prefix_of = [&](std::string_view word) { return !t.empty() && t.size() <= word.size() && word.starts_with(t); };
  if (prefix_of("orthographic")) return std::pair{PlaneArg::Orthographic, std::uint8_t{0}};
  if (prefix_of("left")) return std::pair{PlaneArg::Plane, std::uint8_t{0}};
  if (prefix_of("top")) return std::pair{PlaneArg::Plane, std::uint8_t{1}};
  if (prefix_of("right")) return std::pair{PlaneArg::Plane, std::uint8_t{2}};
  return std::unexpected(CommandError::invalid_params(op, "`plane` is left, top, right or orthographic"));
}

const char* plane_display(std::uint8_t plane) {
  switch (plane) {
    case 1:
      return "Top";
    case 2:
      return "Right";
    default:
      return "Left";
  }
}

nlohmann::ordered_json iso_result(bool on, std::uint8_t plane) {
  nlohmann::ordered_json j;
  j["on"] = on;
  j["plane"] = plane_display(plane);
  j["snapstyl"] = on ? 1 : 0;
  j["snapisopair"] = plane;
  j["message"] = on ? fmt::format("<Isodraft {}>", plane_display(plane)) : std::string("<Isodraft off>");
  return j;
}

}  // namespace

CmdResult<nlohmann::ordered_json> isodraft_op(Session& session, const nlohmann::ordered_json& args) {
  auto plane = read_plane("isodraft", args);
  if (!plane) return std::unexpected(plane.error());
  Settings& st = session.settings;
  switch (plane->first) {
    case PlaneArg::Orthographic:
      st.isodraft = false;
      break;
    case PlaneArg::Plane:
      st.isodraft = true;
      st.isoplane = plane->second;
      break;
    case PlaneArg::NotGiven:
      if (args.is_object() && args.contains("on") && args["on"].is_boolean())
        st.isodraft = args["on"].get<bool>();
      else
        st.isodraft = !st.isodraft;
      break;
  }
  bump_revision(session);
  return iso_result(st.isodraft, st.isoplane);
}

CmdResult<nlohmann::ordered_json> isoplane_op(Session& session, const nlohmann::ordered_json& args) {
  auto plane = read_plane("isoplane", args);
  if (!plane) return std::unexpected(plane.error());
  if (plane->first == PlaneArg::Orthographic)
    return std::unexpected(CommandError::invalid_params("isoplane", "`plane` is left, top or right"));
  Settings& st = session.settings;
  st.isoplane = plane->first == PlaneArg::Plane ? plane->second : static_cast<std::uint8_t>((st.isoplane + 1) % 3);
  bump_revision(session);
  auto r = iso_result(st.isodraft, st.isoplane);
  r["message"] = fmt::format("<Isoplane {}>", plane_display(st.isoplane));
  return r;
}

CmdResult<nlohmann::ordered_json> osnap_op(Session& session, const nlohmann::ordered_json& args) {
  std::uint32_t& osmode = session.settings.osmode;
  const bool obj = args.is_object();
  const bool has_osmode = obj && args.contains("osmode");
  const bool has_modes = obj && args.contains("modes");
  if (has_osmode) {
    const auto& v = args["osmode"];
    if (v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0))
      osmode = static_cast<std::uint32_t>(v.get<std::uint64_t>() & 32767u);
  }
  if (has_modes && args["modes"].is_array()) {
    std::uint32_t bits = 0;
    for (const auto& e : args["modes"]) {
      if (!e.is_string()) continue;
      const std::string s = doc::ascii_lower(e.get<std::string>());
      if (s.size() < 3) continue;
      for (const auto& m : kSnapModes)
        if (s.compare(0, 3, m.prefix) == 0) bits |= m.bit;
    }
    osmode = bits;
  }
  if (!has_osmode && !has_modes) {
    if (obj && args.contains("on") && args["on"].is_boolean()) {
      if (args["on"].get<bool>())
        osmode &= ~kSnapOff;
      else
        osmode |= kSnapOff;
    } else {
      osmode ^= kSnapOff;
    }
  }
  bump_revision(session);
  const bool on = (osmode & kSnapOff) == 0;
  nlohmann::ordered_json modes = nlohmann::ordered_json::array();
  for (const auto& m : kSnapModes)
    if (osmode & m.bit) modes.push_back(m.name);
  return nlohmann::ordered_json{
      {"on", on}, {"osmode", osmode}, {"modes", std::move(modes)}, {"message", on ? "<Osnap on>" : "<Osnap off>"}};
}

CmdResult<nlohmann::ordered_json> getvar_op(Session& session, const nlohmann::ordered_json& args) {
  const auto name = string_member(args, "name");
  if (!name) return std::unexpected(CommandError::invalid_params("getvar", "`name` is required"));
  auto value = sysvars::getvar(session, *name);
  if (!value)
    return std::unexpected(CommandError::invalid_params("getvar", fmt::format("unknown variable `{}`", *name)));
  return nlohmann::ordered_json{{"name", doc::ascii_upper(*name)}, {"value", *value}};
}

CmdResult<nlohmann::ordered_json> setvar_op(Session& session, const nlohmann::ordered_json& args) {
  const auto name = string_member(args, "name");
  if (!name) return std::unexpected(CommandError::invalid_params("setvar", "`name` is required"));
  if (!args.contains("value")) return std::unexpected(CommandError::invalid_params("setvar", "`value` is required"));
  if (auto r = sysvars::setvar(session, *name, args["value"]); !r) return std::unexpected(r.error());
  bump_revision(session);
  auto value = sysvars::getvar(session, *name);
  return nlohmann::ordered_json{{"name", doc::ascii_upper(*name)}, {"value", value ? *value : nlohmann::ordered_json(nullptr)}};
}

CmdResult<nlohmann::ordered_json> dsettings_op(Session& session, const nlohmann::ordered_json& args) {
  if (args.is_object()) {
    for (const auto& [key, name, zero_ok] : {std::tuple{"snapunit", "SNAPUNIT", false}, std::tuple{"gridunit", "GRIDUNIT", true}}) {
      auto p = ops::arg_point(args, key);
      if (!p || (zero_ok ? (p->x < 0 || p->y < 0) : (p->x <= 0 || p->y <= 0))) continue;
      if (auto r = sysvars::setvar(session, name, nlohmann::ordered_json::array({p->x, p->y})); !r)
        return std::unexpected(r.error());
    }
    if (auto it = args.find("polarang"); it != args.end() && it->is_number() && it->get<double>() > 0 &&
                                          std::isfinite(it->get<double>()))
      session.settings.polarang = it->get<double>() * 0.017453292519943295;
    if (auto it = args.find("gridmajor"); it != args.end() && it->is_number_integer() && it->get<std::int64_t>() >= 0)
      session.settings.gridmajor = static_cast<std::uint32_t>(std::clamp<std::int64_t>(it->get<std::int64_t>(), 1, 100));
  }
  bump_revision(session);
  return session.drafting().to_json();
}

std::string json_value_to_text(const nlohmann::ordered_json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_array()) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (i) out += ",";
      out += json_value_to_text(value[i]);
    }
    return out;
  }
  return value.dump();
}

Prompt IsoCommand::prompt(const Session& session) const {
  const Settings& st = session.settings;
  if (plane_only_) {
    Prompt p = Prompt::make("Isometric plane?", {"Left", "Top", "Right"}, false, false, true);
    p.default_value = plane_display(static_cast<std::uint8_t>((st.isoplane + 1) % 3));
    return p;
  }
  Prompt p = Prompt::make("Drafting mode?", {"Orthographic", "Left", "Top", "Right"}, false, false, true);
  p.default_value = st.isodraft ? std::string("Orthographic") : std::string(plane_display(st.isoplane));
  return p;
}

StepResult IsoCommand::input(Session& session, const PromptInput& in) {
  if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
  nlohmann::ordered_json args = nlohmann::ordered_json::object();
  if (auto* k = std::get_if<input::Keyword>(&in)) {
    args["plane"] = k->text;
  } else if (auto* t = std::get_if<input::Text>(&in)) {
    args["plane"] = t->text;
  } else if (!std::holds_alternative<input::Enter>(in)) {
    return Step::Continue;
  }
  auto r = plane_only_ ? isoplane_op(session, args) : isodraft_op(session, args);
  if (!r) return std::unexpected(r.error());
  session.print((*r)["message"].get<std::string>());
  return Step::Done;
}

Prompt SetvarCommand::prompt(const Session& session) const {
  if (!variable_) return Prompt::make("Enter variable name", {"?"}, false, false, true);
  Prompt p = Prompt::make(fmt::format("Enter new value for {}", *variable_), {}, false, false, true);
  if (auto v = sysvars::getvar(session, *variable_)) p.default_value = json_value_to_text(*v);
  return p;
}

StepResult SetvarCommand::input(Session& session, const PromptInput& in) {
  if (std::holds_alternative<input::Enter>(in) || std::holds_alternative<input::Cancel>(in)) return Step::Done;
  std::optional<std::string> text;
  if (auto* t = std::get_if<input::Text>(&in)) text = t->text;
  if (!variable_) {
    if (auto* k = std::get_if<input::Keyword>(&in); k && k->text == "?") text = "?";
    if (!text) return Step::Continue;
    const std::string name = doc::ascii_upper(doc::trim(*text));
    if (name == "?") {
      const auto all = sysvars::list_all(session);
      for (const auto& [k, v] : all.items())
        session.print(fmt::format("{:<12} {}", k, json_value_to_text(v)));
      return Step::Done;
    }
    auto value = sysvars::getvar(session, name);
    if (!value) {
      session.print(fmt::format("Unknown variable {}. Type SETVAR ? to list variables.", name));
      return Step::Done;
    }
    if (sysvars::is_read_only(name)) {
      session.print(fmt::format("{} = {} (read only)", name, json_value_to_text(*value)));
      return Step::Done;
    }
    variable_ = name;
    return Step::Continue;
  }
  if (!text) return Step::Continue;
  if (auto r = sysvars::setvar(session, *variable_, nlohmann::ordered_json(*text)); !r) {
    session.print(r.error().fmt());
    return Step::Continue;
  }
  bump_revision(session);
  return Step::Done;
}

std::vector<RowBinding> drafting_bindings() {
  std::vector<RowBinding> rows;
  rows.push_back(toggle_row("ortho", &Settings::orthomode, "Ortho"));
  rows.push_back(toggle_row("grid", &Settings::gridmode, "Grid"));
  rows.push_back(toggle_row("snap", &Settings::snapmode, "Snap"));
  rows.push_back(toggle_row("polar", &Settings::polarmode, "Polar"));
  rows.push_back(toggle_row("otrack", &Settings::otrack, "Object Snap Tracking"));
  rows.push_back(toggle_row("dynmode", &Settings::dynmode, "Dynamic Input"));
  rows.push_back(toggle_row("lwdisplay", &Settings::lwdisplay, "Lineweight"));
  rows.push_back(toggle_row("transparencydisplay", &Settings::transparency_display, "Transparency"));
  rows.push_back(toggle_row("qpmode", &Settings::qpmode, "Quick Properties"));
  rows.push_back(toggle_row("selectioncycling", &Settings::selection_cycling, "Selection Cycling"));
  rows.push_back({"isodraft", isodraft_op,
                  [](const Session&) -> CmdResult<std::unique_ptr<Command>> {
                    return std::make_unique<IsoCommand>(false);
                  },
                  "{on?: bool, plane?: \"left\"|\"top\"|\"right\"|\"orthographic\"} (neither: toggle)", {}});
  rows.push_back({"isoplane", isoplane_op,
                  [](const Session&) -> CmdResult<std::unique_ptr<Command>> {
                    return std::make_unique<IsoCommand>(true);
                  },
                  "{plane?: \"left\"|\"top\"|\"right\"} (none: the next plane)", {}});
  rows.push_back({"osnap", osnap_op, {}, "{on?: bool, modes?: [\"end\",\"mid\",...] | osmode?: n}", {}});
  rows.push_back({"setvar", setvar_op,
                  [](const Session&) -> CmdResult<std::unique_ptr<Command>> {
                    return std::make_unique<SetvarCommand>();
                  },
                  "{name, value}", {}});
  rows.push_back({"getvar", getvar_op, {}, "{name}", {}});
  rows.push_back({"dsettings", dsettings_op, {}, "{snapunit?: [x,y], gridunit?: [x,y], polarang? (degrees), gridmajor?}", {}});
  rows.push_back({"sysvars", [](Session& s, const nlohmann::ordered_json&) -> CmdResult<nlohmann::ordered_json> {
                    return sysvars::list_all(s);
                  },
                  {}, "", {}});
  return rows;
}

}  // namespace engine::cmd
