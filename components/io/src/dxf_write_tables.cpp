// The TABLES section: VPORT, LTYPE, LAYER, STYLE, VIEW, UCS, APPID, DIMSTYLE and BLOCK_RECORD.
#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "io/dimstyle_codes.hpp"
#include "io/dxf_write_doc.hpp"
#include "io/payload_array.hpp"

namespace io::dxf_write {

namespace {

std::string upper(std::string_view s) { return doc::ascii_upper(s); }

// (0 TABLE) with its name, handle and count; returns the table's handle.
std::string table_head(TagWriter& w, std::string_view name, std::size_t count, bool dimstyle = false) {
  std::string h = w.alloc_handle();
  w.push_text(0, "TABLE");
  w.push_text(2, name);
  w.push_text(5, h);
  w.push_text(330, "0");
  w.push_text(100, "AcDbSymbolTable");
  w.push_int(70, static_cast<std::int64_t>(count));
  if (dimstyle) w.push_text(100, "AcDbDimStyleTable");
  return h;
}

std::string record_head(TagWriter& w, std::string_view type, std::string_view owner, std::string_view subclass,
                        std::string_view name, std::int64_t flags, std::int32_t handle_code = 5) {
  std::string h = w.alloc_handle();
  w.push_text(0, type);
  w.push_text(handle_code, h);
  w.push_text(330, owner);
  w.push_text(100, "AcDbSymbolTableRecord");
  w.push_text(100, subclass);
  w.push_text(2, name);
  w.push_int(70, flags);
  return h;
}

// A DCS point of a view with its target at the origin: the world centre turned back by the twist.
geom::Vec2 dcs_centre(geom::Vec2 c, double twist) {
  double co = std::cos(twist), s = std::sin(twist);
  return {c.x * co - c.y * s, c.x * s + c.y * co};
}

void write_vports(TagWriter& w, const doc::Drawing& d) {
  std::size_t count = 0;
  bool has_active = false;
  for (const auto& c : d.viewport_configs) {
    count += c.tiles.size();
    has_active = has_active || doc::iequals(c.name, "*Active");
  }
  if (!has_active) ++count;
  std::string table = table_head(w, "VPORT", count);
  const doc::HeaderVars& hv = d.header;
  auto point_or = [&](std::string_view name, geom::Vec3 def) {
    const doc::HeaderValue* v = hv.get(name);
    const geom::Vec3* p = v ? v->if_point() : nullptr;
    return p ? *p : def;
  };
  auto tile = [&](std::string_view name, const doc::ViewportTile& t, bool active) {
    record_head(w, "VPORT", table, "AcDbViewportTableRecord", name, 0);
    w.push_point2(10, t.min.x, t.min.y);
    w.push_point2(11, t.max.x, t.max.y);
    geom::Vec2 c = dcs_centre(t.center, t.twist);
    w.push_point2(12, c.x, c.y);
    geom::Vec3 snap_base = point_or("SNAPBASE", {}), snap = point_or("SNAPUNIT", {0.5, 0.5, 0.0}),
               grid = point_or("GRIDUNIT", {0.5, 0.5, 0.0});
    w.push_point2(13, snap_base.x, snap_base.y);
    w.push_point2(14, snap.x, snap.y);
    w.push_point2(15, grid.x, grid.y);
    w.push_point3(16, active ? point_or("VIEWDIR", {0.0, 0.0, 1.0}) : geom::Vec3{0.0, 0.0, 1.0});
    w.push_point3(17, {});
    w.push_real(40, t.height);
    w.push_real(41, t.aspect > 0 ? t.aspect : 1.0);
    w.push_real(42, 50.0);
    w.push_real(43, 0.0);
    w.push_real(44, 0.0);
    w.push_real(50, active ? hv.real_or("SNAPANG", 0.0) : 0.0);
    w.push_real(51, degrees(t.twist));
    w.push_int(71, 0);
    w.push_int(72, 1000);
    w.push_int(73, 1);
    w.push_int(74, active ? hv.int_or("UCSICON", 3) : 3);
    w.push_int(75, 0);
    w.push_int(76, 0);
    w.push_int(77, 0);
    w.push_int(78, 0);
  };
  for (const auto& c : d.viewport_configs)
    for (const auto& t : c.tiles) tile(c.name, t, doc::iequals(c.name, "*Active"));
  if (!has_active) {
    doc::ViewportTile t;
    t.min = {0.0, 0.0};
    t.max = {1.0, 1.0};
    geom::Vec3 ctr = point_or("VIEWCTR", {});
    t.center = {ctr.x, ctr.y};
    t.height = hv.real_or("VIEWSIZE", 1.0);
    tile("*Active", t, true);
  }
  w.push_text(0, "ENDTAB");
}

void write_ltypes(TagWriter& w, const doc::Drawing& d, WriteContext& ctx) {
  std::vector<doc::Linetype> all;
  for (std::string_view name : {"ByBlock", "ByLayer", "Continuous"})
    if (!d.linetype(name)) all.push_back(doc::Linetype{std::string(name), name == "Continuous" ? "Solid line" : "", {}});
  for (const auto& lt : d.linetypes) all.push_back(lt);
  std::string table = table_head(w, "LTYPE", all.size());
  for (const auto& lt : all) {
    std::string h = record_head(w, "LTYPE", table, "AcDbLinetypeTableRecord", lt.name, 0);
    ctx.linetype_handles.emplace(upper(lt.name), h);
    w.push_text(3, lt.description);
    w.push_int(72, 65);
    w.push_int(73, static_cast<std::int64_t>(lt.elements.size()));
    w.push_real(40, lt.pattern_length());
    for (const auto& e : lt.elements) {
      w.push_real(49, e.length);
      std::int64_t flags = (e.absolute_rotation ? 1 : 0) | (e.text ? 2 : 0) | (e.shape ? 4 : 0);
      w.push_int(74, flags);
      if (!e.text && !e.shape) continue;
      w.push_int(75, e.shape ? static_cast<std::uint16_t>(*e.shape) : 0);
      auto st = e.text_style ? ctx.text_style_handles.find(upper(*e.text_style)) : ctx.text_style_handles.end();
      w.push_text(340, st != ctx.text_style_handles.end() ? std::string_view(st->second) : std::string_view("0"));
      w.push_real(46, e.scale);
      w.push_real(50, e.rotation);
      w.push_real(44, e.offset_x);
      w.push_real(45, e.offset_y);
      if (e.text) w.push_text(9, *e.text);
    }
  }
  w.push_text(0, "ENDTAB");
}

void write_layers(TagWriter& w, const doc::Drawing& d, WriteContext& ctx) {
  std::string table = table_head(w, "LAYER", d.layers.size());
  ctx.layer_table = table;
  for (const auto& l : d.layers) {
    std::int64_t flags = (l.frozen ? 1 : 0) | (l.vp_freeze_new ? 2 : 0) | (l.locked ? 4 : 0);
    std::string h = record_head(w, "LAYER", table, "AcDbLayerTableRecord", l.name, flags);
    ctx.layer_handles.emplace(upper(l.name), h);
    std::size_t at = w.tags.size();
    push_color(w, l.color, 62, 420);
    // An index colour of 0 or a by-layer/by-block colour has no meaning on a layer.
    std::int64_t index = w.tags[at].value.as_int();
    if (index <= 0 || index > 255) index = 7;
    w.tags[at].value = quill_dxf::DxfValue::integer(l.on ? index : -index);
    w.push_text(6, l.linetype);
    if (!l.plot) w.push_int(290, 0);
    w.push_int(370, lineweight_code(l.lineweight));
    if (auto it = ctx.plot_styles.find(upper(l.plot_style)); it != ctx.plot_styles.end()) w.push_text(390, it->second);
    if (l.transparency > 0) {
      w.push_text(1001, "AcCmTransparency");
      std::int64_t pct = std::min<std::int64_t>(l.transparency, 90);
      w.push_int(1071, 33554432 + (((100 - pct) * 1336965) >> 19));
    }
    if (!l.description.empty()) {
      w.push_text(1001, "AcAecLayerStandard");
      w.push_text(1000, "");
      w.push_text(1000, l.description);
    }
  }
  w.push_text(0, "ENDTAB");
}

void write_styles(TagWriter& w, const doc::Drawing& d, WriteContext& ctx) {
  std::vector<doc::TextStyle> all;
  if (!d.text_style("Standard")) all.push_back(doc::TextStyle::standard());
  for (const auto& s : d.text_styles) all.push_back(s);
  // Shape files that linetype elements draw from: unnamed STYLE records holding only the file.
  std::vector<std::string> shape_files;
  for (const auto& lt : d.linetypes)
    for (const auto& e : lt.elements) {
      if (!e.text_style || e.text_style->empty()) continue;
      bool named = false;
      for (const auto& s : all) named = named || doc::iequals(s.name, *e.text_style);
      for (const auto& f : shape_files) named = named || doc::iequals(f, *e.text_style);
      if (!named) shape_files.push_back(*e.text_style);
    }
  std::string table = table_head(w, "STYLE", all.size() + shape_files.size());
  for (const std::string& f : shape_files) {
    std::string h = record_head(w, "STYLE", table, "AcDbTextStyleTableRecord", "", 1);
    ctx.text_style_handles.emplace(upper(f), h);
    w.push_real(40, 0.0);
    w.push_real(41, 1.0);
    w.push_real(50, 0.0);
    w.push_int(71, 0);
    w.push_real(42, 1.0);
    w.push_text(3, f);
    w.push_text(4, "");
  }
  for (const auto& s : all) {
    std::string h = record_head(w, "STYLE", table, "AcDbTextStyleTableRecord", s.name, s.vertical ? 4 : 0);
    ctx.text_style_handles.emplace(upper(s.name), h);
    w.push_real(40, s.height);
    w.push_real(41, s.width_factor);
    w.push_real(50, degrees(s.oblique));
    w.push_int(71, (s.backwards ? 2 : 0) | (s.upside_down ? 4 : 0));
    w.push_real(42, s.height > 0 ? s.height : 2.5);
    w.push_text(3, s.font);
    w.push_text(4, s.big_font);
    if (s.annotative) annotative_xdata(w);
  }
  w.push_text(0, "ENDTAB");
}

void write_views(TagWriter& w, const doc::Drawing& d) {
  std::string table = table_head(w, "VIEW", d.named_views.size());
  for (const auto& v : d.named_views) {
    record_head(w, "VIEW", table, "AcDbViewTableRecord", v.name, v.layout ? 1 : 0);
    w.push_real(40, v.height);
    geom::Vec2 c = dcs_centre(v.center, v.twist);
    w.push_point2(10, c.x, c.y);
    w.push_real(41, v.width);
    w.push_point3(11, {0.0, 0.0, 1.0});
    w.push_point3(12, {});
    w.push_real(42, 50.0);
    w.push_real(43, 0.0);
    w.push_real(44, 0.0);
    w.push_real(50, degrees(v.twist));
    w.push_int(71, 0);
    if (v.layout || v.layer_state) {
      w.push_text(1001, "VELLMORE");
      if (v.layout) {
        w.push_text(1000, "LAYOUT");
        w.push_text(1000, *v.layout);
      }
      if (v.layer_state) {
        w.push_text(1000, "LAYERSTATE");
        w.push_text(1000, *v.layer_state);
      }
    }
  }
  w.push_text(0, "ENDTAB");
}

void write_ucs(TagWriter& w, const doc::Drawing& d) {
  std::string table = table_head(w, "UCS", d.named_ucs.size());
  for (const auto& u : d.named_ucs) {
    record_head(w, "UCS", table, "AcDbUCSTableRecord", u.name, 0);
    w.push_point3(10, u.origin);
    w.push_point3(11, u.x_axis);
    w.push_point3(12, u.y_axis);
    w.push_int(79, 0);
    w.push_real(146, 0.0);
  }
  w.push_text(0, "ENDTAB");
}

void write_appids(TagWriter& w, const std::set<std::string>& apps) {
  std::string table = table_head(w, "APPID", apps.size());
  for (const std::string& a : apps) record_head(w, "APPID", table, "AcDbRegAppTableRecord", a, 0);
  w.push_text(0, "ENDTAB");
}

void write_dimstyles(TagWriter& w, const doc::Drawing& d, WriteContext& ctx) {
  std::vector<doc::DimStyle> all;
  if (!d.dim_style("Standard")) all.push_back(doc::DimStyle::standard());
  for (const auto& s : d.dim_styles) all.push_back(s);
  std::string table = table_head(w, "DIMSTYLE", all.size(), true);
  for (const auto& s : all) {
    std::string h = record_head(w, "DIMSTYLE", table, "AcDbDimStyleTableRecord", s.name, 0, 105);
    ctx.dim_style_handles.emplace(upper(s.name), h);
    write_dimstyle_fields(w, s, ctx);
  }
  w.push_text(0, "ENDTAB");
}

}  // namespace

// The extended data that marks an annotative style.
void annotative_xdata(TagWriter& w) {
  w.push_text(1001, "AcadAnnotative");
  w.push_text(1000, "AnnotativeData");
  w.push_text(1002, "{");
  w.push_int(1070, 1);
  w.push_int(1070, 1);
  w.push_text(1002, "}");
}

void write_tables(TagWriter& w, const doc::Drawing& d, WriteContext& ctx, const BlockPlan& plan,
                  const std::set<std::string>& apps) {
  w.push_text(0, "SECTION");
  w.push_text(2, "TABLES");
  write_vports(w, d);
  // Text styles first in the handle maps: linetype elements name them. Their records still come in
  // the usual table order.
  {
    TagWriter probe;
    probe.next = w.next;
    WriteContext scratch = ctx;
    write_styles(probe, d, scratch);
    w.next = probe.next;
    ctx.text_style_handles = scratch.text_style_handles;
    write_ltypes(w, d, ctx);
    write_layers(w, d, ctx);
    w.tags.insert(w.tags.end(), std::make_move_iterator(probe.tags.begin()), std::make_move_iterator(probe.tags.end()));
  }
  write_views(w, d);
  write_ucs(w, d);
  write_appids(w, apps);
  write_dimstyles(w, d, ctx);
  std::string table = table_head(w, "BLOCK_RECORD", plan.blocks.size());
  for (const PlannedBlock& b : plan.blocks) {
    w.push_text(0, "BLOCK_RECORD");
    w.push_text(5, b.record);
    if (!b.sort_dictionary.empty()) w.push_brace_group("ACAD_XDICTIONARY", 360, {b.sort_dictionary});
    w.push_text(330, table);
    w.push_text(100, "AcDbSymbolTableRecord");
    w.push_text(100, "AcDbBlockTableRecord");
    w.push_text(2, b.name);
    w.push_text(340, b.layout.empty() ? std::string_view("0") : std::string_view(b.layout));
    w.push_int(70, b.block ? b.block->units : 0);
    w.push_int(280, b.block && !b.block->explodable ? 0 : 1);
    w.push_int(281, 0);
    if (b.block && b.block->array) {
      w.push_text(1001, "VELLMORE");
      for (DxfTag& t : payload::write_array_list(*b.block->array)) w.tags.push_back(std::move(t));
    }
  }
  w.push_text(0, "ENDTAB");
  w.push_text(0, "ENDSEC");
}

}  // namespace io::dxf_write
