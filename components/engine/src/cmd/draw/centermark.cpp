// Center marks of circles and arcs and center lines between two lines, on the CENTER linetype.
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/linetype_catalog.hpp"
#include "doc/text_util.hpp"
#include "engine/cmd/draw.hpp"
#include "engine/cmd/draw_commands.hpp"
#include "engine/cmd/draw_ops.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;

CommandError msg(std::string_view text) { return CommandError::message(std::string(text)); }

// How far center lines reach past the geometry: CENTEREXE, else 3.5 in metric drawings and 0.12 otherwise.
double center_extension(const Session& s) {
  const OpenDocument* d = s.current();
  if (!d) return 0.12;
  const auto& h = d->drawing->header;
  const double fallback = doc::linetypes::is_metric(h) ? 3.5 : 0.12;
  const doc::HeaderValue* v = h.get("CENTEREXE");
  if (!v) return fallback;
  std::optional<double> value;
  if (const auto* r = v->if_real()) value = *r;
  if (const auto* i = v->if_int()) value = static_cast<double>(*i);
  if (const auto* t = v->if_text()) {
    const std::string text(doc::trim(*t));
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    if (!text.empty() && end && *end == '\0') value = parsed;
  }
  return value && std::isfinite(*value) ? *value : fallback;
}

CmdResult<doc::Handle> add_center_line(Session& s, geom::Vec2 a, geom::Vec2 b) {
  auto d = s.active_document_mut();
  if (!d) return std::unexpected(d.error());
  doc::Drawing& drawing = **d;
  bool has_center = false;
  for (const auto& lt : drawing.linetypes) has_center = has_center || doc::iequals(lt.name, "CENTER");
  if (!has_center) {
    auto list = doc::linetypes::catalog();
    if (doc::linetypes::is_metric(drawing.header)) list = doc::linetypes::to_metric(std::move(list));
    for (auto& lt : list)
      if (lt.name == "CENTER") {
        drawing.linetypes.push_back(std::move(lt));
        break;
      }
  }
  auto h = add_with_current_props(s, doc::Line{geom::Vec3::from_xy(a), geom::Vec3::from_xy(b)});
  if (!h) return std::unexpected(h.error());
  auto again = s.active_document_mut();
  if (!again) return std::unexpected(again.error());
  auto set = (*again)->modify_entity(*h, [](doc::Entity& e) { e.common.linetype = "CENTER"; });
  if (!set) return std::unexpected(CommandError::from_lookup(set.error()));
  return *h;
}

CmdResult<std::vector<doc::Handle>> center_mark(Session& s, doc::Handle h) {
  auto e = s.entity_snapshot(h);
  if (!e) return std::unexpected(e.error());
  geom::Vec2 c;
  double r = 0.0;
  if (auto* ci = std::get_if<doc::Circle>(&e->kind)) c = {ci->center.x, ci->center.y}, r = ci->radius;
  else if (auto* a = std::get_if<doc::Arc>(&e->kind)) c = {a->center.x, a->center.y}, r = a->radius;
  else return std::unexpected(msg("Select a circle or arc."));
  const double g = r + center_extension(s);
  std::vector<doc::Handle> out;
  for (auto [a, b] : {std::pair{geom::Vec2{c.x - g, c.y}, geom::Vec2{c.x + g, c.y}},
                      std::pair{geom::Vec2{c.x, c.y - g}, geom::Vec2{c.x, c.y + g}}}) {
    auto line = add_center_line(s, a, b);
    if (!line) return std::unexpected(line.error());
    out.push_back(*line);
  }
  return out;
}

CmdResult<std::pair<geom::Vec2, geom::Vec2>> line_ends(const Session& s, doc::Handle h) {
  auto e = s.entity_snapshot(h);
  if (!e) return std::unexpected(e.error());
  const auto* l = std::get_if<doc::Line>(&e->kind);
  if (!l) return std::unexpected(msg("Select a line."));
  return std::pair{geom::Vec2{l->a.x, l->a.y}, geom::Vec2{l->b.x, l->b.y}};
}

