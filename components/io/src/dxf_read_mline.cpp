// MLINE records and MLINESTYLE objects.
#include "io/dxf_read_mline.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "doc/text_util.hpp"
#include "io/dxf_raw_drawing.hpp"
#include "io/dxf_tags_read.hpp"

namespace io::dxf_read {

using quill_dxf::DxfTag;
using quill_dxf::TagSpan;

namespace {

constexpr std::size_t kVertexLimit = 100'000;
constexpr std::size_t kElementLimit = 16;
constexpr std::size_t kParamLimit = 2002;
constexpr std::size_t kCutLimit = 1000;
constexpr std::size_t kStyleLimit = 10'000;

TagSpan after_marker(TagSpan tags, std::string_view marker, bool include) {
  for (std::size_t i = 0; i < tags.size(); ++i)
    if (tags[i].code == 100 && tags[i].value.is_text() && tags[i].value.str() == marker)
      return tags.subspan(include ? i : i + 1);
  return tags;
}

double real(const DxfTag& t) {
  double v = t.value.as_f64();
  return std::isfinite(v) ? v : 0.0;
}

struct WorkVertex {
  geom::Vec3 p, dir, miter;
  std::vector<std::vector<double>> elements;
};

geom::Vec2 unit(geom::Vec2 v) {
  double len = std::hypot(v.x, v.y);
  return len > 0 && std::isfinite(len) ? geom::Vec2{v.x / len, v.y / len} : geom::Vec2{};
}

std::vector<doc::MLineCut> vertex_cuts(const WorkVertex& v) {
  std::vector<doc::MLineCut> out;
  for (std::size_t j = 0; j < v.elements.size() && out.size() < kCutLimit; ++j) {
    const std::vector<double>& p = v.elements[j];
    if (p.size() < 2) continue;
    auto add = [&](double a, double b) {
      if (b > a && out.size() < kCutLimit) out.push_back({j, a, b});
    };
    const double p1 = p[1];
    if (p1 > 1e-12) add(0.0, p1);
    for (std::size_t k = 2; k < p.size(); k += 2) add(p[k] + p1, k + 1 < p.size() ? p[k + 1] + p1 : 1e12);
  }
  return out;
}

doc::Color style_color(std::int64_t n) {
  if (n < -32768 || n > 32767) n = 256;
  if (n == 0) return doc::Color::by_block();
  if (n >= 1 && n <= 255) return doc::Color::from_index(static_cast<std::uint8_t>(n));
  return doc::Color::by_layer();
}

using StyleIndex = std::unordered_map<std::string, doc::MLineStyle>;

bool has_mline(const doc::EntityStore& store) {
  return std::any_of(store.begin(), store.end(), [](const doc::EntityPtr& e) { return doc::kind_as<doc::MLine>(*e); });
}

bool refresh(doc::EntityStore& store, const StyleIndex& index) {
  std::vector<doc::EntityPtr> changed;
  for (const doc::EntityPtr& e : store) {
    const auto* ml = doc::kind_as<doc::MLine>(*e);
    if (!ml) continue;
    auto it = index.find(doc::ascii_upper(doc::trim(ml->def.name)));
    if (it == index.end() || it->second.elements.size() != ml->def.elements.size() || it->second == ml->def) continue;
    doc::Entity copy = *e;
    std::get<doc::MLine>(copy.kind).def = it->second;
    changed.push_back(doc::make_entity(std::move(copy)));
  }
  for (doc::EntityPtr& e : changed) store.replace(std::move(e));
  return !changed.empty();
}

}  // namespace

doc::MLine convert_mline(TagSpan tags) {
  TagSpan t = after_marker(tags, "AcDbMline", true);
  doc::MLine m;
  std::string style;
  std::optional<double> scale;
  std::vector<WorkVertex> vs;
  bool open = false;
  for (const DxfTag& tag : t) {
    if (tag.code == 11 && vs.size() >= kVertexLimit) break;
    WorkVertex* last = vs.empty() ? nullptr : &vs.back();
    switch (tag.code) {
      case 2: style = tag.value.to_text(); break;
      case 11:
        vs.push_back({{real(tag), 0, 0}, {}, {}, {}});
        open = false;
        break;
      case 21: if (last) last->p.y = real(tag); break;
      case 31: if (last) last->p.z = real(tag); break;
      case 12: if (last) last->dir.x = real(tag); break;
      case 22: if (last) last->dir.y = real(tag); break;
      case 32: if (last) last->dir.z = real(tag); break;
      case 13: if (last) last->miter.x = real(tag); break;
      case 23: if (last) last->miter.y = real(tag); break;
      case 33: if (last) last->miter.z = real(tag); break;
      case 40: scale = real(tag); break;
      case 70: {
        std::int64_t j = tag.value.as_int();
        m.justification = j == 1 ? doc::MLineJustification::Zero
                          : j == 2 ? doc::MLineJustification::Bottom : doc::MLineJustification::Top;
        break;
      }
      case 71: {
        std::int64_t f = tag.value.as_int();
        m.closed = f & 2;
        m.no_start_caps = f & 4;
        m.no_end_caps = f & 8;
        break;
      }
      case 74:
        open = last && last->elements.size() < kElementLimit;
        if (open) last->elements.emplace_back();
        break;
      case 41:
        if (open && last->elements.back().size() < kParamLimit) last->elements.back().push_back(real(tag));
        break;
      default: break;
    }
  }
  m.scale = scale.value_or(1.0);
  const double s = std::fabs(m.scale) <= 1e-12 ? 1.0 : m.scale;
  geom::Vec2 d{1.0, 0.0};
  geom::Vec2 mi;
  if (!vs.empty()) {
    d = unit({vs[0].dir.x, vs[0].dir.y});
    if (d.x == 0.0 && d.y == 0.0)
      d = vs.size() > 1 ? unit({vs[1].p.x - vs[0].p.x, vs[1].p.y - vs[0].p.y}) : geom::Vec2{1.0, 0.0};
    if (d.x == 0.0 && d.y == 0.0) d = {1.0, 0.0};
    mi = unit({vs[0].miter.x, vs[0].miter.y});
  }
  if (mi.x == 0.0 && mi.y == 0.0) mi = {-d.y, d.x};
  doc::MLineStyle def = doc::MLineStyle::standard();
  def.elements.clear();
  std::size_t count = vs.empty() ? 1 : std::max<std::size_t>(1, std::min(vs[0].elements.size(), kElementLimit));
  for (std::size_t i = 0; i < count; ++i) {
    double p = !vs.empty() && i < vs[0].elements.size() && !vs[0].elements[i].empty() ? vs[0].elements[i][0] : 0.0;
    double off = p * (mi.y * d.x - mi.x * d.y) / s;
    def.elements.push_back({std::isfinite(off) ? off : 0.0, doc::Color::by_layer(), "ByLayer"});
  }
  def.name = doc::trim(style).empty() ? "STANDARD" : style;
  m.style = def.name;
  m.def = std::move(def);
  m.vertices.reserve(vs.size());
  for (const WorkVertex& v : vs) m.vertices.push_back({v.p, vertex_cuts(v)});
  return m;
}

std::optional<doc::MLineStyle> read_mline_style(std::string_view type, TagSpan tags) {
  if (type != "MLINESTYLE") return std::nullopt;
  TagSpan t = after_marker(tags, "AcDbMlineStyle", false);
  doc::MLineStyle s = doc::MLineStyle::standard();
  s.elements.clear();
  doc::Color pending_fill = doc::Color::by_layer();
  std::int64_t flags = 0;
  for (const DxfTag& tag : t) {
    switch (tag.code) {
      case 2: s.name = tag.value.to_text(); break;
      case 3: s.description = tag.value.to_text(); break;
      case 49:
        if (s.elements.size() < kElementLimit) s.elements.push_back({real(tag), doc::Color::by_layer(), "ByLayer"});
        break;
      case 62:
        if (s.elements.empty()) pending_fill = style_color(tag.value.as_int());
        else s.elements.back().color = style_color(tag.value.as_int());
        break;
      case 6:
        if (!s.elements.empty()) s.elements.back().linetype = tag.value.to_text();
        break;
      case 51: s.start_caps.angle = real(tag) * 0.017453292519943295; break;
      case 52: s.end_caps.angle = real(tag) * 0.017453292519943295; break;
      case 70: flags = tag.value.as_int(); break;
      default: break;
    }
  }
  if (doc::trim(s.name).empty()) return std::nullopt;
  for (doc::MLineElement& e : s.elements) {
    if (e.linetype.empty() || (e.linetype.size() == 7 && doc::iequals(e.linetype, "BYLAYER"))) e.linetype = "ByLayer";
    else if (e.linetype.size() == 7 && doc::iequals(e.linetype, "BYBLOCK")) e.linetype = "ByBlock";
  }
  if (flags & 1) s.fill = pending_fill;
  s.joints = flags & 2;
  s.start_caps.line = flags & 16;
  s.start_caps.inner_arcs = flags & 32;
  s.start_caps.outer_arc = flags & 64;
  s.end_caps.line = flags & 256;
  s.end_caps.inner_arcs = flags & 512;
  s.end_caps.outer_arc = flags & 1024;
  return s.normalized();
}

void read_mline_styles(const std::vector<quill_dxf::DxfSection>& sections, doc::Drawing& d) {
  std::size_t read = 0;
  for (const quill_dxf::DxfSection& section : sections) {
    if (section.name != "OBJECTS") continue;
    for (const quill_dxf::DxfRecord& r : quill_dxf::records(section.tags)) {
      if (r.kind != "MLINESTYLE" || read >= kStyleLimit) continue;
      auto style = read_mline_style(r.kind, r.tags);
      if (!style) continue;
      ++read;
      auto same = std::find_if(d.mline_styles.begin(), d.mline_styles.end(),
                               [&](const doc::MLineStyle& s) { return doc::iequals(s.name, style->name); });
      if (same != d.mline_styles.end()) *same = std::move(*style);
      else d.mline_styles.push_back(std::move(*style));
    }
  }
  StyleIndex index;
  for (const doc::MLineStyle& s : d.mline_styles) index[doc::ascii_upper(doc::trim(s.name))] = s;
  refresh(d.model, index);
  for (doc::PaperLayout& l : d.layouts) refresh(l.entities, index);
  for (auto& [name, block] : d.blocks) {
    if (!block || !has_mline(block->entities)) continue;
    auto copy = std::make_shared<doc::Block>(*block);
    if (refresh(copy->entities, index)) block = std::move(copy);
  }
}

}  // namespace io::dxf_read
