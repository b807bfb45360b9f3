// System variables by name: the session's profile settings, process-wide values, drawing settings
// with their own rules and values computed on each read; then the declarative table and the header
// path.
#include "engine/sysvars.hpp"

#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/dim_style.hpp"
#include "doc/text_util.hpp"
#include "engine/automation.hpp"
#include "engine/cmd/annoscale.hpp"
#include "engine/cmd/file_settings.hpp"
#include "engine/props.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"
#include "fonts/settings.hpp"

namespace engine::sysvars {

namespace {

using Json = nlohmann::ordered_json;
constexpr double kDeg = 180.0 / std::numbers::pi;

struct Var {
  // Empty: the name has no rule of its own for reading and goes on to the table and the header.
  std::function<std::optional<Json>(const Session&)> get;
  // Empty: read-only.
  std::function<CmdResult<void>(Session&, const Json&)> set;
};

std::mutex g_process_mutex;
ProcessValues g_process;

Json real_json(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

template <class Coerce, class Store>
Var profile(const char* name, std::function<Json(const Settings&)> get, Coerce coerce, Store store) {
  return {[get](const Session& s) -> std::optional<Json> { return get(s.settings); },
          [name, coerce, store](Session& s, const Json& v) -> CmdResult<void> {
            auto c = coerce(v);
            if (!c) return std::unexpected(invalid_value(name));
            store(s.settings, *c);
            return {};
          }};
}

Var flag(const char* name, bool Settings::*field) {
  return profile(
      name, [field](const Settings& st) { return Json(st.*field ? 1 : 0); }, value_flag,
      [field](Settings& st, bool on) { st.*field = on; });
}

template <class T>
Var ranged(const char* name, T Settings::*field, std::int64_t lo, std::int64_t hi) {
  auto in_range = [lo, hi](const Json& v) -> std::optional<std::int64_t> {
    auto n = value_int(v);
    if (!n || *n < lo || *n > hi) return std::nullopt;
    return n;
  };
  return profile(
      name, [field](const Settings& st) { return Json(static_cast<std::int64_t>(st.*field)); }, in_range,
      [field](Settings& st, std::int64_t n) { st.*field = static_cast<T>(n); });
}

template <class T>
Var clamped(const char* name, T Settings::*field, double lo, double hi) {
  return profile(
      name,
      [field](const Settings& st) {
        if constexpr (std::is_floating_point_v<T>)
          return real_json(st.*field);
        else
          return Json(st.*field);
      },
      value_real,
      [field, lo, hi](Settings& st, double d) {
        const double c = std::clamp(d, lo, hi);
        if constexpr (std::is_floating_point_v<T>)
          st.*field = c;
        else
          st.*field = static_cast<T>(std::trunc(c));
      });
}

// A process-wide value read and written under the lock.
template <class Coerce, class Store>
Var process(const char* name, std::function<Json(const ProcessValues&)> get, Coerce coerce, Store store) {
  return {[get](const Session&) -> std::optional<Json> { return get(process_values()); },
          [name, coerce, store](Session&, const Json& v) -> CmdResult<void> {
            auto c = coerce(v);
            if (!c) return std::unexpected(invalid_value(name));
            std::lock_guard lock(g_process_mutex);
            store(g_process, *c);
            return {};
          }};
}

// A text kept for the process by the module that uses it (fonts, autosave, new-drawing templates).
Var module_text(const char* name, std::string (*get)(), void (*set)(std::string_view)) {
  return {[get](const Session&) -> std::optional<Json> { return Json(get()); },
          [name, set](Session&, const Json& v) -> CmdResult<void> {
            if (!v.is_string()) return std::unexpected(invalid_value(name));
            set(v.get_ref<const std::string&>());
            return {};
          }};
}

// A drawing setting: the value checked first, then the drawing taken for editing.
template <class Coerce, class Store>
Var drawing_set(const char* name, std::function<std::optional<Json>(const Session&)> get, Coerce coerce, Store store) {
  return {std::move(get), [name, coerce, store](Session& s, const Json& v) -> CmdResult<void> {
            auto c = coerce(s, v);
            if (!c) return std::unexpected(invalid_value(name));
            auto d = s.active_document_mut();
            if (!d) return std::unexpected(d.error());
            store(**d, *c);
            return {};
          }};
}

Var unit_mode(const char* name, std::int64_t lo, std::int64_t hi) {
  return drawing_set(
      name, {},
      [lo, hi](const Session&, const Json& v) -> std::optional<std::int64_t> {
        auto n = value_whole(v);
        if (!n || *n < lo || *n > hi) return std::nullopt;
        return n;
      },
      [name](doc::Drawing& d, std::int64_t n) { d.header.set(name, n); });
}

Var unit_pair(const char* name) {
  return drawing_set(
      name,
      [name](const Session& s) -> std::optional<Json> {
        if (!s.current()) return std::nullopt;
        const Settings d = s.drafting();
        const geom::Vec2 p = std::string_view(name) == "SNAPUNIT" ? d.snapunit : d.gridunit;
        return Json::array({real_json(p.x), real_json(p.y)});
      },
      [name](const Session&, const Json& v) -> std::optional<geom::Vec2> {
        auto p = value_point(v);
        return p ? check_unit_pair(name, *p) : std::nullopt;
      },
      [name](doc::Drawing& d, geom::Vec2 p) { d.header.set(name, geom::Vec3{p.x, p.y, 0.0}); });
}

// A value computed from the current drawing; none without one.
Var computed(std::function<Json(const Session&, const OpenDocument&)> get) {
  return {[get](const Session& s) -> std::optional<Json> {
            const OpenDocument* d = s.current();
            if (!d) return std::nullopt;
            return get(s, *d);
          },
          {}};
}

// A value computed from the current drawing, or `none` without one.
Var computed_or(Json none, std::function<Json(const Session&, const OpenDocument&)> get) {
  return {[none, get](const Session& s) -> std::optional<Json> {
            const OpenDocument* d = s.current();
            return d ? get(s, *d) : none;
          },
          {}};
}

Var session_value(std::function<Json(const Session&)> get) {
  return {[get](const Session& s) -> std::optional<Json> { return get(s); }, {}};
}

Json vec3_json(geom::Vec3 v) { return point_json(v.x, v.y, v.z); }

const std::map<std::string, Var, std::less<>>& named() {
  static const std::map<std::string, Var, std::less<>> vars = [] {
    std::map<std::string, Var, std::less<>> m;
    // Profile flags
    const std::pair<const char*, bool Settings::*> flags[] = {
        {"ORTHOMODE", &Settings::orthomode},   {"GRIDMODE", &Settings::gridmode},
        {"SNAPMODE", &Settings::snapmode},     {"OSNAPHATCH", &Settings::osnaphatch},
        {"DYNMODE", &Settings::dynmode},       {"DYNPIFORMAT", &Settings::dynpi_cartesian},
        {"DYNPICOORDS", &Settings::dynpi_absolute}, {"DYNPROMPT", &Settings::dynprompt},
        {"LWDISPLAY", &Settings::lwdisplay},   {"PICKFIRST", &Settings::pickfirst},
        {"ACADLSPASDOC", &Settings::acadlspasdoc}, {"PICKADD", &Settings::pickadd},
        {"HIGHLIGHT", &Settings::highlight},   {"SELECTIONAREA", &Settings::selectionarea},
    };
    for (auto [n, f] : flags) m[n] = flag(n, f);
    // Whole numbers with a range
    m["OSMODE"] = profile(
        "OSMODE", [](const Settings& st) { return Json(st.osmode); },
        [](const Json& v) -> std::optional<std::uint64_t> {
          auto n = value_osmode(v);
          if (!n || *n > 32767) return std::nullopt;
          return n;
        },
        [](Settings& st, std::uint64_t n) { st.osmode = static_cast<std::uint32_t>(n); });
    m["POLARMODE"] = ranged("POLARMODE", &Settings::polar_flags, 0, 15);
    m["SNAPTYPE"] = ranged("SNAPTYPE", &Settings::polarsnap, 0, 1);
    m["SNAPSTYL"] = ranged("SNAPSTYL", &Settings::isodraft, 0, 1);
    m["SNAPISOPAIR"] = ranged("SNAPISOPAIR", &Settings::isoplane, 0, 2);
    m["ZOOMFACTOR"] = ranged("ZOOMFACTOR", &Settings::zoomfactor, 3, 100);
    m["MEASUREINIT"] = ranged("MEASUREINIT", &Settings::measureinit, 0, 1);
    m["DYNDIGRIP"] = ranged("DYNDIGRIP", &Settings::dyndigrip, 0, 31);
    m["DYNDIVIS"] = ranged("DYNDIVIS", &Settings::dyndivis, 0, 2);
    m["PLOTTRANSPARENCYOVERRIDE"] = ranged("PLOTTRANSPARENCYOVERRIDE", &Settings::plot_transparency_override, 0, 2);
    m["SELECTSIMILARMODE"] = ranged("SELECTSIMILARMODE", &Settings::selectsimilarmode, 0, 255);
    m["CMDECHO"] = ranged("CMDECHO", &Settings::cmdecho, 0, 1);
    m["FILEDIA"] = ranged("FILEDIA", &Settings::filedia, 0, 1);
    m["PICKSTYLE"] = ranged("PICKSTYLE", &Settings::pickstyle, 0, 3);
    m["SELECTIONEFFECT"] = ranged("SELECTIONEFFECT", &Settings::selectioneffect, 0, 1);
    m["SELECTIONPREVIEW"] = ranged("SELECTIONPREVIEW", &Settings::selectionpreview, 0, 3);
    m["PREVIEWEFFECT"] = ranged("PREVIEWEFFECT", &Settings::previeweffect, 0, 2);
    m["PREVIEWFILTER"] = ranged("PREVIEWFILTER", &Settings::previewfilter, 0, 63);
    m["GRIPS"] = ranged("GRIPS", &Settings::grips, 0, 2);
    m["GRIPOBJLIMIT"] = ranged("GRIPOBJLIMIT", &Settings::gripobjlimit, 0, 32767);
    m["WINDOWAREACOLOR"] = ranged("WINDOWAREACOLOR", &Settings::windowareacolor, 1, 255);
    m["CROSSINGAREACOLOR"] = ranged("CROSSINGAREACOLOR", &Settings::crossingareacolor, 1, 255);
    m["SELECTIONAREAOPACITY"] = ranged("SELECTIONAREAOPACITY", &Settings::selectionareaopacity, 0, 100);
    // Clamped reals
    m["PICKBOX"] = clamped("PICKBOX", &Settings::pickbox, 0, 50);
    m["APERTURE"] = clamped("APERTURE", &Settings::aperture, 1, 50);
    m["GRIPSIZE"] = clamped("GRIPSIZE", &Settings::gripsize, 1, 255);
    m["CURSORSIZE"] = clamped("CURSORSIZE", &Settings::cursorsize, 1, 100);
    m["GRIDMAJOR"] = clamped("GRIDMAJOR", &Settings::gridmajor, 1, 100);
    m["MAXARRAY"] = clamped("MAXARRAY", &Settings::maxarray, 100, 10'000'000);
    // Profile variables with their own rule
    m["AUTOSNAP"] = profile(
        "AUTOSNAP", [](const Settings& st) { return Json(st.autosnap()); },
        [](const Json& v) -> std::optional<std::int64_t> {
          auto n = value_int(v);
          if (!n || *n < 0 || *n > 63) return std::nullopt;
          return n;
        },
        [](Settings& st, std::int64_t n) {
          st.polarmode = (n & 8) != 0;
          st.otrack = (n & 16) != 0;
        });
    m["POLARANG"] = profile(
        "POLARANG", [](const Settings& st) { return real_json(st.polarang * kDeg); },
        [](const Json& v) -> std::optional<double> {
          auto d = value_real(v);
          if (!d || !(*d > 0)) return std::nullopt;
          return d;
        },
        [](Settings& st, double d) { st.polarang = d / kDeg; });
    m["POLARADDANG"] = profile(
        "POLARADDANG", [](const Settings& st) { return Json(format_angle_list(st.polaraddang)); },
        [](const Json& v) -> std::optional<std::vector<double>> {
          auto t = value_angle_list_text(v);
          return t ? parse_angle_list(*t) : std::nullopt;
        },
        [](Settings& st, const std::vector<double>& list) { st.polaraddang = list; });
    m["POLARDIST"] = profile(
        "POLARDIST", [](const Settings& st) { return real_json(st.polardist); },
        [](const Json& v) -> std::optional<double> {
          auto d = value_real(v);
          if (!d || *d < 0 || *d >= 1e12) return std::nullopt;
          return d;
        },
        [](Settings& st, double d) { st.polardist = d; });
    auto int_in = [](std::int64_t lo, std::int64_t hi) {
      return [lo, hi](const Json& v) -> std::optional<std::int64_t> {
        auto n = value_int(v);
        if (!n || *n < lo || *n > hi) return std::nullopt;
        return n;
      };
    };
    m["SELECTIONCYCLING"] = profile(
        "SELECTIONCYCLING", [](const Settings& st) { return Json(st.selectioncycling_value()); }, int_in(-2, 2),
        [](Settings& st, std::int64_t n) {
          st.selection_cycling = n >= 1;
          st.selection_cycling_display = static_cast<std::uint8_t>(std::abs(n));
        });
    m["ANNOAUTOSCALE"] = profile(
        "ANNOAUTOSCALE", [](const Settings& st) { return Json(st.annoautoscale ? 4 : -4); }, int_in(-4, 4),
        [](Settings& st, std::int64_t n) { st.annoautoscale = n >= 1; });
    m["QPMODE"] = profile(
        "QPMODE", [](const Settings& st) { return Json(st.qpmode ? 1 : 0); }, value_int,
        [](Settings& st, std::int64_t n) { st.qpmode = n >= 1; });
    m["PICKDRAG"] = profile(
        "PICKDRAG", [](const Settings& st) { return Json(st.pickdrag ? 2 : 0); },
        [](const Json& v) -> std::optional<std::int64_t> {
          auto n = value_int(v);
          if (!n || (*n != 0 && *n != 2)) return std::nullopt;
          return n;
        },
        [](Settings& st, std::int64_t n) { st.pickdrag = n == 2; });
    // Process-wide values
    m["SAVETIME"] = process(
        "SAVETIME", [](const ProcessValues& p) { return Json(p.savetime); },
        [](const Json& v) -> std::optional<double> {
          // Whole minutes: the value is rounded before its range is checked.
          auto d = value_real(v);
          if (!d) return std::nullopt;
          const double minutes = std::round(*d);
          if (minutes < 0 || minutes > 600) return std::nullopt;
          return std::optional<double>(minutes);
        },
        [](ProcessValues& p, double d) { p.savetime = static_cast<std::uint32_t>(d); });
    m["ISAVEBAK"] = process(
        "ISAVEBAK", [](const ProcessValues& p) { return Json(p.isavebak ? 1 : 0); }, value_flag,
        [](ProcessValues& p, bool on) { p.isavebak = on; });
    m["SAVEFILEPATH"] = module_text("SAVEFILEPATH", autosave::save_file_path, [](std::string_view t) {
      autosave::set_save_file_path(doc::trim(t));
    });
    m["SAVEFILEPATH"].set = [inner = m["SAVEFILEPATH"].set](Session& s, const Json& v) -> CmdResult<void> {
      if (automation::in_automation_context())
        return std::unexpected(CommandError::message("SAVEFILEPATH cannot be changed under the automation roots"));
      return inner(s, v);
    };
    m["FONTALT"] = module_text("FONTALT", fonts::font_alt, fonts::set_font_alt);
    m["FONTFALLBACK"] = module_text("FONTFALLBACK", fonts::font_fallback, fonts::set_font_fallback);
    m["QNEWTEMPLATE"] = module_text("QNEWTEMPLATE", qnew::template_path, qnew::set_template);
    // Drawing settings with their own rule
    m["LUNITS"] = unit_mode("LUNITS", 1, 5);
    m["LUPREC"] = unit_mode("LUPREC", 0, 8);
    m["AUNITS"] = unit_mode("AUNITS", 0, 4);
    m["AUPREC"] = unit_mode("AUPREC", 0, 8);
    m["ANGBASE"] = drawing_set(
        "ANGBASE",
        [](const Session& s) -> std::optional<Json> {
          const OpenDocument* d = s.current();
          if (!d) return std::nullopt;
          return real_json(units::angle_settings_from_header(d->drawing->header).angbase * kDeg);
        },
        [](const Session& s, const Json& v) -> std::optional<double> {
          std::optional<double> a;
          if (v.is_number()) a = v.get<double>() / kDeg;
          if (v.is_string())
            if (auto p = units::parse_angle(v.get_ref<const std::string&>(), s.angle_settings().aunits)) a = p->radians;
          if (!a || !std::isfinite(*a)) return std::nullopt;
          double r = std::fmod(*a, 2.0 * std::numbers::pi);
          if (r < 0) r += 2.0 * std::numbers::pi;
          if (r >= 2.0 * std::numbers::pi) r = 0.0;
          return r;
        },
        [](doc::Drawing& d, double r) { d.header.set("ANGBASE", r); });
    m["SNAPUNIT"] = unit_pair("SNAPUNIT");
    m["GRIDUNIT"] = unit_pair("GRIDUNIT");
    m["CECOLOR"] = {[](const Session& s) -> std::optional<Json> {
                      const OpenDocument* d = s.current();
                      if (!d) return std::nullopt;
                      return Json(props::current_color_text(d->drawing->header));
                    },
                    [](Session& s, const Json& v) -> CmdResult<void> {
                      if (!props::set_current_color(s, v)) return std::unexpected(invalid_value("CECOLOR"));
                      return {};
                    }};
    m["CANNOSCALE"] = {{}, [](Session& s, const Json& v) -> CmdResult<void> {
                         if (!v.is_string()) return std::unexpected(invalid_value("CANNOSCALE"));
                         return annoscale::set_current(s, v.get_ref<const std::string&>());
                       }};
    m["CONSTRAINTINFER"] = drawing_set(
        "CONSTRAINTINFER",
        [](const Session& s) -> std::optional<Json> {
          const OpenDocument* d = s.current();
          if (!d) return std::nullopt;
          return Json(d->drawing->constraint_settings.infer ? 1 : 0);
        },
        [](const Session&, const Json& v) { return value_flag(v); },
        [](doc::Drawing& d, bool on) { d.constraint_settings.infer = on ? 1 : 0; });
    m["OBJECTISOLATIONMODE"] = {[](const Session&) -> std::optional<Json> { return Json(0); },
                                [](Session&, const Json& v) -> CmdResult<void> {
                                  const auto n = value_int(v);
                                  if (n == 0) return {};
                                  if (n == 1)
                                    return std::unexpected(CommandError::message(
                                        "OBJECTISOLATIONMODE 1 (isolation saved with the drawing) is not available yet"));
                                  return std::unexpected(invalid_value("OBJECTISOLATIONMODE"));
                                }};
    // Computed values
    m["CMDNAMES"] = session_value([](const Session& s) {
      return Json(s.active_command ? doc::ascii_upper(s.active_command->command->name()) : std::string());
    });
    m["CMDACTIVE"] = session_value([](const Session& s) { return Json(s.active_command ? 1 : 0); });
    m["DWGNAME"] = computed_or(Json(""), [](const Session&, const OpenDocument& d) { return Json(d.title); });
    m["DWGPREFIX"] =
        computed_or(Json(""), [](const Session&, const OpenDocument& d) { return Json(d.path ? dwg_prefix(*d.path) : ""); });
    m["DWGTITLED"] = computed_or(Json(0), [](const Session&, const OpenDocument& d) { return Json(d.path ? 1 : 0); });
    m["TILEMODE"] = computed_or(Json(0), [](const Session&, const OpenDocument& d) { return Json(d.layout ? 0 : 1); });
    m["PLATFORM"] = session_value([](const Session&) { return Json("windows"); });
    m["DBMOD"] = computed_or(Json(0), [](const Session&, const OpenDocument& d) { return Json(d.dirty() ? 1 : 0); });
    m["HANDSEED"] = computed([](const Session&, const OpenDocument& d) { return Json(d.drawing->next_handle().to_hex()); });
    m["BLOCKEDITOR"] =
        computed_or(Json(0), [](const Session&, const OpenDocument& d) { return Json(d.block_editor ? 1 : 0); });
    m["CTAB"] = computed_or(Json(""), [](const Session&, const OpenDocument& d) { return Json(current_layout_text(d)); });
    m["LASTPOINT"] = session_value([](const Session& s) { return point_json(s.last_point.x, s.last_point.y, 0.0); });
    m["AREA"] = session_value([](const Session& s) { return real_json(s.last_area); });
    m["PERIMETER"] = session_value([](const Session& s) { return real_json(s.last_perimeter); });
    m["DISTANCE"] = session_value([](const Session& s) { return real_json(s.last_distance); });
    m["VIEWCTR"] = computed([](const Session&, const OpenDocument& d) {
      const View v = d.current_view();
      return point_json(v.center.x, v.center.y, 0.0);
    });
    m["VIEWSIZE"] = computed([](const Session&, const OpenDocument& d) { return real_json(d.current_view().height); });
    m["VIEWTWIST"] =
        computed([](const Session&, const OpenDocument& d) { return real_json(d.current_view().twist * kDeg); });
    m["EXTMIN"] = computed([](const Session&, const OpenDocument& d) {
      const auto e = d.drawing->extents(d.layout ? std::optional<std::string_view>(*d.layout) : std::nullopt);
      return point_json(e.min.x, e.min.y, 0.0);
    });
    m["EXTMAX"] = computed([](const Session&, const OpenDocument& d) {
      const auto e = d.drawing->extents(d.layout ? std::optional<std::string_view>(*d.layout) : std::nullopt);
      return point_json(e.max.x, e.max.y, 0.0);
    });
    m["UNDOCTL"] = computed([](const Session&, const OpenDocument& d) { return Json(undo_control_bits(d)); });
    m["UNDOMARKS"] = computed([](const Session&, const OpenDocument& d) {
      return Json(std::count_if(d.undo_marks.begin(), d.undo_marks.end(),
                                [&](std::size_t m) { return m <= d.undo.size(); }));
    });
    m["UCSNAME"] = computed([](const Session& s, const OpenDocument&) { return Json(s.current_ucs().name); });
    m["UCSORG"] = computed([](const Session& s, const OpenDocument&) { return vec3_json(s.current_ucs().origin); });
    m["UCSXDIR"] = computed([](const Session& s, const OpenDocument&) { return vec3_json(s.current_ucs().x_axis); });
    m["UCSYDIR"] = computed([](const Session& s, const OpenDocument&) { return vec3_json(s.current_ucs().y_axis); });
    m["WORLDUCS"] = computed([](const Session& s, const OpenDocument&) { return Json(s.current_ucs().is_world() ? 1 : 0); });
    m["CANNOSCALEVALUE"] = {
        [](const Session& s) -> std::optional<Json> {
          const OpenDocument* d = s.current();
          if (!d) return std::nullopt;
          const doc::AnnoScale a = d->drawing->current_annotation_scale();
          const bool ok = std::isfinite(a.paper_units) && std::isfinite(a.drawing_units) && a.paper_units > 0 &&
                          a.drawing_units > 0;
          return Json(ok ? a.paper_units / a.drawing_units : 1.0);
        },
        [](Session&, const Json&) -> CmdResult<void> {
          return std::unexpected(CommandError::invalid_params("setvar", "CANNOSCALEVALUE is read-only"));
        }};
    return m;
  }();
  return vars;
}

std::string key(std::string_view name) { return doc::ascii_upper(doc::trim(name)); }

constexpr std::string_view kReadOnly[] = {
    "CMDNAMES", "DWGNAME",   "DWGPREFIX", "DWGTITLED", "CMDACTIVE", "TILEMODE", "PLATFORM", "DBMOD",    "HANDSEED",
    "BLOCKEDITOR", "CTAB",   "LASTPOINT", "AREA",      "PERIMETER", "DISTANCE", "VIEWCTR",  "VIEWSIZE", "VIEWTWIST",
    "EXTMIN",   "EXTMAX",    "UNDOCTL",   "UNDOMARKS", "UCSNAME",   "UCSORG",   "UCSXDIR",  "UCSYDIR",  "WORLDUCS",
    "CPLOTSTYLE",
};

// A JSON value turned into a header value of the kind the variable already has (or a new one).
}  // namespace

ProcessValues process_values() {
  std::lock_guard lock(g_process_mutex);
  return g_process;
}

void set_process_values(const ProcessValues& values) {
  std::lock_guard lock(g_process_mutex);
  g_process = values;
}

std::optional<Json> getvar(const Session& session, std::string_view raw) {
  const std::string name = key(raw);
  if (auto it = named().find(name); it != named().end() && it->second.get) return it->second.get(session);
  if (auto v = table_get(session, name)) return v;
  return drawing_get(session, name);
}

CmdResult<void> setvar(Session& session, std::string_view raw, const Json& value) {
  const std::string name = key(raw);
  if (is_read_only(name))
    return std::unexpected(CommandError::invalid_params_owned("setvar", fmt::format("{} is read-only", name)));
  if (auto it = named().find(name); it != named().end()) return it->second.set(session, value);
  if (auto r = table_set(session, name, value)) return *r;
  return drawing_set_value(session, name, value);
}

bool is_read_only(std::string_view raw) {
  const std::string name = key(raw);
  for (auto r : kReadOnly)
    if (name == r) return true;
  return false;
}

Json list_all(const Session& session) {
  std::map<std::string, Json> all;
  for (const auto& [name, var] : named())
    if (auto v = getvar(session, name)) all.emplace(name, std::move(*v));
  for (auto name : table_names())
    if (auto v = getvar(session, name)) all.emplace(std::string(name), std::move(*v));
  for (const auto& dim : doc::dimstyle::dim_names())
    if (auto v = getvar(session, dim.dim)) all.emplace(dim.dim, std::move(*v));
  if (const OpenDocument* d = session.current())
    for (const auto& [name, value] : d->drawing->header) all.emplace(name, Json::parse(value.to_json().dump()));
  Json out = Json::object();
  for (auto& [k, v] : all) out[k] = std::move(v);
  return out;
}

}  // namespace engine::sysvars
