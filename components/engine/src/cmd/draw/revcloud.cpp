// Revision clouds: the cloud outline, object boundaries, the operation and the REVCLOUD command.
#include "engine/cmd/revcloud.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/cmd/draw.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"
#include "geom/angle.hpp"
#include "geom/ellipse.hpp"
#include "geom/nurbs.hpp"
#include "geom/polyline.hpp"

namespace engine::cmd::revcloud {

namespace {

using geom::Vec2;
constexpr double kMaxArcs = 20000.0;

double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

}  // namespace

double default_arc_length(const Session& session) {
  const OpenDocument* d = session.current();
  if (!d) return 0.5;
  const auto& h = d->drawing->header;
  const doc::HeaderValue* m = h.get("MEASUREMENT");
  double len = m && m->as_real() == 1.0 ? 15.0 : 0.5;
  if (const doc::HeaderValue* v = h.get("REVCLOUDARCLEN"))
    if (v->kind() != doc::HeaderValue::Kind::Point)
      if (auto r = v->as_real(); r && std::isfinite(*r)) len = *r;
  return std::max(len, 1e-6);
}

std::optional<std::vector<geom::PolyVertex>> cloud_vertices(std::vector<Vec2> in, double a, bool per_edge,
                                                            bool reverse) {
  std::vector<Vec2> p;
  for (Vec2 q : in)
    if (q.is_finite() && (p.empty() || (q - p.back()).length() > 1e-9)) p.push_back(q);
  while (!p.empty() && (p.back() - p.front()).length() <= 1e-9) {
    if (p.size() <= 2) return std::nullopt;
    p.pop_back();
  }
  if (p.size() < 3) return std::nullopt;
  double area = 0.0;
  for (std::size_t i = 1; i + 1 < p.size(); ++i) area += cross(p[i] - p[0], p[i + 1] - p[0]);
  area /= 2;
  if (!(std::fabs(area) >= 1e-12)) return std::nullopt;
  if (area < 0) std::reverse(p.begin(), p.end());
  const std::size_t n = p.size();
  double perimeter = 0.0;
  for (std::size_t i = 0; i < n; ++i) perimeter += (p[(i + 1) % n] - p[i]).length();
  if (!(a > 0) || !std::isfinite(a) || !std::isfinite(perimeter)) return std::nullopt;
  const double s = std::max(a, perimeter / kMaxArcs);
  std::vector<Vec2> cloud;
  if (per_edge) {
    for (std::size_t i = 0; i < n; ++i) {
      const Vec2 from = p[i], to = p[(i + 1) % n];
      const double k = std::clamp(std::round((to - from).length() / s), 1.0, kMaxArcs);
      for (double m = 0; m < k; ++m) cloud.push_back(from + (to - from) * (m / k));
    }
  } else {
    const double count = std::clamp(std::round(perimeter / s), 3.0, kMaxArcs);
    std::size_t edge = 0;
    double edge_start = 0.0;
    for (double j = 0; j < count; ++j) {
      const double at = j * perimeter / count;
      while (edge + 1 < n && edge_start + (p[(edge + 1) % n] - p[edge]).length() < at)
        edge_start += (p[(edge + 1) % n] - p[edge]).length(), ++edge;
      const Vec2 from = p[edge], to = p[(edge + 1) % n];
      const double len = (to - from).length();
      cloud.push_back(len > 0 ? from + (to - from) * ((at - edge_start) / len) : from);
    }
  }
  std::vector<geom::PolyVertex> out;
  out.reserve(cloud.size());
  for (Vec2 q : cloud) out.push_back({q, reverse ? -0.5 : 0.5, 0.0, 0.0});
  return out;
}

CmdResult<std::vector<Vec2>> boundary_points(const Session& session, doc::Handle handle) {
  auto e = session.entity_snapshot(handle);
  if (!e) return std::unexpected(e.error());
  std::vector<Vec2> pts;
  if (const auto* c = std::get_if<doc::Circle>(&e->kind)) {
    const double r = c->radius;
    std::size_t count = 1;
    if (r > 1e-9 && std::isfinite(r))
      count = std::clamp<std::size_t>(
          static_cast<std::size_t>(std::ceil(geom::kTwoPi / (2 * std::acos(1 - 0.001)))), 1, 4096);
    for (std::size_t i = 0; i <= count; ++i) {
      const double t = static_cast<double>(i) * geom::kTwoPi / static_cast<double>(count);
      pts.push_back(c->center.xy() + Vec2{std::cos(t), std::sin(t)} * r);
    }
    return pts;
  }
  if (const auto* el = std::get_if<doc::Ellipse>(&e->kind)) {
    const geom::Ellipse g{el->center.xy(), el->major.xy(), el->ratio, el->start, el->end};
    geom::Ellipse::tessellate(g, 0.001 * el->major.xy().length(), pts);
    return pts;
  }
  if (const auto* pl = std::get_if<doc::LwPolyline>(&e->kind); pl && pl->closed)
    return geom::polyline::tessellate(pl->vertices, true, 0.001, 1u << 20);
  if (const auto* sp = std::get_if<doc::Spline>(&e->kind); sp && sp->closed && geom::Spline::is_well_formed(*sp))
    return geom::Spline::tessellate(*sp, 0.001);
  return std::unexpected(CommandError::message("Select a closed polyline, circle, ellipse or closed spline."));
}

}  // namespace engine::cmd::revcloud

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;
using geom::Vec2;
using revcloud::CloudType;
// The most outline points a cloud is made from.
constexpr std::size_t kMaxOutlinePoints = 20000;

