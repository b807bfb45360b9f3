// The entity record conversion: dispatch on the record's type name; records the model does not
// interpret are kept as `unknown` entities with all their tags.
#include <cmath>
#include <numbers>

#include "doc/text_util.hpp"
#include "fonts/mtext.hpp"
#include "dxf_read_arms.hpp"
#include "io/dxf_carets.hpp"
#include "io/dxf_read_dimension.hpp"
#include "io/dxf_read_entities.hpp"
#include "io/dxf_read_image.hpp"
#include "io/dxf_read_mleader.hpp"
#include "io/dxf_read_mline.hpp"
#include "io/dxf_read_table.hpp"
#include "io/dxf_read_ocs.hpp"
#include "io/dxf_read_viewport.hpp"
#include "io/dxf_tags_read.hpp"

namespace io::dxf_read {

using quill_dxf::DxfTag;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

bool is_up(geom::Vec3 n) {
  return std::fabs(n.x) < 1e-12 && std::fabs(n.y) < 1e-12 && std::fabs(n.z - 1.0) < 1e-12;
}

doc::HAlign halign_of(std::int64_t v) {
  switch (v) {
    case 1: return doc::HAlign::Center;
    case 2: return doc::HAlign::Right;
    case 3: return doc::HAlign::Aligned;
    case 4: return doc::HAlign::Middle;
    case 5: return doc::HAlign::Fit;
    default: return doc::HAlign::Left;
  }
}

doc::VAlign valign_of(std::int64_t v) {
  switch (v) {
    case 1: return doc::VAlign::Bottom;
    case 2: return doc::VAlign::Middle;
    case 3: return doc::VAlign::Top;
    default: return doc::VAlign::Baseline;
  }
}

// The tags after the first code-101 tag (an embedded object), or none.
std::optional<TagSpan> embedded_object(TagSpan tags) {
  for (std::size_t i = 0; i < tags.size(); ++i)
    if (tags[i].code == 101) return tags.subspan(i + 1);
  return std::nullopt;
}

// The tags before the first code-101 tag.
TagSpan before_embedded(TagSpan tags) {
  for (std::size_t i = 0; i < tags.size(); ++i)
    if (tags[i].code == 101) return tags.subspan(0, i);
  return tags;
}

}  // namespace

std::vector<doc::RawTag> raw_tags(TagSpan tags) {
  std::vector<doc::RawTag> out;
  out.reserve(tags.size());
  for (const DxfTag& t : tags) out.push_back({t.code, t.value.to_text()});
  return out;
}

bool is_paper_view(TagSpan tags) {
  TagSpan app = xdata::app_group(tags, "VELLMORE");
  const DxfTag* first = first_tag(app, 1000);
  return first && doc::iequals(doc::trim(first->value.str()), "paperview");
}

doc::Text convert_text(TagSpan tags) {
  doc::Text t;
  geom::Vec3 n{tag_f64_or(tags, 210, 0.0), tag_f64_or(tags, 220, 0.0), tag_f64_or(tags, 230, 1.0)};
  t.insert = tag_point(tags, 10);
  if (first_tag(tags, 11)) t.align_pt = tag_point(tags, 11);
  t.height = tag_f64_or(tags, 40, 0.2);
  t.value = decode_carets(tag_text(tags, 1).value_or(""), false);
  t.rotation = tag_f64_or(tags, 50, 0.0) * kDeg;
  t.width_factor = tag_f64_or(tags, 41, 1.0);
  t.oblique = tag_f64_or(tags, 51, 0.0) * kDeg;
  t.style = tag_text(tags, 7).value_or("Standard");
  t.halign = halign_of(tag_int(tags, 72).value_or(0));
  // TEXT keeps its vertical alignment in 73; attributes keep it in 74 (their 73 is a field length).
  t.valign = valign_of(tag_int(tags, 74).value_or(tag_int(tags, 73).value_or(0)));
  if (!is_up(n)) {
    // The insertion and alignment points and the baseline direction are in the object coordinate system.
    geom::ocs::Matrix4 m = geom::ocs::matrix(n);
    t.insert = ocs::point_to_wcs(m, t.insert);
    if (t.align_pt) t.align_pt = ocs::point_to_wcs(m, *t.align_pt);
    t.rotation = ocs::angle_to_wcs(m, t.rotation);
  }
  return t;
}

doc::MText convert_mtext(TagSpan tags, const doc::Common& props) {
  doc::MText m;
  for (const DxfTag& t : tags)
    if (t.code == 3) m.contents += t.value.to_text();
  m.contents += tag_text(tags, 1).value_or("");
  m.insert = tag_point(tags, 10);
  m.height = tag_f64_or(tags, 40, 0.0);
  m.width = tag_f64_or(tags, 41, 0.0);
  if (first_tag(tags, 11)) {
    geom::Vec3 d = tag_point(tags, 11);
    double a = std::atan2(d.y, d.x);
    m.rotation = std::isfinite(a) ? norm_angle(a) : 0.0;
  } else {
    m.rotation = tag_f64_or(tags, 50, 0.0) * kDeg;
  }
  // A downward extrusion mirrors the direction of the text in the drawing plane.
  if (props.extrusion.z < 0) m.rotation = norm_angle(std::numbers::pi - m.rotation);
  std::int64_t attach = tag_int(tags, 71).value_or(1);
  m.attach = static_cast<std::uint8_t>(attach >= 1 && attach <= 9 ? attach : 1);
  m.style = tag_text(tags, 7).value_or("Standard");
  m.line_spacing = tag_f64_or(tags, 44, 1.0);
  m.line_spacing_exact = tag_int(tags, 73).value_or(1) == 2;
  return m;
}

