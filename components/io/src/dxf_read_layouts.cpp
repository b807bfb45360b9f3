#include "io/dxf_read_layouts.hpp"

#include <algorithm>
#include <cmath>

#include "doc/text_util.hpp"
#include "io/xdata.hpp"
#include "quill_dxf/sections.hpp"

namespace io::dxf_read {

namespace {

bool in_range(double v) { return std::isfinite(v) && v >= 0 && v <= 100'000; }

double range_or_zero(Tags tags, std::int32_t code) {
  if (!has_code(tags, code)) return 0.0;
  double v = real_of(tags, code);
  return in_range(v) ? v : 0.0;
}

std::size_t marker_index(Tags tags) {
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code == 100 && tags[i].value.to_text() == "AcDbLayout") return i;
  }
  return 0;
}

std::optional<LayoutLimits> read_limits(Tags tags) {
  const DxfTag* x1 = first_tag(tags, 10);
  const DxfTag* y1 = first_tag(tags, 20);
  const DxfTag* x2 = first_tag(tags, 11);
  const DxfTag* y2 = first_tag(tags, 21);
  if (!x1 || !y1 || !x2 || !y2) return std::nullopt;
  double a = value_real(x1->value), b = value_real(y1->value), c = value_real(x2->value), d = value_real(y2->value);
  for (double v : {a, b, c, d}) {
    if (std::abs(v) >= 1e12) return std::nullopt;
  }
  if (a == 0 && b == 0 && c == 12 && d == 9) return std::nullopt;
  return LayoutLimits{{a, b}, {c, d}};
}

LayoutRecord read_layout_record(Tags tags) {
  std::size_t marker = marker_index(tags);
  Tags from = tags.subspan(marker);
  LayoutRecord rec;
  rec.page_setup = read_plot_settings(tags.subspan(0, marker), tags);
  rec.name = text_or_empty(from, 1);
  if (const DxfTag* t = first_tag(from, 71)) rec.tab_order = static_cast<std::uint32_t>(t->value.as_int());
  rec.limits = read_limits(from);
  for (std::size_t i = tags.size(); i-- > 0;) {
    if (tags[i].code == 330) {
      rec.block_record = doc::ascii_upper(tags[i].value.to_text());
      break;
    }
  }
  return rec;
}

}  // namespace

