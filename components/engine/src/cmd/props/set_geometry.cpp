// Geometry members of properties.set: lines, arcs, circles, polylines, block references, hatches.
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "doc/hatch_catalog.hpp"
#include "doc/text_util.hpp"
#include "doc/transform.hpp"
#include "engine/cmd/props/set.hpp"
#include "engine/ops.hpp"

namespace engine::props::set {

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kTwoPi = 6.283185307179586;

double normalized(double a) {
  if (!std::isfinite(a)) return 0.0;
  double r = std::fmod(a, kTwoPi);
  if (r < 0) r += kTwoPi;
  return r >= kTwoPi ? 0.0 : r;
}

// A present member is taken even when it is no point; only a point changes anything.
void point_member(const Request& r, std::string_view key, geom::Vec3& target, AppliedKeys& applied) {
  const Json* v = r.member(key);
  if (v == nullptr) return;
  if (auto p = ops::json_point(*v)) {
    target.x = p->x;
    target.y = p->y;
  }
  applied.insert(std::string(key));
}

geom::Vec2 turned(geom::Vec2 p, geom::Vec2 about, double delta) {
  const double c = std::cos(delta), s = std::sin(delta);
  const geom::Vec2 d = p - about;
  return {about.x + d.x * c - d.y * s, about.y + d.x * s + d.y * c};
}

void turn(geom::Vec3& p, geom::Vec2 about, double delta) {
  const geom::Vec2 q = turned(p.xy(), about, delta);
  p.x = q.x;
  p.y = q.y;
}

std::string pattern_key(std::string_view name) { return doc::ascii_upper(doc::trim(name)); }

bool accepts_pattern(const doc::Hatch& h, std::string_view name) {
  const std::string key = pattern_key(name);
  return doc::hatch_patterns::builtin(key).has_value() || doc::iequals(h.pattern, key);
}

}  // namespace

void apply_line(doc::Line& l, const Request& r, AppliedKeys& applied) {
  point_member(r, "start", l.a, applied);
  point_member(r, "end", l.b, applied);
  double len = std::hypot(l.b.x - l.a.x, l.b.y - l.a.y);
  double ang = normalized(std::atan2(l.b.y - l.a.y, l.b.x - l.a.x));
  const auto given_len = r.positive("length");
  const bool has_len = given_len && *given_len < 1e15;
  if (has_len) len = *given_len;
  const auto given_ang = r.finite("angle");
  if (given_ang) ang = *given_ang * kDegToRad;
  if (!has_len && !given_ang) return;
  const double x = l.a.x + std::cos(ang) * len, y = l.a.y + std::sin(ang) * len;
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  l.b.x = x;
  l.b.y = y;
  if (has_len) applied.insert("length");
  if (given_ang) applied.insert("angle");
}

void apply_arc(doc::Arc& a, const Request& r, AppliedKeys& applied) {
  point_member(r, "center", a.center, applied);
  if (auto v = r.positive("radius")) {
    a.radius = *v;
    applied.insert("radius");
  }
  if (auto v = r.finite("startAngle")) {
    a.start = normalized(*v * kDegToRad);
    applied.insert("startAngle");
  }
  if (auto v = r.finite("endAngle")) {
    a.end = normalized(*v * kDegToRad);
    applied.insert("endAngle");
  }
}

void apply_circle(doc::Circle& c, const Request& r, AppliedKeys& applied) {
  point_member(r, "center", c.center, applied);
  const std::pair<const char*, double (*)(double)> sizes[] = {
      {"radius", [](double v) { return v; }},
      {"diameter", [](double v) { return v / 2; }},
      {"circumference", [](double v) { return v / (2 * std::numbers::pi); }},
      {"area", [](double v) { return std::sqrt(v / std::numbers::pi); }},
  };
  for (const auto& [key, radius] : sizes)
    if (auto v = r.positive(key)) {
      c.radius = radius(*v);
      applied.insert(key);
    }
}

void apply_lwpolyline(doc::LwPolyline& pl, const Request& r, AppliedKeys& applied) {
  if (auto v = r.finite("width"); v && *v >= 0) {
    pl.const_width = *v;
    applied.insert("width");
  }
  if (const Json* v = r.member("closed"); v && v->is_boolean()) {
    pl.closed = v->get<bool>();
    applied.insert("closed");
  }
}

void apply_insert(doc::Insert& ins, const Request& r, AppliedKeys& applied) {
  const geom::Vec2 base = ins.insert.xy();
  if (auto v = r.finite("rotation")) {
    const double now = *v * kDegToRad;
    const double delta = now - ins.rotation;
    for (auto& a : ins.attribs) {
      turn(a.text.insert, base, delta);
      if (a.text.align_pt) turn(*a.text.align_pt, base, delta);
      a.text.rotation = normalized(a.text.rotation + delta);
      if (a.multiline) {
        turn(a.multiline->mtext.insert, base, delta);
        a.multiline->mtext.rotation = normalized(a.multiline->mtext.rotation + delta);
      }
    }
    ins.rotation = now;
    applied.insert("rotation");
  }
  if (auto s = r.finite("scale"); s && *s != 0) {
    if (*s > 0 && ins.scale.x > 0) {
      const double k = *s / ins.scale.x;
      const geom::Affine2 m{k, 0, 0, k, base.x * (1 - k), base.y * (1 - k)};
      for (auto& a : ins.attribs) {
        doc::EntityKind as_text = a.text;
        doc::transform(as_text, m);
        if (const auto* t = std::get_if<doc::Text>(&as_text)) a.text = *t;
        if (a.multiline) a.multiline = doc::MultilineAttrib::transformed(*a.multiline, m);
      }
    }
    ins.scale = {*s, *s, *s};
    applied.insert("scale");
  }
}

void apply_hatch(doc::Hatch& h, const doc::Drawing& d, const Request& r, AppliedKeys& applied) {
  if (const Json* v = r.member("pattern"); v && v->is_string()) {
    const std::string key = pattern_key(v->get_ref<const std::string&>());
    if (!key.empty() && accepts_pattern(h, key)) {
      h.solid = key == "SOLID";
      if (auto p = doc::hatch_patterns::for_drawing(d.header, key)) h.pattern_lines = p->lines;
      h.pattern = key;
      applied.insert("pattern");
    }
  }
  if (auto v = r.positive("scale")) {
    h.scale = *v;
    applied.insert("scale");
  }
  if (auto v = r.finite("angle")) {
    h.angle = *v * kDegToRad;
    applied.insert("angle");
  }
}

CmdResult<void> check_pattern(const doc::Drawing& d, const std::vector<doc::Handle>& kept, const Request& r) {
  const Json* v = r.member("pattern");
  if (v == nullptr || !v->is_string()) return {};
  const std::string key = pattern_key(v->get_ref<const std::string&>());
  if (key.empty()) return {};
  for (const doc::Handle h : kept) {
    const doc::EntityPtr e = d.entity(h);
    const auto* hatch = e ? doc::kind_as<doc::Hatch>(*e) : nullptr;
    if (hatch != nullptr && !accepts_pattern(*hatch, key))
      return std::unexpected(CommandError::invalid_params_owned("properties.set", fmt::format("unknown pattern {}", key)));
  }
  return {};
}

}  // namespace engine::props::set