doc::LwPolyline cloud_polyline(std::vector<geom::PolyVertex> vertices, bool calligraphy, double arc_length) {
  if (calligraphy)
    for (auto& v : vertices) v.start_width = 0.0, v.end_width = 0.15 * arc_length;
  doc::LwPolyline pl;
  pl.vertices = std::move(vertices);
  pl.closed = true;
  return pl;
}

// Adds the cloud, gives it the properties of the object it replaces and removes that object.
CmdResult<doc::Handle> replace_object(Session& s, doc::Handle source, doc::LwPolyline cloud) {
  auto h = add_with_current_props(s, std::move(cloud));
  if (!h) return std::unexpected(h.error());
  auto from = s.entity_snapshot(source);
  if (!from) return std::unexpected(from.error());
  auto d = s.active_document_mut();
  if (!d) return std::unexpected(d.error());
  auto set = (*d)->modify_entity(*h, [&](doc::Entity& e) { e.common = from->common; });
  if (!set) return std::unexpected(CommandError::from_lookup(set.error()));
  (*d)->remove_entity(source);
  return *h;
}

std::vector<Vec2> rectangle(Vec2 p, Vec2 q) { return {p, {q.x, p.y}, q, {p.x, q.y}}; }

class RevcloudCommand : public Command {
 public:
  RevcloudCommand(CloudType type, double arc_length) : type_(type), arc_length_(arc_length) {}
  std::string_view name() const override { return "REVCLOUD"; }

  StepResult start(Session& s) override {
    static constexpr const char* kNames[] = {"Rectangular", "Polygonal", "Freehand"};
    s.print_owned(fmt::format("Minimum arc length: {0:.4f}   Maximum arc length: {0:.4f}   Style: Normal   Type: {1}",
                              arc_length_, kNames[static_cast<int>(type_)]));
    return Step::Continue;
  }