doc::PageSetup read_plot_settings(Tags ps, Tags record) {
  doc::PageSetup setup = doc::PageSetup::default_();
  double a = range_or_zero(ps, 44), b = range_or_zero(ps, 45);
  bool valid = a > 0 && b > 0;
  if (valid) {
    setup.width_mm = std::min(a, b);
    setup.height_mm = std::max(a, b);
  }
  const std::int32_t margin_codes[4] = {40, 41, 42, 43};
  for (int i = 0; i < 4; ++i) {
    if (!has_code(ps, margin_codes[i])) continue;
    double v = real_of(ps, margin_codes[i]);
    if (in_range(v)) setup.margins_mm[i] = v;
  }
  std::optional<std::uint8_t> units;
  if (const DxfTag* t = first_tag(xdata::named_list(xdata::app_group(record, "VELLMORE"), "PSUNITS"), 1070)) {
    std::int64_t u = t->value.as_int();
    if (u >= 0 && u <= 2) units = static_cast<std::uint8_t>(u);
  }
  if (!units) units = int_of(ps, 72) == std::optional<std::int64_t>{1} ? 1 : 2;
  // Paper units: 1 millimetres, 2 inches; 0 is kept as "not given".
  setup.paper_mm = *units == 0 ? std::nullopt : std::optional<bool>(*units == 1);
  auto rotation = int_of(ps, 73);
  bool rotated = rotation && (*rotation == 1 || *rotation == 3);
  if (valid) {
    std::uint8_t rot = (rotation && *rotation >= 0 && *rotation <= 3) ? static_cast<std::uint8_t>(*rotation) : 0;
    setup.paper_as_written = doc::PaperAsWritten{a, b, rot};
    setup.landscape = (a > b) != rotated;
  } else if (rotation) {
    setup.landscape = rotated;
  }
  if (auto paper = text_of(ps, 4); paper && !paper->empty()) {
    std::replace(paper->begin(), paper->end(), '_', ' ');
    setup.paper = std::move(*paper);
  }
  if (auto device = text_of(ps, 2)) {
    setup.device = (device->empty() || doc::iequals(*device, "none_device")) ? std::string("None") : *device;
  }
  if (auto flags = int_of(ps, 70)) {
    setup.show_plot_styles = (*flags & 2) != 0;
    setup.center = (*flags & 4) != 0;
    setup.lineweights = (*flags & 128) != 0;
    setup.scale_to_fit = (*flags & 16) != 0 && int_of(ps, 75) == std::optional<std::int64_t>{0};
  }
  bool scaled = false;
  if (has_code(ps, 142) && has_code(ps, 143)) {
    double p = real_of(ps, 142), d = real_of(ps, 143);
    if (p > 0 && d > 0 && std::isfinite(p / d) && p / d > 0) {
      setup.scale = p / d;
      scaled = true;
    }
  }
  if (!scaled && has_code(ps, 147)) {
    double s = real_of(ps, 147);
    if (s > 0) setup.scale = s;
  }
  static const char* const kAreas[] = {"display", "extents", "limits", "layout", "window"};
  auto area = int_of(ps, 74);
  setup.plot_area = (area && *area >= 0 && *area <= 4) ? kAreas[*area] : "layout";
  setup.plot_window = {real_of(ps, 48), real_of(ps, 49), real_of(ps, 140), real_of(ps, 141)};
  setup.plot_style_table = text_or_empty(ps, 7);
  setup.image_origin.reset();
  if (has_code(ps, 148) && has_code(ps, 149)) {
    double x = real_of(ps, 148), y = real_of(ps, 149);
    if (std::abs(x) < 1e12 && std::abs(y) < 1e12 && !(x == 0 && y == 0)) setup.image_origin = geom::Vec2{x, y};
  }
  return setup;
}

void read_layouts(Tags section, ObjectsResult& objects, std::vector<LayoutRecord>& layouts) {
  for (const auto& rec : quill_dxf::records(section)) {
    collect_object(objects, rec.kind, rec.tags);
    if (rec.kind == "LAYOUT") layouts.push_back(read_layout_record(rec.tags));
  }
}

LayoutMapping build_layouts(doc::Drawing& d, std::vector<LayoutRecord> records, const ReaderContext& ctx) {
  std::stable_sort(records.begin(), records.end(),
                   [](const LayoutRecord& a, const LayoutRecord& b) { return a.tab_order < b.tab_order; });
  LayoutMapping mapping;
  for (auto& rec : records) {
    if (doc::iequals(rec.name, "Model")) continue;
    doc::PaperLayout layout = doc::PaperLayout::new_(rec.name, rec.tab_order);
    layout.page_setup = std::move(rec.page_setup);
    if (rec.limits) layout.limits = doc::LayoutLimits{rec.limits->min, rec.limits->max};
    d.layouts.push_back(std::move(layout));
    if (!ctx.block_record_names.empty()) {
      auto it = ctx.block_record_names.find(rec.block_record);
      if (it != ctx.block_record_names.end()) mapping.block_layouts[doc::ascii_upper(it->second)] = rec.name;
    }
  }
  if (d.layouts.empty()) {
    d.layouts.push_back(doc::PaperLayout::new_("Layout1", 1));
    mapping.block_layouts["*PAPER_SPACE"] = "Layout1";
  }
  std::optional<std::string> mapped;
  if (auto it = mapping.block_layouts.find("*PAPER_SPACE"); it != mapping.block_layouts.end()) mapped = it->second;
  const std::string& first = d.layouts.front().name;
  d.active_layout = (mapped && *mapped != first) ? mapped : std::nullopt;
  mapping.default_layout = mapped ? *mapped : first;
  return mapping;
}

}  // namespace io::dxf_read
