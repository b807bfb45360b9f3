#include "engine/cmd/props/matchprop.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::matchprop {

namespace {

using Json = nlohmann::ordered_json;

struct Row {
  std::string_view key;
  std::string_view keyword;
  std::string_view display;
};

constexpr std::array<Row, 15> kRows = {{
    {"color", "Color", "Color"},           {"layer", "LAyer", "Layer"},
    {"linetype", "LType", "Ltype"},        {"ltscale", "LTScale", "Ltscale"},
    {"lineweight", "LWeight", "Lineweight"}, {"transparency", "TRansparency", "Transparency"},
    {"thickness", "THickness", "Thickness"}, {"plotStyle", "PLotstyle", "PlotStyle"},
    {"dimension", "DImension", "Dim"},     {"text", "TExt", "Text"},
    {"hatch", "Hatch", "Hatch"},           {"polyline", "POlyline", "Polyline"},
    {"viewport", "Viewport", "Viewport"},  {"table", "TAble", "Table"},
    {"multileader", "Multileader", "Multileader"},
}};

enum Flag { Color, Layer, Linetype, Ltscale, Lineweight, Transparency, Thickness, PlotStyle, Dim, TextF, HatchF,
            PolylineF, ViewportF, TableF, MultileaderF };

std::optional<std::size_t> row_of(std::string_view name) {
  for (std::size_t i = 0; i < kRows.size(); ++i)
    if (doc::iequals(name, kRows[i].key)) return i;
  for (std::size_t i = 0; i < kRows.size(); ++i)
    if (doc::iequals(name, kRows[i].keyword)) return i;
  return std::nullopt;
}

CommandError bad(std::string message) { return CommandError::invalid_params_owned("matchprop", std::move(message)); }

void copy_kind(const doc::EntityKind& src, doc::EntityKind& dst, const MatchSettings& on) {
  if (const auto* p = std::get_if<doc::LwPolyline>(&src); p && on[PolylineF])
    if (auto* q = std::get_if<doc::LwPolyline>(&dst)) {
      q->const_width = p->const_width;
      q->plinegen = p->plinegen;
      if (p->const_width > 0)
        for (auto& v : q->vertices) v.start_width = v.end_width = 0;
    }
  if (on[TextF]) {
    std::optional<std::pair<std::string, double>> style;
    if (const auto* t = std::get_if<doc::Text>(&src)) style = std::pair{t->style, t->height};
    if (const auto* m = std::get_if<doc::MText>(&src)) style = std::pair{m->style, m->height};
    if (style) {
      if (auto* t = std::get_if<doc::Text>(&dst)) {
        t->style = style->first;
        t->height = style->second;
        if (const auto* st = std::get_if<doc::Text>(&src)) {
          t->width_factor = st->width_factor;
          t->oblique = st->oblique;
        }
      }
      if (auto* m = std::get_if<doc::MText>(&dst)) {
        m->style = style->first;
        m->height = style->second;
      }
    }
  }
  if (on[Dim]) {
    if (const auto* d = std::get_if<doc::Dimension>(&src))
      if (auto* e = std::get_if<doc::Dimension>(&dst)) {
        e->style = d->style;
        e->overrides = d->overrides;
        e->block.reset();
      }
    if (const auto* l = std::get_if<doc::Leader>(&src))
      if (auto* m = std::get_if<doc::Leader>(&dst)) m->style = l->style;
  }
  if (const auto* l = std::get_if<doc::MLeader>(&src); l && on[MultileaderF])
    if (auto* m = std::get_if<doc::MLeader>(&dst)) {
      m->style = l->style;
      m->dogleg = l->dogleg;
      m->arrow_size = l->arrow_size;
      m->spline = l->spline;
    }
  if (const auto* h = std::get_if<doc::Hatch>(&src); h && on[HatchF])
    if (auto* g = std::get_if<doc::Hatch>(&dst)) {
      g->pattern = h->pattern;
      g->pattern_lines = h->pattern_lines;
      g->solid = h->solid;
      g->scale = h->scale;
      g->angle = h->angle;
      g->gradient = h->gradient;
    }
  if (const auto* v = std::get_if<doc::Viewport>(&src); v && on[ViewportF])
    if (auto* w = std::get_if<doc::Viewport>(&dst)) {
      w->locked = v->locked;
      if (v->height > 0 && w->height > 0) {
        const double ratio = v->view_height / v->height;
        if (std::isfinite(ratio) && ratio > 0) w->view_height = w->height * ratio;
      }
    }
  if (const auto* t = std::get_if<doc::Table>(&src); t && on[TableF])
    if (auto* u = std::get_if<doc::Table>(&dst)) u->style = t->style;
}

}  // namespace

