#include "engine/cmd/transform/hatch.hpp"

#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/hatch_catalog.hpp"
#include "doc/text_util.hpp"
#include "engine/entity_guards.hpp"
#include "engine/session.hpp"
#include "engine/transform_apply.hpp"
#include "engine/typed_input.hpp"
#include "engine/units.hpp"
#include "geom/polyline.hpp"

namespace engine::hatch {

namespace {

using Json = nlohmann::ordered_json;

std::optional<doc::HatchLoop> loop_of(const doc::Entity& e) {
  doc::HatchLoop loop;
  loop.outer = true;
  loop.sources = {e.handle};
  if (const auto* c = doc::kind_as<doc::Circle>(e)) {
    if (!(c->radius > 0)) return std::nullopt;
    loop.vertices = {{{c->center.x + c->radius, c->center.y}, 1.0}, {{c->center.x - c->radius, c->center.y}, 1.0}};
    return loop;
  }
  if (const auto* p = doc::kind_as<doc::LwPolyline>(e); p && p->closed && p->vertices.size() >= 2) {
    for (const auto& v : p->vertices) loop.vertices.push_back({v.p, v.bulge});
    return loop;
  }
  if (const auto* p = doc::kind_as<doc::Polyline3d>(e); p && p->closed && p->points.size() >= 3) {
    for (const auto& v : p->points) loop.vertices.push_back({v.xy(), 0.0});
    return loop;
  }
  return std::nullopt;
}

bool inside(const doc::HatchLoop& loop, geom::Vec2 p) {
  const auto pts = geom::polyline::tessellate(loop.vertices, true, 1e-3, 4096);
  bool in = false;
  for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
    if ((pts[i].y > p.y) != (pts[j].y > p.y) &&
        p.x < (pts[j].x - pts[i].x) * (p.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
      in = !in;
  return in;
}

geom::Extents extents_of(const Loops& loops) {
  geom::Extents box;
  for (const auto& l : loops) {
    const auto b = geom::polyline::bounds(l.vertices, true);
    box.include_point(b.min);
    box.include_point(b.max);
  }
  return box;
}

std::string pattern_names() {
  std::vector<std::string> names;
  for (const auto& p : doc::hatch_patterns::catalog()) names.push_back(p.name);
  return fmt::format("{}", fmt::join(names, ", "));
}

}  // namespace

HatchSettings HatchSettings::from_request(const Session& s, const Json* request, bool gradient) {
  HatchSettings h;
  if (const OpenDocument* d = s.current()) {
    const doc::HeaderVars& v = d->drawing->header;
    h.pattern = v.text_or("HPNAME", "ANSI31");
    h.scale = v.real_or("HPSCALE", 1.0);
    h.angle = v.real_or("HPANG", 0.0);
    h.associative = v.int_or("HPASSOC", 1) != 0;
    h.separate = v.int_or("HPSEPARATE", 0) != 0;
    if (const doc::HeaderValue* o = v.get("HPORIGIN"); o && o->if_point()) h.origin = o->if_point()->xy();
    h.origin_mode = static_cast<int>(v.int_or("HPORIGINMODE", 0));
  }
  if (request && request->is_object()) {
    if (auto it = request->find("pattern"); it != request->end() && it->is_string()) h.pattern = doc::ascii_upper(it->get<std::string>());
    if (auto it = request->find("associative"); it != request->end() && it->is_boolean()) h.associative = it->get<bool>();
    if (auto it = request->find("separate"); it != request->end() && it->is_boolean()) h.separate = it->get<bool>();
    if (auto it = request->find("originMode"); it != request->end() && it->is_number_integer()) h.origin_mode = it->get<int>();
  }
  if (gradient) {
    doc::Gradient g;
    g.name = "LINEAR";
    g.color1 = doc::Color::from_index(5);
    g.color2 = doc::Color::from_index(2);
    if (request && request->is_object()) {
      if (auto it = request->find("name"); it != request->end() && it->is_string()) g.name = it->get<std::string>();
      if (auto it = request->find("centered"); it != request->end() && it->is_boolean()) g.centered = it->get<bool>();
      if (auto it = request->find("angle"); it != request->end() && it->is_number()) g.angle = it->get<double>();
    }
    h.gradient = g;
  }
  return h;
}

CmdResult<Loops> boundaries_from_objects(const Session& s, const std::vector<doc::Handle>& handles) {
  Loops out;
  if (const OpenDocument* d = s.current())
    for (const doc::Handle h : handles)
      if (const doc::EntityPtr e = find_entity(*d->drawing, h))
        if (auto l = loop_of(*e)) out.push_back(std::move(*l));
  if (out.empty()) return std::unexpected(CommandError::message("No closed boundary objects selected."));
  return out;
}

CmdResult<Loops> pick_boundary(const Session& s, geom::Vec2 p) {
  const OpenDocument* d = s.current();
  if (d == nullptr) return std::unexpected(CommandError::no_document());
  const transform::WorkSpace w = transform::work_space(s);
  const doc::EntityStore* store = d->drawing->space(w.layout ? std::optional<std::string_view>(*w.layout) : std::nullopt);
  std::optional<doc::HatchLoop> best;
  double best_area = 0;
  if (store)
    for (const auto& e : *store) {
      if (!d->drawing->entity_shown(*e)) continue;
      auto l = loop_of(*e);
      if (!l || !inside(*l, p)) continue;
      const double a = std::fabs(geom::polyline::area(l->vertices, true));
      if (!best || a < best_area) best = std::move(l), best_area = a;
    }
  if (!best) return std::unexpected(CommandError::message("Valid hatch boundary not found."));
  return Loops{std::move(*best)};
}

doc::Hatch build_hatch(const Session& s, const HatchSettings& st, const Loops& loops) {
  doc::Hatch h;
  h.pattern = st.gradient ? std::string("SOLID") : st.pattern;
  h.solid = st.gradient.has_value() || doc::iequals(st.pattern, "SOLID");
  h.gradient = st.gradient;
  h.scale = st.scale;
  h.angle = st.angle;
  h.associative = st.associative;
  h.loops = loops;
  if (!st.associative)
    for (auto& l : h.loops) l.sources.clear();
  const geom::Extents box = extents_of(loops);
  switch (st.origin_mode) {
    case 1: h.origin = box.min; break;
    case 2: h.origin = {box.max.x, box.min.y}; break;
    case 3: h.origin = box.max; break;
    case 4: h.origin = {box.min.x, box.max.y}; break;
    case 5: h.origin = (box.min + box.max) * 0.5; break;
    default: h.origin = st.origin; break;
  }
  if (!h.solid && s.current())
    if (auto p = doc::hatch_patterns::for_drawing(s.current()->drawing->header, h.pattern)) h.pattern_lines = p->lines;
  return h;
}

CmdResult<std::vector<doc::Handle>> create_hatches(Session& s, const HatchSettings& st, const std::vector<Loops>& groups) {
  std::vector<Loops> hatches;
  if (st.separate) {
    for (const auto& g : groups)
      if (!g.empty() && std::find(hatches.begin(), hatches.end(), g) == hatches.end()) hatches.push_back(g);
  } else {
    Loops all;
    for (const auto& g : groups) all.insert(all.end(), g.begin(), g.end());
    if (!all.empty()) hatches.push_back(std::move(all));
  }
  const transform::WorkSpace w = transform::work_space(s);
  std::vector<doc::Handle> made;
  for (const auto& loops : hatches) {
    auto h = s.add_entity_in_space(w.layout, s.new_entity_props(), build_hatch(s, st, loops));
    if (!h) return std::unexpected(h.error());
    made.push_back(*h);
  }
  return made;
}

CmdResult<bool> apply_setting(Session& s, HatchSettings& st, Setting which, std::string_view answer) {
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::HeaderVars& h = (*dr)->header;
  const std::string_view t = doc::trim(answer);
  switch (which) {
    case Setting::Pattern: {
      const std::string name = doc::ascii_upper(t);
      if (!doc::hatch_patterns::builtin(name)) {
        s.print_owned(fmt::format("Unknown pattern {}. Available: {}", name, pattern_names()));
        return false;
      }
      st.pattern = name;
      h.set_text("HPNAME", name);
      return true;
    }
    case Setting::Scale: {
      const auto v = units::parse_distance(t);
      if (!v || !std::isfinite(*v) || *v <= 0) return false;
      st.scale = *v;
      h.set("HPSCALE", *v);
      return true;
    }
    case Setting::Angle: {
      const auto a = units::parse_angle(t, s.angle_settings().aunits);
      if (!a || !std::isfinite(a->radians)) return false;
      st.angle = s.angle_settings().clockwise ? -a->radians : a->radians;
      h.set("HPANG", st.angle);
      return true;
    }
    case Setting::Origin: {
      static constexpr std::pair<std::string_view, int> kModes[] = {
          {"Bottom left", 1}, {"bottom Right", 2}, {"top riGht", 3}, {"Top left", 4}, {"Center", 5}};
      st.origin_mode = 0;
      for (const auto& [k, m] : kModes)
        if (doc::iequals(t, k)) st.origin_mode = m;
      h.set("HPORIGINMODE", std::int64_t{st.origin_mode});
      return true;
    }
    case Setting::None:
      break;
  }
  return false;
}

StepResult HatchCommand::start(Session& s) {
  s.print_owned(fmt::format("Current pattern: {}  Scale: {}  Angle: {:.0f}", settings_.pattern,
                            units::format_fixed(settings_.scale, 4), settings_.angle * 57.29577951308232));
  return Step::Continue;
}

Prompt HatchCommand::prompt(const Session& s) const {
  switch (sub_) {
    case Setting::Pattern: {
      Prompt p = Prompt::make("Enter a pattern name", gradient_ ? std::vector<std::string>{} : std::vector<std::string>{"Solid"},
                              false, false, true);
      p.default_value = settings_.pattern;
      return p;
    }
    case Setting::Scale: {
      Prompt p = Prompt::make("Specify a scale for the hatch pattern", {}, false, true, false);
      p.default_value = units::format_fixed(settings_.scale, 4);
      return p;
    }
    case Setting::Angle: {
      Prompt p = Prompt::make("Specify an angle for the hatch pattern", {}, false, true, false);
      const auto* d = s.current();
      const auto aunits = d ? d->drawing->header.int_or("AUNITS", 0) : 0;
      const auto auprec = d ? d->drawing->header.int_or("AUPREC", 0) : 0;
      p.default_value = units::format_angle(s.angle_settings().clockwise ? -settings_.angle : settings_.angle, aunits, auprec);
      return p;
    }
    case Setting::Origin: {
      Prompt p = Prompt::make("Specify the pattern origin",
                              {"Bottom left", "bottom Right", "Top left", "top riGht", "Center", "Use current"}, true, false, false);
      p.default_value = std::string("Use current");
      return p;
    }
    case Setting::None:
      break;
  }
  if (select_objects_)
    return Prompt::make("Select objects", {"picK internal point", "Undo", "seTtings", "sCale", "Angle", "Origin", "sEparate"},
                        true, false, false, true);
  Prompt p = Prompt::make("Pick internal point",
                          {"Select objects", "Undo", "seTtings", "Pattern", "sCale", "Angle", "Origin", "sEparate"}, true,
                          false, !gradient_);
  if (!gradient_) p.default_value = settings_.pattern;
  return p;
}

StepResult HatchCommand::main_input(Session& s, const PromptInput& in) {
  if (const auto* k = std::get_if<input::Keyword>(&in)) {
    const std::string& w = k->text;
    if (w == "Undo") groups_.clear();
    else if (w == "sCale") sub_ = Setting::Scale;
    else if (w == "Angle") sub_ = Setting::Angle;
    else if (w == "Origin") sub_ = Setting::Origin;
    else if (w == "Pattern" || w == "seTtings") {
      sub_ = Setting::Pattern;
      chain_ = !gradient_;
    } else if (w == "sEparate") {
      settings_.separate = !settings_.separate;
      auto dr = s.active_document_mut();
      if (!dr) return std::unexpected(dr.error());
      (*dr)->header.set("HPSEPARATE", std::int64_t{settings_.separate ? 1 : 0});
      s.print(settings_.separate ? "Separate hatches: on" : "Separate hatches: off");
    } else if (w == "Select objects") {
      select_objects_ = s.hatch_select_objects = true;
    } else if (w == "picK internal point") {
      select_objects_ = s.hatch_select_objects = false;
    }
    return Step::Continue;
  }
  if (const auto* t = std::get_if<input::Text>(&in)) {
    if (gradient_) return Step::Continue;
    auto r = apply_setting(s, settings_, Setting::Pattern, t->text);
    if (!r) return std::unexpected(r.error());
    return Step::Continue;
  }
  if (const auto* hs = std::get_if<input::Handles>(&in)) {
    auto loops = boundaries_from_objects(s, hs->handles);
    if (!loops) {
      s.print_owned(loops.error().fmt());
      return Step::Continue;
    }
    s.print_owned(fmt::format("{} found", hs->handles.size()));
    if (settings_.separate)
      for (auto& l : *loops) groups_.push_back({std::move(l)});
    else
      groups_.push_back(std::move(*loops));
    return Step::Continue;
  }
  if (std::holds_alternative<input::Enter>(in)) {
    std::vector<Loops> groups = std::move(groups_);
    groups_.clear();
    auto r = create_hatches(s, settings_, groups);
    if (!r) return std::unexpected(r.error());
    return Step::Done;
  }
  if (const auto p = typed_input::point_of(in); p && !select_objects_) {
    auto loops = pick_boundary(s, *p);
    if (!loops) {
      s.print_owned(loops.error().fmt());
      return Step::Continue;
    }
    s.print_owned(fmt::format("Analyzing the selected data... {} loop(s)", loops->size()));
    groups_.push_back(std::move(*loops));
  }
  return Step::Continue;
}

StepResult HatchCommand::sub_input(Session& s, const PromptInput& in) {
  bool accepted = false;
  const Setting was = sub_;
  if (const auto p = typed_input::point_of(in); p && sub_ == Setting::Origin && !std::holds_alternative<input::Text>(in)) {
    auto dr = s.active_document_mut();
    if (!dr) return std::unexpected(dr.error());
    if (std::isfinite(p->x) && std::isfinite(p->y)) {
      settings_.origin = *p;
      (*dr)->header.set("HPORIGIN", geom::Vec3::from_xy(*p));
    }
    settings_.origin_mode = 0;
    (*dr)->header.set("HPORIGINMODE", std::int64_t{0});
    accepted = true;
  } else if (const auto* k = std::get_if<input::Keyword>(&in); k && sub_ == Setting::Pattern && k->text == "Solid") {
    auto r = apply_setting(s, settings_, Setting::Pattern, "SOLID");
    if (!r) return std::unexpected(r.error());
    accepted = *r;
  } else if (std::holds_alternative<input::Keyword>(in) || std::holds_alternative<input::Text>(in)) {
    const std::string& text = std::holds_alternative<input::Keyword>(in) ? std::get<input::Keyword>(in).text
                                                                         : std::get<input::Text>(in).text;
    auto r = apply_setting(s, settings_, sub_, text);
    if (!r) return std::unexpected(r.error());
    accepted = *r;
  } else if (std::holds_alternative<input::Enter>(in)) {
    accepted = true;
  }
  if (!chain_) {
    sub_ = Setting::None;
    return Step::Continue;
  }
  if (!accepted) return Step::Continue;
  if (was == Setting::Scale) sub_ = Setting::Angle;
  else if (was == Setting::Pattern && !doc::iequals(settings_.pattern, "SOLID")) sub_ = Setting::Scale;
  else {
    sub_ = Setting::None;
    chain_ = false;
  }
  return Step::Continue;
}

StepResult HatchCommand::input(Session& s, const PromptInput& in) {
  if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
  return sub_ == Setting::None ? main_input(s, in) : sub_input(s, in);
}

std::vector<doc::EntityKind> HatchCommand::preview(const Session& s, double, double) const {
  if (groups_.empty()) return {};
  Loops all;
  for (const auto& g : groups_) all.insert(all.end(), g.begin(), g.end());
  return {build_hatch(s, settings_, all)};
}

}  // namespace engine::hatch
