// HATCH records from their model payloads: polyline boundary paths, pattern lines or solid fill, the
// gradient and the program's own hatch data.
#include <algorithm>
#include <cmath>
#include <numbers>


#include "doc/hatch_catalog.hpp"
#include "io/dxf_raw_drawing.hpp"
#include "io/dxf_write_entities.hpp"

namespace io::dxf_write {

namespace {

constexpr double kDegPerRad = 57.29577951308232;
constexpr double kRadPerDeg = 0.017453292519943295;
constexpr std::size_t kXdataText = 255;

std::string_view cut_utf8(std::string_view s, std::size_t limit) {
  if (s.size() <= limit) return s;
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  return s.substr(0, cut);
}

double mirrored(double a) {
  double r = std::fmod(std::numbers::pi - a, 2.0 * std::numbers::pi);
  return r < 0 ? r + 2.0 * std::numbers::pi : r;
}

bool names_back(const TagWriter& w, doc::Handle source, const std::string& self) {
  auto it = w.reactors.find(source.value);
  if (it == w.reactors.end()) return false;
  for (const std::string& r : it->second)
    if (r == self) return true;
  return false;
}

void write_loop(TagWriter& w, const doc::HatchLoop& loop, bool flip, bool associative, const std::string& self) {
  w.push_int(92, loop.outer ? 3 : 2);
  bool bulges = false;
  for (const geom::PolyVertex& v : loop.vertices) bulges = bulges || v.bulge != 0.0 || std::isnan(v.bulge);
  w.push_int(72, bulges ? 1 : 0);
  w.push_int(73, 1);
  w.push_int(93, static_cast<std::int64_t>(loop.vertices.size()));
  double s = flip ? -1.0 : 1.0;
  for (const geom::PolyVertex& v : loop.vertices) {
    w.push_point2(10, s * v.p.x, v.p.y);
    if (bulges) w.push_real(42, s * v.bulge);
  }
  std::vector<std::string> sources;
  if (associative)
    for (doc::Handle h : loop.sources)
      if (names_back(w, h, self)) sources.push_back(hex(h.value));
  w.push_int(97, static_cast<std::int64_t>(sources.size()));
  for (const std::string& h : sources) w.push_text(330, h);
}

void write_pattern(TagWriter& w, const doc::Drawing& d, const doc::Hatch& h, double angle) {
  std::vector<doc::PatternLine> catalogue;
  const std::vector<doc::PatternLine>* lines = &h.pattern_lines;
  if (lines->empty()) {
    if (auto p = doc::hatch_patterns::for_drawing(d.header, h.pattern)) catalogue = std::move(p->lines);
    lines = &catalogue;
  }
  w.push_int(78, static_cast<std::int64_t>(lines->size()));
  const double a = angle, k = h.scale;
  for (const doc::PatternLine& l : *lines) {
    double b = a + l.angle * kRadPerDeg;
    w.push_real(53, b * kDegPerRad);
    w.push_real(43, h.origin.x + k * (std::cos(a) * l.origin.x - std::sin(a) * l.origin.y));
    w.push_real(44, h.origin.y + k * (std::sin(a) * l.origin.x + std::cos(a) * l.origin.y));
    w.push_real(45, k * (std::cos(b) * l.delta.x - std::sin(b) * l.delta.y));
    w.push_real(46, k * (std::sin(b) * l.delta.x + std::cos(b) * l.delta.y));
    w.push_int(79, static_cast<std::int64_t>(l.dashes.size()));
    for (double dash : l.dashes) w.push_real(49, k * dash);
  }
}

void write_gradient(TagWriter& w, const doc::Gradient& g) {
  w.push_int(450, 1);
  w.push_int(451, 0);
  w.push_real(460, g.angle);
  w.push_real(461, g.centered ? 0.0 : 1.0);
  w.push_int(452, 0);
  w.push_real(462, 0.0);
  w.push_int(453, 2);
  w.push_real(463, 0.0);
  push_color(w, g.color1, 63, 421);
  w.push_real(463, 1.0);
  push_color(w, g.color2, 63, 421);
  w.push_text(470, g.name);
}

}  // namespace

void add_hatch_reactors(TagWriter& w, const doc::Drawing& d) {
  for (const doc::EntityStore* s : dxf_raw::all_entity_stores(d))
    for (const doc::EntityPtr& e : *s) {
      const auto* h = std::get_if<doc::Hatch>(&e->kind);
      if (!h || !h->associative) continue;
      std::string self = hex(e->handle.value);
      for (const doc::HatchLoop& loop : h->loops)
        for (doc::Handle src : loop.sources) {
          // A boundary is linked only within the hatch's own space or block, and never to itself.
          if (src == e->handle || !s->contains(src)) continue;
          std::vector<std::string>& list = w.reactors[src.value];
          if (std::find(list.begin(), list.end(), self) == list.end()) list.push_back(self);
        }
    }
}

void write_hatch_body(TagWriter& w, const doc::Drawing& d, const doc::Entity& e, const doc::Hatch& h) {
  // A hatch seen from below keeps its loops mirrored into the drawing plane and its pattern angle
  // turned (pattern lines stay relative to the file's angle): write the file's own values back.
  const geom::Vec3 n = e.common.extrusion;
  bool flip = n.z < 0;
  double angle = flip ? mirrored(h.angle) : h.angle;
  w.push_point3(10, {0.0, 0.0, h.elevation});
  w.push_point3(210, n);
  w.push_text(2, h.pattern);
  w.push_int(70, h.solid ? 1 : 0);
  w.push_int(71, h.associative ? 1 : 0);
  w.push_int(91, static_cast<std::int64_t>(h.loops.size()));
  const std::string self = hex(e.handle.value);
  for (const doc::HatchLoop& loop : h.loops) write_loop(w, loop, flip, h.associative, self);
  w.push_int(75, h.style);
  w.push_int(76, 1);
  w.push_real(52, angle * kDegPerRad);
  w.push_real(41, h.scale);
  w.push_int(77, 0);
  if (!h.solid) write_pattern(w, d, h, angle);
  w.push_int(98, 0);
  if (h.gradient) write_gradient(w, *h.gradient);
  bool opened = false;
  if (h.gradient) {
    w.push_text(1001, "VELLMORE");
    opened = true;
    w.push_text(1000, "GRADIENT");
    w.push_text(1000, cut_utf8(h.gradient->name, kXdataText));
    w.push_real(1040, h.gradient->angle);
    w.push_int(1070, h.gradient->centered ? 1 : 0);
    w.push_text(1000, doc::color_display_name(h.gradient->color1));
    w.push_text(1000, doc::color_display_name(h.gradient->color2));
  }
  if (h.origin.x != 0.0 || h.origin.y != 0.0 || h.background) {
    if (!opened) w.push_text(1001, "VELLMORE");
    w.push_text(1000, "HATCH");
    w.push_real(1011, h.origin.x);
    w.push_real(1021, h.origin.y);
    w.push_real(1031, 0.0);
    w.push_text(1000, h.background ? doc::color_display_name(*h.background) : std::string());
  }
}

}  // namespace io::dxf_write
