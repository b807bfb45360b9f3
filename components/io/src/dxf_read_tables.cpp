#include "io/dxf_read_tables.hpp"

#include <cmath>
#include <map>
#include <numbers>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "fonts/substitute.hpp"
#include "io/dimstyle_codes.hpp"
#include "io/dxf_read_vport.hpp"
#include "io/payload_array.hpp"
#include "io/xdata.hpp"

namespace io::dxf_read {

namespace {

using quill_dxf::DxfRecord;

constexpr std::size_t kTableLimit = 1'000'000;
constexpr double kDegToRad = std::numbers::pi / 180.0;

// Lookups by name that grow as records are added.
struct Lookups {
  std::unordered_map<std::string, std::size_t> layers;       // lower-cased name -> position
  std::unordered_set<std::string> linetypes;                 // lower-cased names
  std::unordered_map<std::string, std::size_t> text_styles;  // lower-cased name -> position
};

void first_pass(const std::vector<DxfRecord>& records, ReaderContext& ctx) {
  for (const auto& rec : records) {
    auto handle = text_of(rec.tags, 5);
    auto name = text_of(rec.tags, 2);
    if (!handle || !name) continue;
    std::string key = doc::ascii_upper(*handle);
    if (rec.kind == "UCS") {
      ctx.ucs_names[key] = *name;
    } else if (rec.kind == "STYLE") {
      ctx.text_style_names[key] = *name;
    } else if (rec.kind == "LTYPE") {
      ctx.linetype_names[key] = *name;
    } else if (rec.kind == "LAYER") {
      ctx.layer_names[key] = *name;
    } else if (rec.kind == "BLOCK_RECORD") {
      std::string block = doc::ascii_upper(*name);
      BlockSettings settings;
      std::int64_t units = int_of(rec.tags, 70).value_or(0);
      settings.units = (units >= 0 && units <= 255) ? static_cast<std::uint8_t>(units) : 0;
      auto explode = int_of(rec.tags, 280);
      settings.explodable = !explode || *explode != 0;
      ctx.block_settings[block] = settings;
      if (auto params = payload::read_array_list(rec.tags)) ctx.block_arrays[block] = std::move(*params);
      else if (payload::has_array_list(rec.tags)) ctx.refused_arrays.push_back(*name);
      ctx.block_record_names[key] = *name;
    }
  }
}

void read_ucs(doc::Drawing& d, Tags rec) {
  std::string name = text_or_empty(rec, 2);
  if (name.empty() || d.named_ucs.size() >= kTableLimit) return;
  doc::NamedUcs ucs{name, point_at(rec, 10), point_at(rec, 11), point_at(rec, 12)};
  for (auto& u : d.named_ucs) {
    if (doc::iequals(u.name, name)) {
      u = std::move(ucs);
      return;
    }
  }
  d.named_ucs.push_back(std::move(ucs));
}

// The text after the first code-1000 string equal to the marker, when a code-1000 tag follows it.
std::optional<std::string> marked_string(Tags group, std::string_view marker, bool skip_unpaired) {
  for (std::size_t i = 0; i < group.size(); ++i) {
    if (group[i].code != 1000 || group[i].value.to_text() != marker) continue;
    if (i + 1 < group.size() && group[i + 1].code == 1000) return group[i + 1].value.to_text();
    if (!skip_unpaired) return std::nullopt;
  }
  return std::nullopt;
}

void read_view(doc::Drawing& d, Tags rec) {
  std::string name = text_or_empty(rec, 2);
  double height = real_of(rec, 40), width = real_of(rec, 41);
  if (!(width > 0) || !(height > 0) || name.empty() || d.named_views.size() >= kTableLimit) return;
  double twist = has_code(rec, 50) ? normalize_angle(real_of(rec, 50) * kDegToRad) : 0.0;
  geom::Vec2 centre = dcs_point_to_wcs(rec, 10, 12, twist);
  if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) return;
  Tags group = xdata::app_group(rec, "VELLMORE");
  doc::NamedView view;
  view.name = name;
  view.center = centre;
  view.height = height;
  view.width = width;
  view.twist = twist;
  auto flags = int_of(rec, 70);
  if (flags && (*flags & 1)) view.layout = marked_string(group, "LAYOUT", true).value_or(std::string{});
  view.layer_state = marked_string(group, "LAYERSTATE", false);
  for (auto& v : d.named_views) {
    if (doc::iequals(v.name, name)) {
      v = std::move(view);
      return;
    }
  }
  d.named_views.push_back(std::move(view));
}

void read_ltype(doc::Drawing& d, Tags rec, Lookups& lk, const std::unordered_map<std::string, std::string>& style_refs) {
  auto name = text_of(rec, 2);
  if (!name || name->empty()) return;
  std::string lower = doc::ascii_lower(*name);
  if (lk.linetypes.contains(lower) || d.linetypes.size() >= kTableLimit) return;
  lk.linetypes.insert(lower);
  std::vector<doc::LinetypeElement> elements;
  // What an element is: a plain dash, a text element or a shape element.
  enum class Kind { Dash, Text, Shape };
  std::vector<Kind> kinds;
  for (const auto& t : rec) {
    if (t.code > 999) break;
    if (t.code == 49) {
      doc::LinetypeElement e;
      e.length = value_real(t.value);
      elements.push_back(std::move(e));
      kinds.push_back(Kind::Dash);
      continue;
    }
    if (elements.empty()) continue;
    auto& e = elements.back();
    Kind& kind = kinds.back();
    bool decorated = kind != Kind::Dash;
    switch (t.code) {
      case 74: {
        std::int64_t f = t.value.as_int();
        e.absolute_rotation = (f & 1) != 0;
        if (f & 2) {
          kind = Kind::Text;
          e.text = std::string{};
        } else if (f & 4) {
          kind = Kind::Shape;
          e.shape = 0;
        }
        break;
      }
      case 75:
        if (kind == Kind::Shape) {
          std::int64_t n = t.value.as_int();
          e.shape = static_cast<std::int16_t>((n >= 0 && n < 65536) ? static_cast<std::uint16_t>(n) : 0);
        }
        break;
      case 9:
        if (kind == Kind::Text) e.text = t.value.to_text();
        break;
      case 44:
      case 45:
      case 46:
      case 50: {
        if (!decorated) break;
        double v = t.value.as_f64();
        if (!std::isfinite(v)) break;
        if (t.code == 44) e.offset_x = v;
        if (t.code == 45) e.offset_y = v;
        if (t.code == 46) e.scale = v;
        if (t.code == 50) e.rotation = v;
        break;
      }
      case 340: {
        if (!decorated) break;
        auto it = style_refs.find(doc::ascii_upper(t.value.to_text()));
        if (it != style_refs.end() && !it->second.empty()) {
          e.text_style = it->second;
        } else {
          e.text_style.reset();
        }
        break;
      }
      default:
        break;
    }
  }
  doc::Linetype lt;
  lt.name = *name;
  lt.description = text_or_empty(rec, 3);
  lt.elements = std::move(elements);
  d.linetypes.push_back(std::move(lt));
}

doc::Lineweight lineweight_of(Tags rec) {
  auto v = int_of(rec, 370);
  if (!v) return doc::Lineweight::default_();
  auto w = static_cast<std::int16_t>(static_cast<std::uint16_t>(*v & 0xFFFF));
  if (w == -3) return doc::Lineweight::default_();
  if (w == -2) return doc::Lineweight::by_block();
  if (w >= 0 && w <= 211) return doc::Lineweight::hundredths(static_cast<std::uint16_t>(w));
  return doc::Lineweight::by_layer();
}

void read_layer(doc::Drawing& d, Tags rec, const ReaderContext& ctx, Lookups& lk) {
  std::string name = text_or_empty(rec, 2);
  if (name.empty() || d.layers.size() >= kTableLimit) return;
  std::int64_t colour = int_of(rec, 62).value_or(7);
  std::int64_t flags = int_of(rec, 70).value_or(0);
  doc::Layer layer = doc::Layer::default_();
  layer.name = name;
  std::int64_t idx = colour == 0 ? 1 : std::min<std::int64_t>(colour < 0 ? -colour : colour, 255);
  layer.color = doc::Color::from_index(static_cast<std::uint8_t>(idx));
  layer.on = colour >= 0;
  layer.frozen = (flags & 1) != 0;
  layer.vp_freeze_new = (flags & 2) != 0;
  layer.locked = (flags & 4) != 0;
  layer.linetype = text_of(rec, 6).value_or("Continuous");
  layer.lineweight = lineweight_of(rec);
  auto plot = int_of(rec, 290);
  layer.plot = !plot || *plot != 0;
  if (auto tc = int_of(rec, 420)) {
    std::int64_t v = *tc;
    layer.color = doc::Color::from_rgb(doc::Rgb{static_cast<std::uint8_t>((v >> 16) & 255),
                                                static_cast<std::uint8_t>((v >> 8) & 255),
                                                static_cast<std::uint8_t>(v & 255)});
  }
  if (auto ps = text_of(rec, 390)) {
    auto it = ctx.plot_style_names.find(doc::ascii_upper(*ps));
    if (it != ctx.plot_style_names.end()) layer.plot_style = it->second;
  }
  Tags transparency = xdata::app_group(rec, "AcCmTransparency");
  if (const DxfTag* t = first_tag(transparency, 1071)) {
    auto v = static_cast<std::uint64_t>(t->value.as_int());
    if ((v & 0xFF000000u) == 0x02000000u) {
      std::uint64_t alpha = v & 255;
      std::uint64_t opacity = (alpha * 100 + 127) / 255;
      layer.transparency = static_cast<std::uint8_t>(std::min<std::uint64_t>(100 - opacity, 90));
    }
  }
  Tags standard = xdata::app_group(rec, "AcAecLayerStandard");
  bool first_seen = false;
  for (const auto& t : standard) {
    if (t.code != 1000) continue;
    if (first_seen) {
      layer.description = t.value.to_text();
      break;
    }
    first_seen = true;
  }
  std::string lower = doc::ascii_lower(name);
  if (auto it = lk.layers.find(lower); it != lk.layers.end()) {
    d.layers[it->second] = std::move(layer);
  } else {
    lk.layers[lower] = d.layers.size();
    d.layers.push_back(std::move(layer));
  }
}

std::string base_name(std::string_view path) {
  std::size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string style_font(Tags rec, const std::string& font_file) {
  if (font_file.empty()) {
    if (const DxfTag* t = first_tag(xdata::app_group(rec, "ACAD"), 1000)) {
      std::string family = t->value.to_text();
      if (!family.empty()) return family;
    }
  }
  std::optional<std::string> stored = marked_string(xdata::app_group(rec, "VELLMORE"), "FONT", true);
  std::string lower = doc::ascii_lower(font_file);
  if (!stored) return font_file;
  if (!stored->empty()) {
    if (lower == "txt.shx" || lower == "txt") return *stored;
    auto sub = fonts::substitute_file(*stored);
    if (sub && base_name(lower) == *sub) return *stored;
  }
  return font_file;
}

void read_style(doc::Drawing& d, Tags rec, Lookups& lk) {
  std::string name = text_or_empty(rec, 2);
  if (name.empty() || d.text_styles.size() >= kTableLimit) return;
  doc::TextStyle style;
  style.name = name;
  style.font = style_font(rec, text_or_empty(rec, 3));
  style.big_font = text_or_empty(rec, 4);
  style.height = real_of(rec, 40);
  style.width_factor = has_code(rec, 41) ? real_of(rec, 41) : 1.0;
  style.oblique = real_of(rec, 50) * kDegToRad;
  std::int64_t gen = int_of(rec, 71).value_or(0);
  style.backwards = (gen & 2) != 0;
  style.upside_down = (gen & 4) != 0;
  style.vertical = (int_of(rec, 70).value_or(0) & 4) != 0;
  style.annotative = annotative_flag(rec);
  std::string lower = doc::ascii_lower(name);
  if (auto it = lk.text_styles.find(lower); it != lk.text_styles.end()) {
    d.text_styles[it->second] = std::move(style);
  } else {
    lk.text_styles[lower] = d.text_styles.size();
    d.text_styles.push_back(std::move(style));
  }
}

void read_dimstyle(doc::Drawing& d, Tags rec, const ReaderContext& ctx) {
  std::string name = text_or_empty(rec, 2);
  if (name.empty() || d.dim_styles.size() >= kTableLimit) return;
  std::map<std::string, nlohmann::json> fields;
  bool flags_seen = false;
  for (const auto& t : rec) {
    if (t.code > 999) break;
    if (t.code == 70 && !flags_seen) {
      flags_seen = true;
      continue;
    }
    auto field = dimstyle::code_field(t.code);
    if (!field) continue;
    auto value =
        dimstyle::value_from_tag(field->kind, t, ctx.text_style_names, ctx.block_record_names, ctx.linetype_names);
    if (value) fields[field->key] = std::move(*value);
  }
  Tags dimvars = xdata::named_list(xdata::app_group(rec, "VELLMORE"), "DIMVARS");
  for (auto& [k, v] :
       dimstyle::read_dimvars_list(dimvars, ctx.text_style_names, ctx.block_record_names, ctx.linetype_names)) {
    fields[k] = std::move(v);
  }
  doc::DimStyle style = doc::DimStyle::standard();
  style.name = name;
  style.annotative = annotative_flag(rec);
  nlohmann::json patch = nlohmann::json::object();
  for (auto& [k, v] : fields) patch[k] = std::move(v);
  style.apply_json(patch);
  for (auto& s : d.dim_styles) {
    if (doc::iequals(s.name, name)) {
      s = std::move(style);
      return;
    }
  }
  d.dim_styles.push_back(std::move(style));
}

}  // namespace

bool annotative_flag(Tags record) {
  Tags list = xdata::named_list(xdata::app_group(record, "AcadAnnotative"), "AnnotativeData");
  bool first = false;
  for (const auto& t : list) {
    if (t.code != 1070) continue;
    if (first) return t.value.as_int() != 0;
    first = true;
  }
  return false;
}

std::unordered_map<std::string, std::string> style_ref_map(const std::vector<DxfRecord>& records) {
  std::unordered_map<std::string, std::string> out;
  for (const auto& rec : records) {
    if (rec.kind != "STYLE") continue;
    auto handle = text_of(rec.tags, 5);
    if (!handle) continue;
    std::string name = text_or_empty(rec.tags, 2);
    std::string text = !name.empty() ? name : text_or_empty(rec.tags, 3);
    if (text.empty()) continue;
    out[doc::ascii_upper(*handle)] = std::move(text);
  }
  return out;
}

void read_tables(Tags section, doc::Drawing& d, ReaderContext& ctx) {
  auto records = quill_dxf::records(section);
  auto style_refs = style_ref_map(records);
  first_pass(records, ctx);
  Lookups lk;
  for (std::size_t i = 0; i < d.layers.size(); ++i) lk.layers.emplace(doc::ascii_lower(d.layers[i].name), i);
  for (const auto& lt : d.linetypes) lk.linetypes.insert(doc::ascii_lower(lt.name));
  for (std::size_t i = 0; i < d.text_styles.size(); ++i)
    lk.text_styles.emplace(doc::ascii_lower(d.text_styles[i].name), i);
  bool active_taken = false;
  for (const auto& rec : records) {
    const std::string& type = rec.kind;
    if (type == "UCS") {
      read_ucs(d, rec.tags);
    } else if (type == "VIEW") {
      read_view(d, rec.tags);
    } else if (type == "VPORT") {
      read_vport_record(d, rec.tags, active_taken);
    } else if (type == "LTYPE") {
      read_ltype(d, rec.tags, lk, style_refs);
    } else if (type == "LAYER") {
      read_layer(d, rec.tags, ctx, lk);
    } else if (type == "STYLE") {
      read_style(d, rec.tags, lk);
    } else if (type == "DIMSTYLE") {
      read_dimstyle(d, rec.tags, ctx);
    }
  }
  prune_viewport_configs(d.viewport_configs);
}

}  // namespace io::dxf_read
