#include <cmath>
#include <map>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/dim_style.hpp"
#include "doc/text_util.hpp"
#include "engine/cmd/bindings.hpp"
#include "engine/cmd/props/rename.hpp"
#include "engine/cmd/props/style_refs.hpp"
#include "engine/cmd/styles/text_styles.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::styles {

namespace {

using Json = nlohmann::ordered_json;

bool is_text_style_key(std::string_view key) { return doc::dimstyle::field_key(key) == "textStyle"; }

void attrib_styles(const doc::Attrib& a, std::vector<std::string>& out) {
  out.push_back(a.text.style);
  if (a.multiline) out.push_back(a.multiline->mtext.style);
}

void entity_styles(const doc::EntityKind& kind, std::vector<std::string>& out) {
  std::visit(doc::overloaded{
                 [&](const doc::Text& t) { out.push_back(t.style); },
                 [&](const doc::MText& t) { out.push_back(t.style); },
                 [&](const doc::Attrib& a) { attrib_styles(a, out); },
                 [&](const doc::Insert& i) {
                   for (const auto& a : i.attribs) attrib_styles(a, out);
                 },
                 [&](const doc::Dimension& d) {
                   for (const auto& [key, value] : d.overrides) {
                     if (!is_text_style_key(key)) continue;
                     if (value.is_number()) out.push_back(value.dump());
                     else if (value.is_string()) out.emplace_back(doc::trim(value.get_ref<const std::string&>()));
                   }
                 },
                 [&](const doc::MLeader& m) {
                   if (m.block)
                     for (const auto& a : m.block->attribs) attrib_styles(a, out);
                   if (m.text) out.push_back(m.text->style);
                 },
                 [](const auto&) {},
             },
             kind);
}

// The text style a dimension is drawn with: its own override, else its dimension style's.
std::string dimension_text_style(const doc::Dimension& d, const std::map<std::string, std::string>& by_dim_style) {
  for (const auto& [key, value] : d.overrides)
    if (is_text_style_key(key) && value.is_string()) return value.get<std::string>();
  auto it = by_dim_style.find(doc::ascii_lower(d.style));
  return it == by_dim_style.end() ? std::string("Standard") : it->second;
}

}  // namespace

std::vector<std::string> text_styles_in_use(const doc::Drawing& d) {
  std::vector<std::string> out;
  for (const auto& ds : d.dim_styles) out.push_back(ds.text_style);
  for (const auto& ms : d.mleader_styles) out.push_back(ms.text_style);
  for (const auto& ts : d.table_styles)
    for (const auto& cs : ts.cell_styles) out.push_back(cs.text_style);
  for (const auto& lt : d.linetypes)
    for (const auto& el : lt.elements)
      if (el.text_style) out.push_back(*el.text_style);
  auto walk = [&](const doc::EntityStore& store) {
    for (const auto& e : store) entity_styles(e->kind, out);
  };
  walk(d.model);
  for (const auto& l : d.layouts) walk(l.entities);
  for (const auto& [name, block] : d.blocks) walk(block->entities);
  return out;
}

CmdResult<NamedEdit> named_edit(Session& s, const char* op, const nlohmann::ordered_json& args) {
  auto name = ops::arg_str(args, "name");
  if (!name) return std::unexpected(CommandError::invalid_params_owned(op, "`name` is required"));
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  return NamedEdit{std::move(*name), &**dr};
}

CmdResult<void> refresh_dimensions_for_text_style(doc::Drawing& d, std::string_view style) {
  std::map<std::string, std::string> by_dim_style;
  for (const auto& ds : d.dim_styles) by_dim_style.emplace(doc::ascii_lower(ds.name), ds.text_style);
  return rename::rename_references(
      d,
      [&](const doc::EntityKind& k) {
        const auto* dim = std::get_if<doc::Dimension>(&k);
        return dim != nullptr && dim->block && doc::iequals(dimension_text_style(*dim, by_dim_style), style);
      },
      [](doc::EntityKind& k) {
        if (auto* dim = std::get_if<doc::Dimension>(&k)) dim->block.reset();
      });
}

}  // namespace engine::styles

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;

CommandError bad(const char* op, std::string message) {
  return CommandError::invalid_params_owned(op, std::move(message));
}

std::optional<std::string> text_arg(const Json& args, const char* key) { return ops::arg_str(args, key); }

std::optional<double> number_arg(const Json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_number()) return std::nullopt;
  const double v = it->get<double>();
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

doc::TextStyle* find_style(doc::Drawing& d, std::string_view name) {
  for (auto& st : d.text_styles)
    if (doc::iequals(st.name, name)) return &st;
  return nullptr;
}

// Keys out of range or of another type are left out on purpose: the style keeps that field.
void apply_style_fields(doc::TextStyle& st, const Json& args) {
  if (auto f = text_arg(args, "font")) {
    const std::string font(doc::trim(*f));
    if (!font.empty()) st.font = font;
  }
  if (auto b = text_arg(args, "bigFont")) st.big_font = *b;
  if (auto h = number_arg(args, "height"); h && *h >= 0.0) st.height = *h == 0.0 ? 0.0 : *h;
  if (auto w = number_arg(args, "widthFactor"); w && *w > 0.0 && *w <= 100.0) st.width_factor = *w;
  if (auto o = number_arg(args, "oblique"); o && *o >= -85.0 && *o <= 85.0) st.oblique = *o * std::numbers::pi / 180.0;
  for (auto [key, flag] : {std::pair{"backwards", &st.backwards}, std::pair{"upsideDown", &st.upside_down},
                           std::pair{"vertical", &st.vertical}, std::pair{"annotative", &st.annotative}})
    if (auto it = args.find(key); it != args.end() && it->is_boolean()) *flag = it->get<bool>();
}

