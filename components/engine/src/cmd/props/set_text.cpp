// Text members of properties.set: single-line texts, multiline texts and multileader texts.
#include <array>
#include <cmath>

#include "doc/text_util.hpp"
#include "engine/cmd/props/set.hpp"
#include "engine/cmd/props/text_just.hpp"
#include "engine/ops.hpp"
#include "fonts/stroke_font.hpp"

namespace engine::props {

namespace {

using H = doc::HAlign;
using V = doc::VAlign;

struct JustName {
  std::string_view name;
  H h;
  V v;
};

constexpr std::array<JustName, 21> kJust = {{
    {"L", H::Left, V::Baseline},     {"LEFT", H::Left, V::Baseline},   {"C", H::Center, V::Baseline},
    {"CENTER", H::Center, V::Baseline}, {"R", H::Right, V::Baseline},  {"RIGHT", H::Right, V::Baseline},
    {"A", H::Aligned, V::Baseline},  {"ALIGN", H::Aligned, V::Baseline}, {"M", H::Middle, V::Baseline},
    {"MIDDLE", H::Middle, V::Baseline}, {"F", H::Fit, V::Baseline},    {"FIT", H::Fit, V::Baseline},
    {"TL", H::Left, V::Top},         {"TC", H::Center, V::Top},        {"TR", H::Right, V::Top},
    {"ML", H::Left, V::Middle},      {"MC", H::Center, V::Middle},     {"MR", H::Right, V::Middle},
    {"BL", H::Left, V::Bottom},      {"BC", H::Center, V::Bottom},     {"BR", H::Right, V::Bottom},
}};

constexpr std::array<std::string_view, 9> kAttach = {"TL", "TC", "TR", "ML", "MC", "MR", "BL", "BC", "BR"};

bool aligned_or_fit(H h) { return h == H::Aligned || h == H::Fit; }

}  // namespace

std::optional<std::pair<doc::HAlign, doc::VAlign>> text_justification_from_name(std::string_view name) {
  const std::string up = doc::ascii_upper(name);
  for (const auto& j : kJust)
    if (j.name == up) return std::pair{j.h, j.v};
  return std::nullopt;
}

geom::Vec3 text_position_point(const doc::Text& t) {
  const bool insert_based = (t.halign == H::Left && t.valign == V::Baseline) || aligned_or_fit(t.halign);
  if (!insert_based && t.align_pt) return *t.align_pt;
  return t.insert;
}

namespace set {

namespace {

constexpr double kDegToRad = 0.017453292519943295;

std::string paragraphs(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += "\\P";
    else out.push_back(c);
  }
  return out;
}

void shift(doc::Text& t, geom::Vec2 d) {
  t.insert.x += d.x;
  t.insert.y += d.y;
  if (t.align_pt) {
    t.align_pt->x += d.x;
    t.align_pt->y += d.y;
  }
}

}  // namespace

void prepare_text_ends(Request& r, const doc::Drawing& d, const std::vector<doc::Handle>& kept) {
  const Json* j = r.member("justify");
  if (j == nullptr || !j->is_string()) return;
  const auto just = text_justification_from_name(j->get_ref<const std::string&>());
  if (!just || !aligned_or_fit(just->first)) return;
  for (const doc::Handle h : kept) {
    const doc::EntityPtr e = d.entity(h);
    const auto* t = e ? doc::kind_as<doc::Text>(*e) : nullptr;
    if (t == nullptr) continue;
    const Json* given = r.member("text");
    const std::string& value = given && given->is_string() ? given->get_ref<const std::string&>() : t->value;
    const double height = r.positive("height").value_or(t->height);
    const double wf = r.positive("widthFactor").value_or(t->width_factor);
    const double rot = r.finite("rotation") ? *r.finite("rotation") * kDegToRad : t->rotation;
    // Measured with the built-in stroke font, which every drawing can show.
    double w = fonts::stroke_font::text_width(value, height, wf);
    if (!std::isfinite(w) || !(w > 1e-9)) w = height > 1e-9 ? height : 1e-9;
    const geom::Vec3 p = text_position_point(*t);
    r.text_ends[h] = {p.x + std::cos(rot) * w, p.y + std::sin(rot) * w};
  }
}

void apply_text(doc::Text& t, doc::Handle h, const Request& r, AppliedKeys& applied) {
  if (const Json* v = r.member("text"); v && v->is_string()) {
    t.value = v->get<std::string>();
    applied.insert("text");
  }
  if (r.text_style) {
    t.style = *r.text_style;
    applied.insert("style");
  }
  if (auto v = r.positive("height")) {
    t.height = *v;
    applied.insert("height");
  }
  if (auto v = r.finite("rotation")) {
    const double now = *v * kDegToRad;
    if (aligned_or_fit(t.halign) && t.align_pt) {
      const double dist = std::hypot(t.align_pt->x - t.insert.x, t.align_pt->y - t.insert.y);
      t.align_pt->x = t.insert.x + std::cos(now) * dist;
      t.align_pt->y = t.insert.y + std::sin(now) * dist;
    }
    t.rotation = now;
    applied.insert("rotation");
  }
  if (auto v = r.positive("widthFactor")) {
    t.width_factor = *v;
    applied.insert("widthFactor");
  }
  if (auto v = r.finite("oblique"); v && std::fabs(*v) <= 85) {
    t.oblique = *v * kDegToRad;
    applied.insert("oblique");
  }
  if (const Json* j = r.member("justify"); j && j->is_string()) {
    if (const auto just = text_justification_from_name(j->get_ref<const std::string&>())) {
      const geom::Vec3 p = text_position_point(t);
      const double z = t.insert.z;
      const bool with_point = aligned_or_fit(t.halign) && t.align_pt.has_value();
      t.halign = just->first;
      if (aligned_or_fit(just->first)) {
        t.valign = V::Baseline;
        if (!with_point) {
          t.insert.x = p.x;
          t.insert.y = p.y;
          auto end = r.text_ends.find(h);
          const double len = std::max(t.height, 1e-9);
          const geom::Vec2 q = end != r.text_ends.end()
                                   ? end->second
                                   : geom::Vec2{p.x + std::cos(t.rotation) * len, p.y + std::sin(t.rotation) * len};
          t.align_pt = geom::Vec3{q.x, q.y, z};
        }
      } else {
        t.valign = just->second;
        t.insert.x = p.x;
        t.insert.y = p.y;
        if (just->first == H::Left && just->second == V::Baseline) t.align_pt.reset();
        else t.align_pt = geom::Vec3{p.x, p.y, z};
      }
      applied.insert("justify");
    }
  }
  // Position members, after the content members.
  if (const Json* v = r.member("position")) {
    if (auto p = ops::json_point(*v)) {
      shift(t, *p - text_position_point(t).xy());
      applied.insert("position");
    }
  }
  const auto px = r.finite("positionX"), py = r.finite("positionY");
  if (px || py) {
    const geom::Vec2 now = text_position_point(t).xy();
    shift(t, geom::Vec2{px.value_or(now.x), py.value_or(now.y)} - now);
    if (px) applied.insert("positionX");
    if (py) applied.insert("positionY");
  }
  if (auto z = r.finite("positionZ")) {
    t.insert.z = *z;
    if (t.align_pt) t.align_pt->z = *z;
    applied.insert("positionZ");
  }
  if (aligned_or_fit(t.halign) && t.align_pt) {
    if (auto x = r.finite("alignmentX")) {
      t.align_pt->x = *x;
      applied.insert("alignmentX");
    }
    if (auto y = r.finite("alignmentY")) {
      t.align_pt->y = *y;
      applied.insert("alignmentY");
    }
  }
}

void apply_mtext(doc::MText& t, const Request& r, AppliedKeys& applied) {
  if (const Json* v = r.member("text"); v && v->is_string()) {
    t.contents = paragraphs(v->get_ref<const std::string&>());
    applied.insert("text");
  }
  if (r.text_style) {
    t.style = *r.text_style;
    applied.insert("style");
  }
  if (auto v = r.positive("height")) {
    t.height = *v;
    applied.insert("height");
  }
  if (auto v = r.finite("width"); v && *v >= 0) {
    t.width = *v;
    applied.insert("width");
  }
  if (auto v = r.finite("rotation")) {
    t.rotation = *v * kDegToRad;
    applied.insert("rotation");
  }
  if (const Json* j = r.member("justify"); j && j->is_string()) {
    const std::string_view name = doc::trim(j->get_ref<const std::string&>());
    for (std::size_t i = 0; i < kAttach.size(); ++i)
      if (doc::iequals(name, kAttach[i])) {
        t.attach = static_cast<std::uint8_t>(i + 1);
        applied.insert("justify");
      }
  }
  auto spacing_ok = [](double f) { return std::isfinite(f) && f >= 0.249999999 && f <= 4.000000001; };
  if (auto v = r.finite("lineSpacing"); v && spacing_ok(*v)) {
    t.line_spacing = *v;
    applied.insert("lineSpacing");
  }
  if (auto v = r.finite("lineSpacingDistance")) {
    const double f = *v / (t.height * 1.6666666666666667);
    if (spacing_ok(f)) {
      t.line_spacing = f;
      applied.insert("lineSpacingDistance");
    }
  }
  if (const Json* v = r.member("lineSpacingStyle"); v && v->is_string()) {
    std::string letters;
    for (const char c : v->get_ref<const std::string&>())
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) letters.push_back(c);
    letters = doc::ascii_lower(letters);
    if (letters == "atleast" || letters == "exactly") {
      t.line_spacing_exact = letters == "exactly";
      applied.insert("lineSpacingStyle");
    }
  }
  if (const Json* v = r.member("position")) {
    if (auto p = ops::json_point(*v)) {
      t.insert.x = p->x;
      t.insert.y = p->y;
      applied.insert("position");
    }
  }
  const std::pair<const char*, double geom::Vec3::*> axes[] = {
      {"positionX", &geom::Vec3::x}, {"positionY", &geom::Vec3::y}, {"positionZ", &geom::Vec3::z}};
  for (const auto& [key, axis] : axes)
    if (auto v = r.finite(key)) {
      t.insert.*axis = *v;
      applied.insert(key);
    }
}

void apply_mleader(doc::MLeader& l, const Request& r, AppliedKeys& applied) {
  if (!l.text) return;
  if (const Json* v = r.member("text"); v && v->is_string()) {
    l.text->contents = paragraphs(v->get_ref<const std::string&>());
    applied.insert("text");
  }
  if (auto v = r.positive("height")) {
    l.text->height = *v;
    applied.insert("height");
  }
}

}  // namespace set
}  // namespace engine::props
