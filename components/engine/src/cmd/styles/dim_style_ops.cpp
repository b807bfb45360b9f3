#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "doc/dim_style.hpp"
#include "doc/text_util.hpp"
#include "engine/cmd/bindings.hpp"
#include "engine/cmd/props/rename.hpp"
#include "engine/cmd/styles/dim_styles.hpp"
#include "engine/cmd/styles/text_styles.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::styles {

namespace {

using Json = nlohmann::ordered_json;

void users_in(const doc::EntityStore& store, const std::string& owner, std::string_view name,
              std::vector<DimStyleUser>& out) {
  for (const auto& e : store)
    if (const std::string* st = dim_style_ref(e->kind); st && doc::iequals(*st, name)) out.push_back({owner, e->handle});
}

std::optional<doc::HeaderValue> header_form(const nlohmann::json& v) {
  if (v.is_boolean()) return doc::HeaderValue(std::int64_t{v.get<bool>() ? 1 : 0});
  if (v.is_number_integer()) return doc::HeaderValue(v.get<std::int64_t>());
  if (v.is_number()) return doc::HeaderValue(v.get<double>());
  if (v.is_string()) return doc::HeaderValue(v.get<std::string>());
  return std::nullopt;
}

}  // namespace

bool is_valid_dim_style_name(std::string_view name) {
  const std::string_view t = doc::trim(name);
  if (t.empty() || t.size() > 255) return false;
  return t.find_first_of("<>/\\\":;?*|,=`~") == std::string_view::npos;
}

std::string current_dim_style(const doc::Drawing& d) {
  if (const auto* v = d.header.get("DIMSTYLE"); v && v->if_text()) return *v->if_text();
  return "Standard";
}

Json dim_styles_reply(const doc::Drawing& d) {
  Json names = Json::array();
  for (const auto& st : d.dim_styles) names.push_back(st.name);
  return Json{{"current", current_dim_style(d)}, {"styles", std::move(names)}};
}

std::vector<DimStyleUser> dim_style_users(const doc::Drawing& d, std::string_view name) {
  std::vector<DimStyleUser> out;
  users_in(d.model, "", name, out);
  for (const auto& l : d.layouts) users_in(l.entities, l.name, name, out);
  return out;
}

std::vector<DimStyleUser> dim_style_users_in_blocks(const doc::Drawing& d, std::string_view name) {
  std::vector<DimStyleUser> out;
  for (const auto& [block_name, block] : d.blocks) users_in(block->entities, block_name, name, out);
  return out;
}

void reset_dim_vars(doc::Drawing& d, const doc::DimStyle& style) {
  const nlohmann::json values = doc::dim_style_to_json(style);
  for (const auto& row : doc::dimstyle::dim_names()) {
    const doc::HeaderValue* held = d.header.get(row.dim);
    if (held == nullptr) continue;
    auto it = values.find(row.key);
    auto value = it == values.end() ? std::nullopt : header_form(*it);
    if (value) d.header.set(row.dim, std::move(*value));
    else d.header.remove(doc::HeaderVars::normalize_name(row.dim));
  }
}

}  // namespace engine::styles

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;

CommandError bad(const char* op, std::string message) { return CommandError::invalid_params_owned(op, std::move(message)); }

doc::DimStyle* find_dim_style(doc::Drawing& d, std::string_view name) {
  for (auto& st : d.dim_styles)
    if (doc::iequals(st.name, name)) return &st;
  return nullptr;
}

CmdResult<void> drop_dimension_blocks(doc::Drawing& d, std::string_view style) {
  return rename::rename_references(
      d,
      [&](const doc::EntityKind& k) {
        const auto* dim = std::get_if<doc::Dimension>(&k);
        return dim != nullptr && dim->block && doc::iequals(dim->style, style);
      },
      [](doc::EntityKind& k) {
        if (auto* dim = std::get_if<doc::Dimension>(&k)) dim->block.reset();
      });
}

CmdResult<Json> dimstyle_op(Session& s, const Json& args) {
  const auto given = ops::arg_str(args, "name");
  if (!given) return std::unexpected(bad("dimstyle", "`name` is required"));
  const std::string name(doc::trim(*given));
  if (name.empty() || name.size() >= 256) return std::unexpected(bad("dimstyle", "bad style name"));
  if (s.current() == nullptr) return std::unexpected(CommandError::no_document());
  const auto& existing = s.current()->drawing->dim_styles;
  const bool exists =
      std::any_of(existing.begin(), existing.end(), [&](const doc::DimStyle& st) { return doc::iequals(st.name, name); });
  if (!exists && !styles::is_valid_dim_style_name(name)) return std::unexpected(bad("dimstyle", "bad style name"));
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& d = **dr;
  doc::DimStyle* st = find_dim_style(d, name);
  std::optional<doc::DimStyle> before;
  if (st != nullptr) {
    before = *st;
  } else {
    const doc::DimStyle* base = find_dim_style(d, styles::current_dim_style(d));
    doc::DimStyle fresh = base != nullptr ? *base : doc::DimStyle::standard();
    fresh.name = name;
    d.dim_styles.push_back(std::move(fresh));
    st = &d.dim_styles.back();
  }
  nlohmann::json patch = nlohmann::json::object();
  for (const auto& [key, value] : args.items())
    if (key != "name" && key != "current") patch[key] = nlohmann::json::parse(value.dump());
  const std::vector<std::string> ignored = st->apply_json(patch);
  const std::string stored = st->name;
  if (!before || !(*before == *st))
    if (auto ok = drop_dimension_blocks(d, stored); !ok) return std::unexpected(ok.error());
  if (ops::arg_bool(args, "current", true)) d.header.set_text("DIMSTYLE", name);
  if (const doc::DimStyle* cur = find_dim_style(d, styles::current_dim_style(d)); cur && doc::iequals(cur->name, stored))
    styles::reset_dim_vars(d, *cur);
  Json reply = styles::dim_styles_reply(d);
  if (!ignored.empty()) {
    reply["ignored"] = ignored;
    reply["message"] = fmt::format("Ignored invalid value for: {}", fmt::join(ignored, ", "));
  }
  return reply;
}