bool set_setting(MatchSettings& settings, std::string_view name, bool value) {
  const auto i = row_of(name);
  if (i) settings[*i] = value;
  return i.has_value();
}

std::string settings_text(const MatchSettings& settings) {
  std::vector<std::string_view> on;
  for (std::size_t i = 0; i < kRows.size(); ++i)
    if (settings[i]) on.push_back(kRows[i].display);
  return "Current active settings: " + (on.empty() ? std::string("None") : fmt::format("{}", fmt::join(on, " ")));
}

CmdResult<MatchSettings> parse_properties(const Json& value) {
  MatchSettings out{};
  auto unknown = [](std::string_view name) {
    std::vector<std::string_view> keys;
    for (const auto& r : kRows) keys.push_back(r.key);
    return bad(fmt::format("unknown property `{}` (known: {})", name, fmt::join(keys, ", ")));
  };
  if (value.is_array()) {
    for (const auto& v : value) {
      if (!v.is_string()) return std::unexpected(bad(fmt::format("`properties` holds names, got {}", v.dump())));
      if (!set_setting(out, v.get_ref<const std::string&>(), true)) return std::unexpected(unknown(v.get<std::string>()));
    }
    return out;
  }
  if (value.is_object()) {
    out = kAllOn;
    for (const auto& [k, v] : value.items()) {
      if (!v.is_boolean()) return std::unexpected(bad(fmt::format("`properties.{}` must be true or false", k)));
      if (!set_setting(out, k, v.get<bool>())) return std::unexpected(unknown(k));
    }
    return out;
  }
  return std::unexpected(
      bad(fmt::format("`properties` must be a list of names or {{name: bool}}, got {}", value.dump())));
}

CmdResult<std::uint64_t> apply(Session& s, doc::Handle source, const std::vector<doc::Handle>& destinations,
                               const MatchSettings& on) {
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& d = **dr;
  const doc::EntityPtr src = d.entity(source);
  if (!src) return std::unexpected(bad("no such source object"));
  const doc::Entity from = *src;
  if (on[Layer]) d.ensure_layer(from.common.layer);
  std::uint64_t changed = 0;
  for (const doc::Handle h : destinations) {
    if (h == source) continue;
    const doc::EntityPtr e = d.entity(h);
    if (!e) continue;
    if (const doc::Layer* l = d.layer(e->common.layer); l && l->locked) continue;
    auto done = d.modify_entity(h, [&](doc::Entity& x) {
      doc::Common& c = x.common;
      if (on[Color]) c.color = from.common.color;
      if (on[Layer]) c.layer = from.common.layer;
      if (on[Linetype]) c.linetype = from.common.linetype;
      if (on[Ltscale]) c.ltscale = from.common.ltscale;
      if (on[Lineweight]) c.lineweight = from.common.lineweight;
      if (on[Transparency]) c.transparency = from.common.transparency;
      if (on[Thickness]) c.thickness = from.common.thickness;
      if (on[PlotStyle]) c.plot_style = from.common.plot_style;
      copy_kind(from.kind, x.kind, on);
    });
    if (!done) return std::unexpected(CommandError::from_lookup(done.error()));
    ++changed;
  }
  return changed;
}

