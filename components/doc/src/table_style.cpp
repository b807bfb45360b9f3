#include "doc/table_style.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/header_vars.hpp"
#include "doc/layer.hpp"
#include "doc/text_util.hpp"
#include "json_msg.hpp"
#include "utf8_cut.hpp"

namespace doc {

namespace {

constexpr double kMaxSize = 1'000'000'000.0;

bool same_but_name(CellStyle a, const CellStyle& b) {
  a.name = b.name;
  return a == b;
}

std::string trim_zeros(std::string s) {
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

}  // namespace

CellStyle CellStyle::default_() { return CellStyle{}; }

bool CellStyle::is_builtin_name(std::string_view name) {
  return iequals(name, "data") || iequals(name, "title") || iequals(name, "header");
}

bool is_builtin_cell_style_name(std::string_view name) { return CellStyle::is_builtin_name(name); }

CellStyle CellStyle::normalized() const {
  CellStyle c = *this;
  c.text_height = (std::isfinite(c.text_height) && c.text_height > 0) ? std::min(c.text_height, kMaxSize) : 0.18;
  auto margin = [](double m) { return (std::isfinite(m) && m >= 0) ? std::min(m, kMaxSize) : 0.0; };
  c.margin_h = margin(c.margin_h);
  c.margin_v = margin(c.margin_v);
  if (c.align == 0 || c.align > 9) c.align = 4;
  if (c.precision > 8) c.precision = 8;
  c.name = cut_chars(trim(c.name), 255);
  if (trim(c.text_style).empty()) c.text_style = "Standard";
  return c;
}

std::string CellStyle::format_number(double v) const {
  if (!std::isfinite(v)) return "#NUM";
  const int p = std::min<int>(precision, 8);
  switch (format) {
    case CellFormat::Decimal: return format_fixed(v, p);
    case CellFormat::Percent: return format_fixed(v * 100.0, p) + "%";
    case CellFormat::General:
    case CellFormat::Text: break;
  }
  return trim_zeros(format_fixed(v, p));
}

TableStyle TableStyle::standard() { return TableStyle{}; }

TableStyle TableStyle::metric_standard() {
  TableStyle s;
  s.text_height = 2.5;
  s.margin = 1.0;
  s.title = true;
  s.header = true;
  return s;
}

std::optional<CellStyle> TableStyle::builtin_cell_style(std::string_view name) const {
  CellStyle data = CellStyle::default_();
  data.text_height = text_height;
  data.margin_h = margin;
  data.margin_v = margin;
  if (iequals(name, "data")) return data;
  if (iequals(name, "header")) {
    data.name = "Header";
    data.align = 5;
    return data;
  }
  if (iequals(name, "title")) {
    data.name = "Title";
    data.text_height = 1.4 * text_height;
    data.merge = true;
    data.align = 5;
    return data;
  }
  return std::nullopt;
}

CellStyle TableStyle::cell_style(std::string_view name) const {
  for (const auto& c : cell_styles) {
    if (iequals(c.name, name)) return c;
  }
  if (auto b = builtin_cell_style(name)) return *b;
  for (const auto& c : cell_styles) {
    if (iequals(c.name, "data")) return c;
  }
  return *builtin_cell_style("Data");
}

std::vector<std::string> TableStyle::cell_style_names() const {
  std::vector<std::string> names = {"Title", "Header", "Data"};
  for (const auto& c : cell_styles) {
    if (!CellStyle::is_builtin_name(c.name)) names.push_back(c.name);
  }
  return names;
}

void TableStyle::set_cell_style(CellStyle style) {
  CellStyle c = style.normalized();
  std::erase_if(cell_styles, [&](const CellStyle& s) { return iequals(s.name, c.name); });
  if (auto b = builtin_cell_style(c.name); b && same_but_name(*b, c)) return;
  if (cell_styles.size() >= kMaxCellStyles) return;
  cell_styles.push_back(std::move(c));
}

nlohmann::ordered_json cell_style_to_json(const CellStyle& s) {
  static constexpr const char* kFormats[] = {"general", "decimal", "percent", "text"};
  static constexpr const char* kBorders[] = {"top", "insideH", "bottom", "left", "insideV", "right"};
  nlohmann::ordered_json j;
  j["name"] = s.name;
  j["textStyle"] = s.text_style;
  j["textHeight"] = json_msg::oreal(s.text_height);
  j["textColor"] = json_msg::to_ordered(color_to_json(s.text_color));
  j["fill"] = s.fill ? json_msg::to_ordered(color_to_json(*s.fill)) : nlohmann::ordered_json(nullptr);
  j["align"] = s.align;
  j["marginH"] = json_msg::oreal(s.margin_h);
  j["marginV"] = json_msg::oreal(s.margin_v);
  nlohmann::ordered_json borders = nlohmann::ordered_json::object();
  for (std::size_t i = 0; i < s.borders.size(); ++i) {
    const auto& b = s.borders[i];
    borders[kBorders[i]] = {{"visible", b.visible},
                            {"color", json_msg::to_ordered(color_to_json(b.color))},
                            {"lineweight", json_msg::to_ordered(lineweight_to_json(b.lineweight))}};
  }
  j["borders"] = std::move(borders);
  j["format"] = kFormats[static_cast<std::size_t>(s.format)];
  j["precision"] = s.precision;
  j["merge"] = s.merge;
  return j;
}

nlohmann::ordered_json table_style_to_json(const TableStyle& s) {
  nlohmann::ordered_json j;
  j["name"] = s.name;
  j["textHeight"] = json_msg::oreal(s.text_height);
  j["margin"] = json_msg::oreal(s.margin);
  j["title"] = s.title;
  j["header"] = s.header;
  if (!s.cell_styles.empty()) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& c : s.cell_styles) list.push_back(cell_style_to_json(c));
    j["cellStyles"] = std::move(list);
  }
  return j;
}

}  // namespace doc
