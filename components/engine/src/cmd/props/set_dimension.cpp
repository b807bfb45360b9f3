// Dimension members of properties.set: style variables as per-dimension overrides, style, text
// override, rotation and position, and the prefix and suffix around the measured value.
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "doc/dim_style.hpp"
#include "doc/text_util.hpp"
#include "engine/cmd/props/builder.hpp"
#include "engine/cmd/props/set.hpp"

namespace engine::props::set {

namespace {

constexpr std::string_view kOp = "properties.set";

constexpr std::array<std::string_view, 23> kNeverOverrides = {
    "layer",     "color",     "clear",      "scale",      "handle",       "prefix",       "suffix",        "handles",
    "ltscale",   "visible",   "linetype",   "dimStyle",   "thickness",    "altPrefix",    "altSuffix",     "lineweight",
    "annotative", "transparency", "textOverride", "textRotation", "textPositionX", "textPositionY", "clearOverrides"};

std::unexpected<CommandError> refuse(std::string message) {
  return std::unexpected(CommandError::invalid_params_owned(kOp, std::move(message)));
}

void set_override(doc::Dimension& d, std::string_view key, nlohmann::json value) {
  std::erase_if(d.overrides, [&](const auto& kv) { return doc::dimstyle::field_key(kv.first) == key; });
  d.overrides[std::string(key)] = std::move(value);
}

void clear_field(doc::Dimension& d, std::string_view field) {
  std::erase_if(d.overrides, [&](const auto& kv) { return doc::dimstyle::field_key(kv.first) == field; });
}

}  // namespace

CmdResult<void> read_dimension_args(Request& r, const doc::Drawing& drawing) {
  std::optional<double> dim_scale;
  std::optional<std::int64_t> precision;
  if (r.members.is_object()) {
    for (const char* key : {"textHeight", "arrowSize", "dimScale"}) {
      const Json* v = r.member(key);
      if (v == nullptr || v->is_null()) continue;
      const bool zero_ok = std::string_view(key) == "arrowSize";
      const double x = v->is_number() ? v->get<double>() : std::nan("");
      if (!std::isfinite(x) || x < 0 || (x == 0 && !zero_ok))
        return refuse(fmt::format("`{}` must be a positive number", key));
      if (std::string_view(key) == "dimScale") dim_scale = x;
    }
    if (const Json* v = r.member("precision"); v && !v->is_null()) {
      if (!v->is_number_integer() || v->get<std::int64_t>() < 0 || v->get<std::int64_t>() > 8)
        return refuse("`precision` must be 0 to 8 decimal places");
      precision = v->get<std::int64_t>();
    }
  }
  if (!r.members.is_object()) return {};
  std::vector<std::pair<std::string, nlohmann::json>> remembered;
  std::vector<std::string> names;
  for (const auto& [name, value] : r.members.items()) names.push_back(name);
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    if (std::find(kNeverOverrides.begin(), kNeverOverrides.end(), name) != kNeverOverrides.end()) continue;
    const auto key = doc::dimstyle::field_key(name);
    if (!key || *key == "annotative" || *key == "name") continue;
    nlohmann::json value = r.members.at(name);
    if (value.is_string()) {
      const std::string t = value.get<std::string>();
      if (*key == "textStyle") {
        auto s = resolve_text_style(drawing, t);
        if (!s) return std::unexpected(s.error());
        value = *s;
      } else if (*key == "dimLinetype" || *key == "extLinetype1" || *key == "extLinetype2") {
        if (t.empty() || doc::iequals(t, "ByBlock")) {
          value = "";
        } else {
          auto lt = resolve_linetype(drawing, t);
          if (!lt) return std::unexpected(lt.error());
          value = *lt;
        }
      } else if ((*key == "arrowBlock1" || *key == "arrowBlock2") && t.empty()) {
        value = "_CLOSEDFILLED";
      }
    }
    remembered.emplace_back(name, std::move(value));
  }
  for (const auto& [name, value] : remembered) {
    doc::DimStyle trial = doc::DimStyle::standard();
    if (!trial.apply_json(nlohmann::json{{name, value}}).empty()) continue;
    r.field_overrides.emplace_back(std::string(*doc::dimstyle::field_key(name)), value);
    r.field_names.push_back(name);
  }
  if (dim_scale) {
    r.field_overrides.emplace_back("scale", *dim_scale);
    r.field_names.emplace_back("dimScale");
  }
  if (precision) {
    r.field_overrides.emplace_back("decimals", *precision);
    r.field_names.emplace_back("precision");
  }
  return {};
}