  Prompt prompt(const Session&) const override {
    if (asking_length_) {
      Prompt p = Prompt::make("Specify minimum length of arc", {}, false, true, false);
      p.default_value = fmt::format("{:.4f}", arc_length_);
      return p;
    }
    if (asking_style_) {
      Prompt p = Prompt::make("Select arc style", {"Normal", "Calligraphy"}, false, false, true);
      p.default_value = std::string("Normal");
      return p;
    }
    // The command finds the object under the point itself, so a miss is its own message.
    if (picking_) return Prompt::make("Select object", {}, true, false, false);
    const std::vector<std::string> options = {"Arc length", "Object",   "Rectangular",
                                              "Polygonal",  "Freehand", "Style"};
    const std::size_t n = points_.size();
    Prompt p;
    if (n == 0) {
      static constexpr const char* kFirst[] = {"Specify first corner point", "Specify start point",
                                               "Specify first point"};
      p = Prompt::make(kFirst[static_cast<int>(type_)], options, true, false, false);
      p.default_value = std::string("Object");
      return p;
    }
    if (type_ == CloudType::Rectangular) {
      p = Prompt::make("Specify opposite corner", {}, true, false, false);
      p.corner_band = 1;
    } else if (type_ == CloudType::Polygonal) {
      p = Prompt::make("Specify next point", n >= 2 ? std::vector<std::string>{"Undo"} : std::vector<std::string>{},
                       true, false, false);
    } else {
      p = Prompt::make("Guide crosshairs along cloud path", {}, true, false, false);
    }
    p.base_point = type_ == CloudType::Rectangular ? points_.front() : points_.back();
    return p;
  }

  StepResult input(Session& s, const PromptInput& in) override {
    if (asking_length_) return length_input(s, in);
    if (asking_style_) {
      std::string word;
      bool given = false;
      if (const auto* k = std::get_if<input::Keyword>(&in)) word = k->text, given = true;
      if (const auto* t = std::get_if<input::Text>(&in)) word = t->text, given = true;
      if (given) calligraphy_ = !word.empty() && (word[0] == 'c' || word[0] == 'C');
      asking_style_ = false;
      return Step::Continue;
    }
    if (picking_) return pick_input(s, in);
    if (const auto* p = std::get_if<input::Point>(&in)) {
      points_.push_back(p->p);
      if ((type_ == CloudType::Rectangular && points_.size() == 2) || points_.size() > kMaxOutlinePoints) return finish(s);
      return Step::Continue;
    }
    if (const auto* k = std::get_if<input::Keyword>(&in)) {
      const std::string& w = k->text;
      if (w == "Undo" && !points_.empty()) points_.pop_back();
      else if (w == "Style") asking_style_ = true;
      else if (w == "Object") picking_ = true;
      else if (w == "Arc length") asking_length_ = true;
      else if (w == "Rectangular") type_ = CloudType::Rectangular;
      else if (w == "Polygonal") type_ = CloudType::Polygonal;
      else if (w == "Freehand") type_ = CloudType::Freehand;
      return Step::Continue;
    }
    if (std::holds_alternative<input::Enter>(in)) {
      if (points_.empty()) {
        picking_ = true;
        return Step::Continue;
      }
      return finish(s);
    }
    return Step::Continue;
  }

  std::vector<doc::EntityKind> preview(const Session&, double x, double y) const override {
    if (points_.empty() || picking_) return {};
    auto cloud = revcloud::cloud_vertices(outline(Vec2{x, y}), arc_length_, type_ != CloudType::Freehand, false);
    if (cloud && cloud->size() < 2000) return {cloud_polyline(std::move(*cloud), false, arc_length_)};
    std::vector<Vec2> path = points_;
    path.push_back({x, y});
    return {doc::LwPolyline{geom::polyline::from_points(path, false).vertices}};
  }

 private:
  std::vector<Vec2> outline(std::optional<Vec2> extra = std::nullopt) const {
    std::vector<Vec2> pts = points_;
    if (extra) pts.push_back(*extra);
    if (type_ == CloudType::Rectangular && pts.size() >= 2) return rectangle(pts[0], pts[1]);
    return pts;
  }

  StepResult length_input(Session& s, const PromptInput& in) {
    if (const auto* t = std::get_if<input::Text>(&in)) {
      auto v = units::parse_distance(t->text);
      if (!v || !(*v > 0) || !std::isfinite(*v)) return std::unexpected(CommandError::message("Requires a positive value."));
      auto d = s.active_document_mut();
      if (!d) return std::unexpected(d.error());
      arc_length_ = *v;
      (*d)->header.set("REVCLOUDARCLEN", *v);
    }
    asking_length_ = false;
    return Step::Continue;
  }