CmdResult<Json> style_op(Session& s, const Json& args) {
  const auto given = text_arg(args, "name");
  if (!given) return std::unexpected(bad("style", "`name` is required"));
  const std::string name(doc::trim(*given));
  if (name.empty() || name.size() > 255) return std::unexpected(bad("style", "bad style name"));
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& d = **dr;
  doc::TextStyle* st = find_style(d, name);
  const bool created = st == nullptr;
  if (created) {
    doc::TextStyle fresh;
    fresh.name = name;
    d.text_styles.push_back(std::move(fresh));
    st = &d.text_styles.back();
  }
  const doc::TextStyle before = *st;
  apply_style_fields(*st, args);
  if (created || !(before == *st))
    if (auto ok = styles::refresh_dimensions_for_text_style(d, st->name); !ok) return std::unexpected(ok.error());
  if (auto it = args.find("current"); it == args.end() || !it->is_boolean() || it->get<bool>())
    d.header.set_text("TEXTSTYLE", name);
  return styles::text_style_listing(d);
}

CmdResult<Json> style_rename_op(Session& s, const Json& args) {
  const auto from = text_arg(args, "from");
  if (!from) return std::unexpected(bad("style.rename", "`from` is required"));
  const auto to_given = text_arg(args, "to");
  const std::string to = to_given ? std::string(doc::trim(*to_given)) : std::string();
  if (to.empty()) return std::unexpected(bad("style.rename", "`to` is required"));
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& d = **dr;
  if (doc::iequals(*from, "Standard")) return std::unexpected(bad("style.rename", "the Standard style cannot be renamed"));
  if (!doc::iequals(to, *from) && find_style(d, to))
    return std::unexpected(bad("style.rename", fmt::format("a text style `{}` already exists", to)));
  doc::TextStyle* st = find_style(d, *from);
  if (st == nullptr) return std::unexpected(bad("style.rename", "no such style"));
  st->name = to;
  if (doc::iequals(styles::current_text_style(d), *from)) d.header.set_text("TEXTSTYLE", to);
  for (auto& ds : d.dim_styles)
    if (doc::iequals(ds.text_style, *from)) ds.text_style = to;
  for (auto& ms : d.mleader_styles)
    if (doc::iequals(ms.text_style, *from)) ms.text_style = to;
  const props::TextStyleRename rename{*from, to};
  auto ok = rename::rename_references(
      d,
      [&](const doc::EntityKind& k) { return rename.touches(k); }, [&](doc::EntityKind& k) { rename.apply(k); });
  if (!ok) return std::unexpected(ok.error());
  return styles::text_style_listing(d);
}

CmdResult<Json> style_delete_op(Session& s, const Json& args) {
  auto target = styles::named_edit(s, "style.delete", args);
  if (!target) return std::unexpected(target.error());
  const std::string* name = &target->name;
  doc::Drawing& d = *target->drawing;
  if (doc::iequals(*name, "Standard")) return std::unexpected(bad("style.delete", "the Standard style cannot be deleted"));
  if (doc::iequals(*name, styles::current_text_style(d)))
    return std::unexpected(bad("style.delete", "the current text style cannot be deleted"));
  for (const auto& used : styles::text_styles_in_use(d))
    if (doc::iequals(used, *name))
      return std::unexpected(bad("style.delete", fmt::format("text style `{}` is in use", *name)));
  const auto removed = std::erase_if(d.text_styles, [&](const doc::TextStyle& st) { return doc::iequals(st.name, *name); });
  if (removed == 0) return std::unexpected(bad("style.delete", fmt::format("no text style `{}`", *name)));
  return styles::text_style_listing(d);
}

CmdResult<Json> style_current_op(Session& s, const Json& args) {
  auto target = styles::named_edit(s, "style.current", args);
  if (!target) return std::unexpected(target.error());
  const std::string* name = &target->name;
  doc::Drawing& d = *target->drawing;
  const doc::TextStyle* st = find_style(d, *name);
  if (st == nullptr) return std::unexpected(bad("style.current", fmt::format("no text style `{}`", *name)));
  d.header.set_text("TEXTSTYLE", st->name);
  return Json(nullptr);
}

}  // namespace

std::vector<RowBinding> text_style_op_bindings() {
  return {
      op_row("style", style_op,
             "{name, font?, bigFont?, height?, widthFactor?, oblique?, backwards?, upsideDown?, vertical?, annotative?, "
             "current?} \u2192 text styles"),
      op_row("style.rename", style_rename_op, "{from, to} \u2192 text styles"),
      op_row("style.delete", style_delete_op, "{name} \u2192 text styles"),
      op_row("style.current", style_current_op, "{name} \u2192 null"),
  };
}

}  // namespace engine::cmd