void prepare_dimension_positions(Request& r, const doc::Drawing& d, const std::vector<doc::Handle>& kept) {
  if (r.member("textPositionX") || r.member("textPositionY")) {
    // Without generated display geometry the stored text position is where the text shows.
    for (const doc::Handle h : kept)
      if (const doc::EntityPtr e = d.entity(h))
        if (const auto* dim = doc::kind_as<doc::Dimension>(*e)) r.dim_text_positions[h] = dim->text_mid.xy();
  }
  if (r.member("prefix") || r.member("suffix") || r.member("altPrefix") || r.member("altSuffix")) {
    r.style_posts.emplace();
    for (const auto& s : d.dim_styles) (*r.style_posts)[doc::ascii_lower(s.name)] = {s.post, s.alt_post};
  }
}

void apply_dimension(const doc::Drawing&, doc::Dimension& dim, doc::Handle h, const Request& r, AppliedKeys& applied) {
  const doc::Dimension before = dim;
  if (const Json* v = r.member("textOverride"); v && v->is_string()) {
    dim.text = v->get<std::string>();
    applied.insert("textOverride");
  }
  if (r.dim_style) {
    dim.style = *r.dim_style;
    applied.insert("dimStyle");
  }
  if (const Json* v = r.member("clearOverrides"); v && v->is_boolean() && v->get<bool>()) {
    dim.overrides.clear();
    applied.insert("clearOverrides");
  }
  if (const Json* v = r.member("clear"); v && v->is_array()) {
    for (const auto& item : *v) {
      if (!item.is_string()) continue;
      const std::string& t = item.get_ref<const std::string&>();
      std::optional<std::string_view> field;
      if (t == "altPrefix" || t == "altSuffix") field = "altPost";
      else if (t == "prefix" || t == "suffix") field = "post";
      else field = doc::dimstyle::field_key(t);
      if (field) clear_field(dim, *field);
    }
    applied.insert("clear");
  }
  for (const auto& [key, value] : r.field_overrides) set_override(dim, key, value);
  for (const auto& name : r.field_names) applied.insert(name);
  if (auto v = r.finite("textRotation")) {
    dim.text_rotation = *v * 0.017453292519943295;
    applied.insert("textRotation");
  }
  const auto x = r.finite("textPositionX"), y = r.finite("textPositionY");
  if (x || y) {
    auto it = r.dim_text_positions.find(h);
    const geom::Vec2 base = it != r.dim_text_positions.end() ? it->second : dim.text_mid.xy();
    dim.text_mid.x = x.value_or(base.x);
    dim.text_mid.y = y.value_or(base.y);
    dim.user_text_pos = true;
    if (x) applied.insert("textPositionX");
    if (y) applied.insert("textPositionY");
  }
  if (r.style_posts) {
    auto it = r.style_posts->find(doc::ascii_lower(dim.style));
    doc::DimStyle base = doc::DimStyle::standard();
    base.post = it != r.style_posts->end() ? it->second.first : std::string();
    base.alt_post = it != r.style_posts->end() ? it->second.second : std::string();
    const doc::DimStyle effective = base.with_overrides(dim.overrides);
    const std::tuple<const char*, const char*, const char*, std::string> pairs[] = {
        {"post", "prefix", "suffix", effective.post}, {"altPost", "altPrefix", "altSuffix", effective.alt_post}};
    for (const auto& [field, pre_key, suf_key, text] : pairs) {
      const Json* p = r.member(pre_key);
      const Json* s = r.member(suf_key);
      const bool has_p = p && p->is_string(), has_s = s && s->is_string();
      if (!has_p && !has_s) continue;
      auto [old_pre, old_suf] = split_at_placeholder(text);
      const std::string pre = has_p ? p->get<std::string>() : old_pre;
      const std::string suf = has_s ? s->get<std::string>() : old_suf;
      set_override(dim, field, pre.empty() ? suf : pre + "<>" + suf);
      if (has_p) applied.insert(pre_key);
      if (has_s) applied.insert(suf_key);
    }
  }
  if (!(dim == before)) dim.block.reset();
}

}  // namespace engine::props::set
