#pragma once
// What the parts of the R12 writer share: the name maps, the value stream, and small readers of
// kept groups and header variables.
#include <algorithm>
#include <string>
#include <string_view>

#include "r12_writer.hpp"

namespace corvenna::dxf_r12 {

inline bool is_bylayer_or_byblock(std::string_view name) {
  return quill_dxf::iequals_ascii(name, "BYLAYER") || quill_dxf::iequals_ascii(name, "BYBLOCK");
}

inline bool is_model_space(std::string_view name) { return quill_dxf::iequals_ascii(name, "*Model_Space"); }
inline bool is_paper_space(std::string_view name) {
  return name.size() >= 12 && quill_dxf::iequals_ascii(name.substr(0, 12), "*Paper_Space");
}

inline const DxfTags& raw_tags(const TableRecordBase& r) {
  static const DxfTags none;
  return r.raw_record ? r.raw_record->tags : none;
}

inline const DxfTag* first(const DxfTags& tags, int code) {
  auto it = std::ranges::find(tags, code, &DxfTag::code);
  return it == tags.end() ? nullptr : &*it;
}
inline double real_of(const DxfTags& tags, int code, double fallback = 0) {
  const DxfTag* t = first(tags, code);
  return t ? t->value.as_f64() : fallback;
}
inline std::int64_t int_of(const DxfTags& tags, int code, std::int64_t fallback = 0) {
  const DxfTag* t = first(tags, code);
  return t ? t->value.as_int() : fallback;
}
inline std::string text_of(const DxfTags& tags, int code) {
  const DxfTag* t = first(tags, code);
  return t ? t->value.to_text() : std::string();
}
inline double positive_or(double v, double fallback) { return v > 0 ? v : fallback; }

inline Vec3 header_point(const DwgHeader& h, std::string_view name) {
  const auto* v = h.find(name);
  if (!v) return {};
  return {real_of(v->values, 10), real_of(v->values, 20), real_of(v->values, 30)};
}

struct Context {
  ValueStream& out;
  const DwgDocument& doc;
  R12NameMap layers, linetypes, styles, blocks, dimstyles;
  double ray_length = 1e6;
  std::optional<CadError> error;

  // Layers named by entities but missing from the table are written sanitized.
  std::string unlisted_layer;
  std::string_view layer_name(std::string_view name) {
    if (name.empty()) return "0";
    if (const std::string* n = layers.find(name)) return *n;
    unlisted_layer = sanitize_name(name);
    return unlisted_layer;
  }
  std::string_view style_name(std::string_view name) const { return or_else(styles.find(name), "STANDARD"); }
  std::string_view block_name(std::string_view name) const { return or_else(blocks.find(name), name); }
  std::string_view dimstyle_name(std::string_view name) const { return or_else(dimstyles.find(name), "STANDARD"); }
  static std::string_view or_else(const std::string* found, std::string_view fallback) {
    return found ? std::string_view(*found) : fallback;
  }
};

void write_tables(Context& c);
void write_blocks(Context& c);
void write_entities(Context& c);

}  // namespace corvenna::dxf_r12