doc::AttribModes read_attrib_modes(TagSpan tags) {
  doc::AttribModes modes;
  std::int64_t flags = tag_int(tags, 70).value_or(0);
  modes.verify = flags & 4;
  modes.preset = flags & 8;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code != 100) continue;
    std::string_view marker = tags[i].value.str();
    if (marker != "AcDbAttribute" && marker != "AcDbAttributeDefinition") continue;
    std::size_t j = i + 1;
    while (j < tags.size() && tags[j].code != 2) ++j;
    for (++j; j < tags.size(); ++j)
      if (tags[j].code == 280 && tags[j].value.as_int() != 0) modes.lock_position = true;
    break;
  }
  return modes;
}

doc::AttribProps read_attrib_props(TagSpan tags, std::string_view insert_layer) {
  doc::AttribProps p;
  doc::Common c = read_entity_props(tags);
  if (auto layer = tag_text(tags, 8); layer && !layer->empty() && !doc::iequals(*layer, insert_layer)) p.layer = layer;
  if (first_tag(tags, 62) || first_tag(tags, 420)) p.color = c.color;
  if (auto lt = tag_text(tags, 6); lt && !lt->empty()) p.linetype = lt;
  if (first_tag(tags, 370)) p.lineweight = c.lineweight;
  return p;
}

doc::Attrib convert_attdef(TagSpan tags, const doc::Common& props) {
  doc::Attrib a;
  TagSpan own = before_embedded(tags);
  a.text = convert_text(own);
  a.tag = tag_text(own, 2).value_or("");
  a.prompt = decode_carets(tag_text(own, 3).value_or(""), false);
  std::int64_t flags = tag_int(own, 70).value_or(0);
  a.invisible = flags & 1;
  a.constant = flags & 2;
  a.modes = read_attrib_modes(own);
  // A 101 marker with nothing after it holds no multiline text.
  if (auto emb = embedded_object(tags); emb && !emb->empty()) {
    doc::MultilineAttrib ml;
    ml.mtext = convert_mtext(*emb, props);
    ml.read_as = fonts::mtext::plain_text(ml.mtext.contents);
    a.multiline = std::move(ml);
  }
  return a;
}

std::optional<ConvertedEntity> convert_entity(std::string_view type, TagSpan tags, std::uint64_t& cell_budget,
                                              DxfReadState& state) {
  if (type == "VIEWPORT" && is_paper_view(tags)) return std::nullopt;
  ConvertedEntity e{read_entity_props(tags), doc::Unknown{}};
  const doc::Common& p = e.props;
  if (type == "LINE") e.kind = convert_line(tags);
  else if (type == "POINT") e.kind = convert_point(tags);
  else if (type == "CIRCLE") e.kind = convert_circle(tags, p);
  else if (type == "ARC") e.kind = convert_arc(tags, p);
  else if (type == "ELLIPSE") e.kind = convert_ellipse(tags, p);
  else if (type == "RAY") e.kind = convert_ray(tags, false);
  else if (type == "XLINE") e.kind = convert_ray(tags, true);
  else if (type == "SOLID") e.kind = convert_solid(tags, p, false);
  else if (type == "TRACE") e.kind = convert_solid(tags, p, true);
  else if (type == "3DFACE") e.kind = convert_3dface(tags);
  else if (type == "LWPOLYLINE") {
    RegionMark mark = region_mark(tags);
    if (mark == RegionMark::Part) return std::nullopt;
    doc::LwPolyline pl = convert_lwpolyline(tags, e.props);
    if (mark == RegionMark::Region) {
      // The section reader fills in the loops kept as part polylines.
      e.kind = convert_region(tags, pl);
    } else {
      e.kind = std::move(pl);
    }
  }
  else if (type == "TEXT") e.kind = convert_text(tags);
  else if (type == "MTEXT") e.kind = convert_mtext(tags, p);
  else if (type == "ATTDEF") e.kind = convert_attdef(tags, p);
  else if (type == "INSERT") e.kind = convert_insert(tags, p);
  else if (type == "LEADER") e.kind = convert_leader(tags);
  else if (type == "TOLERANCE") e.kind = convert_tolerance(tags);
  else if (type == "WIPEOUT") e.kind = convert_wipeout(tags);
  else if (type == "SPLINE" && spline_is_planar(tags)) e.kind = convert_spline(tags);
  else if (type == "HELIX") e.kind = convert_helix(tags);
  else if (type == "IMAGE") e.kind = convert_image(tags);
  else if (type == "MLINE") e.kind = convert_mline(tags);
  else if (type == "VIEWPORT") e.kind = convert_viewport(tags, state);
  else if (type == "ACAD_TABLE") {
    auto h = tag_text(tags, 5);
    e.kind = convert_table(tags, doc::Handle::parse_hex(h.value_or("")).value_or(doc::Handle(0)), cell_budget, state);
  }
  else if (type == "MULTILEADER" || type == "MLEADER") {
    auto h = tag_text(tags, 5);
    e.kind = convert_mleader(tags, doc::Handle::parse_hex(h.value_or("")).value_or(doc::Handle(0)), state);
  }
  else if (type == "DIMENSION") {
    doc::Dimension d = convert_dimension(tags, p);
    finish_dimension(tags, d, state);
    e.kind = std::move(d);
  }
  else if (type == "HATCH") {
    // A boundary cut short keeps the record as it was read.
    if (auto h = convert_hatch(tags, state.hatch_points_left, state.coarse_hatches)) {
      hatch_to_world(*h, e.props);
      e.kind = std::move(*h);
    } else {
      e.kind = doc::Unknown{std::string(type), raw_tags(tags)};
    }
  }
  else e.kind = doc::Unknown{std::string(type), raw_tags(tags)};
  return e;
}

}  // namespace io::dxf_read