  StepResult pick_input(Session& s, const PromptInput& in) {
    if (std::holds_alternative<input::Enter>(in)) return Step::Cancelled;
    std::optional<doc::Handle> h;
    if (const auto* p = std::get_if<input::Point>(&in)) h = s.pick_under_cursor(p->p);
    else if (const auto* picked = std::get_if<input::Handles>(&in); picked && !picked->handles.empty())
      h = picked->handles.front();
    else return Step::Continue;
    if (!h) return std::unexpected(CommandError::message("*Invalid selection*"));
    auto boundary = revcloud::boundary_points(s, *h);
    if (!boundary) return std::unexpected(boundary.error());
    auto cloud = revcloud::cloud_vertices(std::move(*boundary), arc_length_, false, false);
    if (!cloud) return std::unexpected(CommandError::message("The object has no area."));
    auto made = replace_object(s, *h, cloud_polyline(std::move(*cloud), calligraphy_, arc_length_));
    if (!made) return std::unexpected(made.error());
    s.print("Revision cloud finished.");
    return Step::Done;
  }

  StepResult finish(Session& s) {
    auto cloud = revcloud::cloud_vertices(outline(), arc_length_, type_ != CloudType::Freehand, false);
    if (!cloud)
      return std::unexpected(
          CommandError::message("The revision cloud needs at least three points enclosing an area."));
    auto h = add_with_current_props(s, cloud_polyline(std::move(*cloud), calligraphy_, arc_length_));
    if (!h) return std::unexpected(h.error());
    s.print("Revision cloud finished.");
    return Step::Done;
  }

  CloudType type_;
  double arc_length_;
  std::vector<Vec2> points_;
  bool asking_length_ = false;
  bool picking_ = false;
  bool asking_style_ = false;
  bool calligraphy_ = false;
};

}  // namespace

std::unique_ptr<Command> make_revcloud_command(const Session& session, CloudType type) {
  return std::make_unique<RevcloudCommand>(type, revcloud::default_arc_length(session));
}

CmdResult<Json> revcloud_op(Session& session, const Json& args) {
  constexpr std::string_view kOp = "revcloud";
  auto bad = [&](std::string_view m) { return std::unexpected(CommandError::invalid_params(kOp, m)); };
  const Json none = Json::object();
  const Json& a = args.is_object() ? args : none;
  double arc_length = revcloud::default_arc_length(session);
  if (auto it = a.find("arcLength"); it != a.end() && it->is_number()) {
    const double v = it->get<double>();
    if (v > 0 && std::isfinite(v)) arc_length = v;
  }
  const bool reverse = a.contains("reverse") && a["reverse"].is_boolean() && a["reverse"].get<bool>();
  const bool calligraphy = a.contains("style") && a["style"].is_string() &&
                           doc::iequals(a["style"].get<std::string>(), "calligraphy");
  std::vector<Vec2> outline;
  bool per_edge = true;
  std::optional<doc::Handle> source;
  auto p1 = ops::arg_point(a, "p1"), p2 = ops::arg_point(a, "p2");
  if (p1 && p2) {
    outline = rectangle(*p1, *p2);
  } else if (auto pts = ops::arg_points(a, "points")) {
    outline = std::move(*pts);
  } else if (auto free = ops::arg_points(a, "freehand")) {
    outline = std::move(*free);
    per_edge = false;
  } else if (auto it = a.find("handle"); it != a.end() && (source = ops::handle_value(*it))) {
    auto b = revcloud::boundary_points(session, *source);
    if (!b) return std::unexpected(b.error());
    outline = std::move(*b);
    per_edge = false;
  } else {
    return bad("give {p1, p2}, {points}, {freehand} or {handle}");
  }
  if (outline.size() > kMaxOutlinePoints) return bad("too many points");
  auto cloud = revcloud::cloud_vertices(std::move(outline), arc_length, per_edge, reverse);
  if (!cloud) return bad("the boundary needs an area");
  doc::LwPolyline pl = cloud_polyline(std::move(*cloud), calligraphy, arc_length);
  auto h = source ? replace_object(session, *source, std::move(pl)) : add_with_current_props(session, std::move(pl));
  if (!h) return std::unexpected(h.error());
  return ops::handle_result(*h);
}

}  // namespace engine::cmd
