#include <algorithm>

#include "io/dxf_read_entities.hpp"
#include "io/dxf_tags_read.hpp"

namespace io::dxf_read {

using quill_dxf::DxfTag;

namespace {

doc::Color color_from_index(std::int64_t v) {
  if (v < 0) return doc::Color::by_layer();
  auto low = static_cast<std::uint16_t>(v & 0xFFFF);
  if (low == 0) return doc::Color::by_block();
  if (low <= 255) return doc::Color::from_index(static_cast<std::uint8_t>(low));
  return doc::Color::by_layer();
}

doc::Lineweight lineweight_from(std::int64_t v) {
  if (v == -2) return doc::Lineweight::by_block();
  if (v == -3) return doc::Lineweight::default_();
  if (v >= 0 && v <= 211) return doc::Lineweight::hundredths(static_cast<std::uint16_t>(v));
  return doc::Lineweight::by_layer();
}

doc::Transparency transparency_from(std::int64_t v) {
  auto kind = (static_cast<std::uint64_t>(v) >> 24) & 0xFF;
  if (kind == 1) return doc::Transparency::by_block();
  if (kind != 2) return doc::Transparency::by_layer();
  std::int64_t alpha = v & 0xFF;
  std::int64_t pct = 100 - (alpha * 100 + 127) / 255;
  return doc::Transparency::from_percent(static_cast<std::uint8_t>(std::min<std::int64_t>(pct, 90)));
}

// The tags of the record's common part: up to the first subclass marker after AcDbEntity (when the
// record has one) and up to the first 101; tags inside 102 groups are left out by the caller.
std::size_t common_part_end(TagSpan tags) {
  bool has_entity_marker = false;
  bool in_group = false;
  for (const DxfTag& t : tags) {
    if (t.code == 102) {
      in_group = t.value.str().starts_with("{");
      continue;
    }
    if (!in_group && t.code == 100 && t.value.str() == "AcDbEntity") {
      has_entity_marker = true;
      break;
    }
  }
  in_group = false;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const DxfTag& t = tags[i];
    if (t.code == 101) return i;
    if (t.code == 102) {
      in_group = t.value.str().starts_with("{");
      continue;
    }
    if (has_entity_marker && !in_group && t.code == 100 && t.value.str() != "AcDbEntity") return i;
  }
  return tags.size();
}

}  // namespace

doc::Common read_entity_props(TagSpan tags) {
  doc::Common c;
  std::size_t end = common_part_end(tags);
  const DxfTag *layer = nullptr, *ltype = nullptr, *aci = nullptr, *rgb = nullptr, *lw = nullptr, *lts = nullptr,
               *vis = nullptr, *transp = nullptr;
  bool in_group = false;
  for (std::size_t i = 0; i < end; ++i) {
    const DxfTag& t = tags[i];
    if (t.code == 102) {
      in_group = t.value.str().starts_with("{");
      continue;
    }
    if (in_group) continue;
    auto take = [&t](const DxfTag*& slot) {
      if (!slot) slot = &t;
    };
    switch (t.code) {
      case 8: take(layer); break;
      case 6: take(ltype); break;
      case 62: take(aci); break;
      case 420: take(rgb); break;
      case 370: take(lw); break;
      case 48: take(lts); break;
      case 60: take(vis); break;
      case 440: take(transp); break;
      default: break;
    }
  }
  if (layer) c.layer = layer->value.to_text();
  if (ltype) c.linetype = ltype->value.to_text();
  if (rgb) {
    auto v = static_cast<std::uint64_t>(rgb->value.as_int());
    c.color = doc::Color::from_rgb({static_cast<std::uint8_t>((v >> 16) & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
                                    static_cast<std::uint8_t>(v & 0xFF)});
  } else if (aci) {
    c.color = color_from_index(aci->value.as_int());
  }
  if (lw) c.lineweight = lineweight_from(lw->value.as_int());
  if (lts) {
    double s = lts->value.as_f64();
    c.ltscale = s > 0.0 ? s : 1.0;
  }
  if (vis && vis->value.as_int() == 1) c.visible = false;
  if (transp) c.transparency = transparency_from(transp->value.as_int());
  // The thickness and the extrusion may stand anywhere in the record: their first tags in one pass.
  const DxfTag *th = nullptr, *ex[3] = {nullptr, nullptr, nullptr};
  for (const DxfTag& t : tags) {
    const DxfTag** slot = t.code == 39    ? &th
                          : t.code == 210 ? &ex[0]
                          : t.code == 220 ? &ex[1]
                          : t.code == 230 ? &ex[2]
                                          : nullptr;
    if (slot && !*slot) *slot = &t;
  }
  if (th) c.thickness = th->value.as_f64();
  if (ex[0]) c.extrusion.x = ex[0]->value.as_f64();
  if (ex[1]) c.extrusion.y = ex[1]->value.as_f64();
  if (ex[2]) c.extrusion.z = ex[2]->value.as_f64();
  return c;
}

}  // namespace io::dxf_read