CmdResult<Json> operation(Session& s, const Json& args) {
  if (!args.is_object() || args.empty() || !args.contains("source") || args["source"].is_null())
    return std::unexpected(bad("`source` (object handle) is required"));
  auto src = ops::target_handles(s, "matchprop", Json{{"handle", args["source"]}});
  if (!src) return std::unexpected(src.error());
  if (src->empty()) return std::unexpected(bad("`source` is required"));
  auto targets = args.contains("targets") && !args["targets"].is_null()
                     ? ops::target_handles(s, "matchprop", Json{{"handles", args["targets"]}})
                     : ops::target_handles(s, "matchprop", Json::object());
  if (!targets) return std::unexpected(targets.error());
  MatchSettings on = kAllOn;
  if (args.contains("properties") && !args["properties"].is_null()) {
    auto p = parse_properties(args["properties"]);
    if (!p) return std::unexpected(p.error());
    on = *p;
  }
  auto n = apply(s, src->front(), *targets, on);
  if (!n) return std::unexpected(n.error());
  return Json{{"changed", *n}};
}

void MatchpropCommand::take_source(Session& s, doc::Handle h) {
  source_ = h;
  phase_ = 1;
  s.set_selection({});
  s.print(settings_text(s.match_settings));
}

StepResult MatchpropCommand::start(Session& s) {
  std::optional<doc::Handle> pre;
  if (const OpenDocument* d = s.current()) {
    const auto shown = d->filter_to_active_viewport();
    if (s.settings.pickfirst && shown.size() == 1) pre = shown.front();
  }
  s.set_selection({});
  if (pre) take_source(s, *pre);
  return Step::Continue;
}

Prompt MatchpropCommand::prompt(const Session&) const {
  if (phase_ == 0) return Prompt::make("Select source object", {}, true, false, false, true);
  if (phase_ == 1) return Prompt::make("Select destination object(s)", {"Settings"}, true, false, false, true);
  std::vector<std::string> kws;
  for (const auto& r : kRows) kws.emplace_back(r.keyword);
  kws.emplace_back("ALL");
  kws.emplace_back("None");
  Prompt p = Prompt::make("Enter a property to turn on or off", kws, false, false, true);
  p.default_value = std::string("Done");
  return p;
}

StepResult MatchpropCommand::input(Session& s, const PromptInput& in) {
  if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
  const bool enter = std::holds_alternative<input::Enter>(in);
  const auto* picked = std::get_if<input::Handles>(&in);
  const std::string* typed = nullptr;
  if (const auto* k = std::get_if<input::Keyword>(&in)) typed = &k->text;
  if (const auto* t = std::get_if<input::Text>(&in)) typed = &t->text;
  switch (phase_) {
    case 0:
      if (picked && !picked->handles.empty()) take_source(s, picked->handles.front());
      return enter ? Step::Done : Step::Continue;
    case 1:
      if (picked && !picked->handles.empty()) {
        auto n = apply(s, *source_, picked->handles, s.match_settings);
        if (!n) return std::unexpected(n.error());
        s.set_selection({});
        return Step::Continue;
      }
      if (typed && doc::iequals(doc::trim(*typed), "Settings")) phase_ = 2;
      else if (typed) s.print("*Invalid selection*");
      return enter ? Step::Done : Step::Continue;
    default: {
      if (enter) {
        phase_ = 1;
        return Step::Continue;
      }
      if (!typed) return Step::Continue;
      const std::string_view t = doc::trim(*typed);
      if (doc::iequals(t, "done")) {
        phase_ = 1;
      } else if (doc::iequals(t, "none") || doc::iequals(t, "all")) {
        s.match_settings.fill(doc::iequals(t, "all"));
        s.print(settings_text(s.match_settings));
      } else if (const auto i = row_of(t)) {
        s.match_settings[*i] = !s.match_settings[*i];
        s.print(settings_text(s.match_settings));
      } else {
        s.print("Invalid option keyword.");
      }
      return Step::Continue;
    }
  }
}

}  // namespace engine::matchprop
