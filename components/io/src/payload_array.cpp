#include "io/payload_array.hpp"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/array_items.hpp"
#include "io/xdata.hpp"

namespace io::payload {

namespace {

using json = nlohmann::json;

bool get_u32(const json& obj, const char* key, std::uint32_t& out, bool required, std::uint32_t def) {
  auto it = obj.find(key);
  if (it == obj.end()) {
    out = def;
    return !required;
  }
  if (!it->is_number_integer()) return false;
  if (it->is_number_unsigned()) {
    auto v = it->get<std::uint64_t>();
    if (v > 0xFFFFFFFFull) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
  }
  auto v = it->get<std::int64_t>();
  if (v < 0 || v > 0xFFFFFFFFll) return false;
  out = static_cast<std::uint32_t>(v);
  return true;
}

bool get_real(const json& obj, const char* key, double& out, bool required, double def) {
  auto it = obj.find(key);
  if (it == obj.end()) {
    out = def;
    return !required;
  }
  if (!it->is_number()) return false;
  out = it->get<double>();
  return true;
}

bool read_kind(const json& j, doc::ArrayKind& out) {
  if (!j.is_object()) return false;
  auto tag = j.find("type");
  if (tag == j.end() || !tag->is_string()) return false;
  const auto& type = tag->get_ref<const std::string&>();
  if (type == "rect") {
    doc::RectArray r;
    if (!get_u32(j, "cols", r.cols, true, 0) || !get_u32(j, "rows", r.rows, true, 0) ||
        !get_real(j, "colSpacing", r.col_spacing, true, 0) || !get_real(j, "rowSpacing", r.row_spacing, true, 0) ||
        !get_real(j, "axisAngle", r.axis_angle, false, 0) || !get_real(j, "rowElevation", r.row_elevation, false, 0))
      return false;
    out = r;
    return true;
  }
  if (type == "polar") {
    doc::PolarArray p;
    auto c = j.find("center");
    if (c == j.end() || !c->is_object()) return false;
    if (!get_real(*c, "x", p.center.x, true, 0) || !get_real(*c, "y", p.center.y, true, 0)) return false;
    auto rot = j.find("rotate");
    if (rot == j.end() || !rot->is_boolean()) return false;
    p.rotate = rot->get<bool>();
    if (!get_u32(j, "items", p.items, true, 0) || !get_real(j, "fill", p.fill, true, 0) ||
        !get_u32(j, "rows", p.rows, false, 1) || !get_real(j, "rowSpacing", p.row_spacing, false, 0) ||
        !get_real(j, "rowElevation", p.row_elevation, false, 0))
      return false;
    out = p;
    return true;
  }
  return false;
}

}  // namespace

std::optional<doc::ArrayParams> array_params_from_json(std::string_view text) {
  // Keys seen per open object: a repeated key makes the document unreadable.
  std::vector<std::vector<std::string>> keys;
  bool duplicate = false;
  auto cb = [&](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        keys.emplace_back();
        break;
      case json::parse_event_t::object_end:
        if (!keys.empty()) keys.pop_back();
        break;
      case json::parse_event_t::key: {
        auto& seen = keys.back();
        const auto& k = parsed.get_ref<const std::string&>();
        for (const auto& s : seen) {
          if (s == k) duplicate = true;
        }
        seen.push_back(k);
        break;
      }
      default:
        break;
    }
    return true;
  };
  json j = json::parse(text.begin(), text.end(), cb, false);
  if (j.is_discarded() || duplicate || !j.is_object()) return std::nullopt;
  doc::ArrayParams p;
  auto src = j.find("source");
  if (src == j.end() || !src->is_string()) return std::nullopt;
  p.source = src->get<std::string>();
  auto kind = j.find("kind");
  if (kind == j.end() || !read_kind(*kind, p.kind)) return std::nullopt;
  if (!get_u32(j, "levels", p.levels, false, 1) || !get_real(j, "levelSpacing", p.level_spacing, false, 0))
    return std::nullopt;
  if (auto rep = j.find("replaced"); rep != j.end()) {
    if (!rep->is_array()) return std::nullopt;
    for (const auto& item : *rep) {
      if (!item.is_object()) return std::nullopt;
      doc::ReplacedItem r;
      auto b = item.find("block");
      if (b == item.end() || !b->is_string()) return std::nullopt;
      r.block = b->get<std::string>();
      if (!get_u32(item, "i", r.i, true, 0) || !get_u32(item, "j", r.j, true, 0) ||
          !get_u32(item, "level", r.level, false, 0))
        return std::nullopt;
      p.replaced.push_back(std::move(r));
    }
  }
  return p;
}

std::optional<doc::ArrayParams> read_array_list(Tags record) {
  Tags list = xdata::named_list(xdata::app_group(record, "VELLMORE"), "ARRAY");
  // Read in full: the writer writes the whole payload, and a text cut short would turn the array into
  // a plain block without a word. The list is bounded by the tags already read.
  std::string text;
  for (const DxfTag& t : list)
    if (t.code == 1000) text += t.value.to_text();
  auto p = array_params_from_json(text);
  if (!p || !doc::is_valid(*p)) return std::nullopt;
  return p;
}

}  // namespace io::payload