CmdResult<doc::Handle> center_line(Session& s, doc::Handle first, doc::Handle second) {
  auto l1 = line_ends(s, first);
  if (!l1) return std::unexpected(l1.error());
  auto l2 = line_ends(s, second);
  if (!l2) return std::unexpected(l2.error());
  auto [s1, e1] = *l1;
  auto [s2, e2] = *l2;
  if ((e1 - s1).dot(e2 - s2) < 0.0) std::swap(s2, e2);
  const geom::Vec2 a = geom::Vec2::midpoint(s1, s2), b = geom::Vec2::midpoint(e1, e2);
  const double len = (b - a).length();
  if (!(len > 1e-9) || !std::isfinite(len)) return std::unexpected(msg("The lines do not define a center line."));
  const geom::Vec2 u = (b - a) / len;
  const double ext = center_extension(s);
  return add_center_line(s, a - u * ext, b + u * ext);
}

}  // namespace

CmdResult<Json> centermark_op(Session& session, const Json& args) {
  auto handles = ops::target_handles(session, "centermark", args);
  if (!handles) return std::unexpected(handles.error());
  if (handles->empty()) return std::unexpected(CommandError::invalid_params("centermark", "`handle` or `handles` is required"));
  Json out = Json::array();
  for (auto h : *handles) {
    auto made = center_mark(session, h);
    if (!made) return std::unexpected(made.error());
    for (auto m : *made) out.push_back(m.to_hex());
  }
  return Json{{"handles", std::move(out)}};
}

CmdResult<Json> centerline_op(Session& session, const Json& args) {
  std::optional<doc::Handle> h[2];
  const char* keys[] = {"h1", "h2"};
  for (int i = 0; i < 2; ++i) {
    if (args.is_object() && args.contains(keys[i])) h[i] = ops::handle_value(args[keys[i]]);
    if (!h[i]) return std::unexpected(CommandError::invalid_params("centerline", fmt::format("`{}` is required", keys[i])));
  }
  auto made = center_line(session, *h[0], *h[1]);
  if (!made) return std::unexpected(made.error());
  return ops::handle_result(*made);
}

namespace {

class CenterCommand : public Command {
 public:
  explicit CenterCommand(bool mark) : mark_(mark) {}
  std::string_view name() const override { return mark_ ? "CENTERMARK" : "CENTERLINE"; }

  StepResult start(Session& s) override {
    s.set_selection({});
    return Step::Continue;
  }

  Prompt prompt(const Session&) const override {
    const char* text = mark_ ? "Select circle or arc to add center mark"
                             : (first_ ? "Select second line" : "Select first line");
    return Prompt::make(text, {}, true, false, false);
  }

  StepResult input(Session& s, const PromptInput& in) override {
    if (std::holds_alternative<input::Enter>(in)) return Step::Done;
    const auto* pt = std::get_if<input::Point>(&in);
    if (!pt) return Step::Continue;
    auto h = s.pick_under_cursor(pt->p);
    if (!h) return std::unexpected(msg("*Invalid selection*"));
    if (mark_) {
      auto made = center_mark(s, *h);
      if (!made) return std::unexpected(made.error());
      return Step::Continue;
    }
    if (!first_) {
      auto ends = line_ends(s, *h);
      if (!ends) return std::unexpected(ends.error());
      first_ = *h;
      return Step::Continue;
    }
    auto made = center_line(s, *first_, *h);
    if (!made) return std::unexpected(made.error());
    return Step::Done;
  }

 private:
  bool mark_;
  std::optional<doc::Handle> first_;
};

}  // namespace

std::unique_ptr<Command> make_center_command(bool mark) { return std::make_unique<CenterCommand>(mark); }

}  // namespace engine::cmd