CmdResult<Json> dimstyle_list_op(Session& s, const Json& args) {
  const OpenDocument* od = s.current();
  if (od == nullptr) return std::unexpected(CommandError::no_document());
  const doc::Drawing& d = *od->drawing;
  Json reply = styles::dim_styles_reply(d);
  const auto name = ops::arg_str(args, "name");
  if (!name) return reply;
  auto found = std::find_if(d.dim_styles.begin(), d.dim_styles.end(),
                            [&](const doc::DimStyle& st) { return doc::iequals(st.name, *name); });
  const doc::DimStyle* st = found == d.dim_styles.end() ? nullptr : &*found;
  if (st == nullptr) return std::unexpected(bad("dimstyle.list", fmt::format("no dimension style `{}`", *name)));
  const Json style = Json::parse(doc::dim_style_to_json(*st).dump());
  Json variables = Json::object();
  for (const auto& row : doc::dimstyle::dim_names())
    if (auto it = style.find(row.key); it != style.end()) variables[row.dim] = *it;
  reply["style"] = style;
  reply["variables"] = std::move(variables);
  return reply;
}

CmdResult<Json> dimstyle_current_op(Session& s, const Json& args) {
  auto target = styles::named_edit(s, "dimstyle.current", args);
  if (!target) return std::unexpected(target.error());
  doc::Drawing& d = *target->drawing;
  const doc::DimStyle* st = find_dim_style(d, target->name);
  if (st == nullptr) return std::unexpected(bad("dimstyle.current", fmt::format("no dimension style `{}`", target->name)));
  d.header.set_text("DIMSTYLE", st->name);
  styles::reset_dim_vars(d, *st);
  return styles::dim_styles_reply(d);
}

CmdResult<Json> dimstyle_delete_op(Session& s, const Json& args) {
  auto target = styles::named_edit(s, "dimstyle.delete", args);
  if (!target) return std::unexpected(target.error());
  const std::string& name = target->name;
  doc::Drawing& d = *target->drawing;
  if (doc::iequals(name, "Standard")) return std::unexpected(bad("dimstyle.delete", "the Standard style cannot be deleted"));
  if (doc::iequals(name, styles::current_dim_style(d)))
    return std::unexpected(bad("dimstyle.delete", "the current dimension style cannot be deleted"));
  if (!styles::dim_style_users(d, name).empty() || !styles::dim_style_users_in_blocks(d, name).empty())
    return std::unexpected(bad("dimstyle.delete", fmt::format("dimension style `{}` is in use", name)));
  if (std::erase_if(d.dim_styles, [&](const doc::DimStyle& st) { return doc::iequals(st.name, name); }) == 0)
    return std::unexpected(bad("dimstyle.delete", fmt::format("no dimension style `{}`", name)));
  return styles::dim_styles_reply(d);
}

CmdResult<Json> dimstyle_rename_op(Session& s, const Json& args) {
  const auto from = ops::arg_str(args, "from");
  if (!from) return std::unexpected(bad("dimstyle.rename", "`from` is required"));
  const auto to_given = ops::arg_str(args, "to");
  const std::string to = to_given ? std::string(doc::trim(*to_given)) : std::string();
  if (to.empty()) return std::unexpected(bad("dimstyle.rename", "`to` is required"));
  if (!styles::is_valid_dim_style_name(to)) return std::unexpected(bad("dimstyle.rename", "bad style name"));
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& d = **dr;
  if (doc::iequals(*from, "Standard")) return std::unexpected(bad("dimstyle.rename", "the Standard style cannot be renamed"));
  if (!doc::iequals(to, *from) && find_dim_style(d, to))
    return std::unexpected(bad("dimstyle.rename", fmt::format("a dimension style `{}` already exists", to)));
  doc::DimStyle* st = find_dim_style(d, *from);
  if (st == nullptr) return std::unexpected(bad("dimstyle.rename", "no such dimension style"));
  st->name = to;
  if (doc::iequals(styles::current_dim_style(d), *from)) d.header.set_text("DIMSTYLE", to);
  auto ok = rename::rename_references(
      d,
      [&](const doc::EntityKind& k) {
        const std::string* ref = styles::dim_style_ref(k);
        return ref != nullptr && doc::iequals(*ref, *from);
      },
      [&](doc::EntityKind& k) {
        if (std::string* ref = styles::dim_style_ref(k)) *ref = to;
      });
  if (!ok) return std::unexpected(ok.error());
  return styles::dim_styles_reply(d);
}

}  // namespace

std::vector<RowBinding> dim_style_op_bindings() {
  const char* doc_text = "{name, current?, <style keys or DIMxxx names>...} \u2192 dimension styles";
  return {
      op_row("dimstyle", dimstyle_op, doc_text),
      op_row("dimstyle.dimension", dimstyle_op, doc_text),
      op_row("dimstyle.list", dimstyle_list_op, "{name?} \u2192 dimension styles"),
      op_row("dimstyle.rename", dimstyle_rename_op, "{from, to} \u2192 dimension styles"),
      op_row("dimstyle.delete", dimstyle_delete_op, "{name} \u2192 dimension styles"),
      op_row("dimstyle.current", dimstyle_current_op, "{name} \u2192 dimension styles"),
  };
}

}  // namespace engine::cmd
