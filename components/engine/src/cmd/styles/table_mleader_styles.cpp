// Table styles and multileader styles: created, changed, made current and listed by operation.
#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/catalog.hpp"
#include "engine/cmd/bindings.hpp"
#include "engine/session.hpp"

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;

// The trimmed `name` when it is text that is not blank; none turns the call into a listing.
std::optional<std::string> style_name(const Json& args) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find("name");
  if (it == args.end() || !it->is_string()) return std::nullopt;
  std::string name(doc::trim(it->get_ref<const std::string&>()));
  if (name.empty()) return std::nullopt;
  return name;
}

// Sets `field` from a finite number above `floor` (or at it, when allowed); other values are left out.
void set_number(const Json& args, const char* key, double& field, bool zero_allowed) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_number()) return;
  const double v = it->get<double>();
  if (!std::isfinite(v) || v < 0 || (v == 0 && !zero_allowed)) return;
  field = v == 0 ? 0.0 : v;
}

void set_flag(const Json& args, const char* key, bool& field) {
  if (auto it = args.find(key); it != args.end() && it->is_boolean()) field = it->get<bool>();
}

bool makes_current(const Json& args) {
  auto it = args.find("current");
  return it == args.end() || !it->is_boolean() || it->get<bool>();
}

template <class Style>
Style& find_or_add(std::vector<Style>& styles, const std::string& name) {
  for (auto& st : styles)
    if (doc::iequals(st.name, name)) return st;
  Style fresh = Style::standard();
  fresh.name = name;
  styles.push_back(std::move(fresh));
  return styles.back();
}

template <class Style, class ToJson>
Json styles_reply(const doc::Drawing& d, const std::vector<Style>& styles, const char* var, ToJson to_json) {
  std::string current = "Standard";
  if (const auto* v = d.header.get(var); v && v->if_text()) current = *v->if_text();
  Json list = Json::array();
  for (const auto& st : styles) list.push_back(to_json(st));
  return Json{{"current", current}, {"styles", std::move(list)}};
}

CmdResult<void> apply_table_cell_style(Session& s, const std::string& table_style, const Json& args) {
  auto it = args.find("cellStyle");
  if (it == args.end() || !it->is_object()) return {};
  const CatalogEntry* e = catalog::find("tablestyle.cellstyle");
  if (e == nullptr) return std::unexpected(CommandError::unknown_command("tablestyle.cellstyle"));
  Json body = *it;
  body["style"] = table_style;
  auto r = e->run(s, body);
  if (!r) return std::unexpected(r.error());
  return {};
}

CmdResult<Json> tablestyle_op(Session& s, const Json& args) {
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  if (auto name = style_name(args)) {
    doc::TableStyle& st = find_or_add((*dr)->table_styles, *name);
    set_number(args, "textHeight", st.text_height, false);
    set_number(args, "margin", st.margin, true);
    set_flag(args, "title", st.title);
    set_flag(args, "header", st.header);
    if (auto ok = apply_table_cell_style(s, *name, args); !ok) return std::unexpected(ok.error());
    dr = s.active_document_mut();
    if (!dr) return std::unexpected(dr.error());
    if (makes_current(args)) (*dr)->header.set_text("CTABLESTYLE", *name);
  }
  const doc::Drawing& d = **dr;
  return styles_reply(d, d.table_styles, "CTABLESTYLE", doc::table_style_to_json);
}

CmdResult<Json> mleaderstyle_op(Session& s, const Json& args) {
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& d = **dr;
  if (auto name = style_name(args)) {
    doc::MLeaderStyle& st = find_or_add(d.mleader_styles, *name);
    set_number(args, "arrowSize", st.arrow_size, true);
    set_number(args, "textHeight", st.text_height, false);
    set_number(args, "landingGap", st.landing_gap, true);
    set_number(args, "dogleg", st.dogleg, true);
    if (auto it = args.find("textStyle"); it != args.end() && it->is_string()) st.text_style = it->get<std::string>();
    set_flag(args, "annotative", st.annotative);
    if (makes_current(args)) d.header.set_text("CMLEADERSTYLE", *name);
  }
  return styles_reply(d, d.mleader_styles, "CMLEADERSTYLE", doc::mleader_style_to_json);
}

}  // namespace

std::vector<RowBinding> table_mleader_style_bindings() {
  return {
      op_row("tablestyle", tablestyle_op,
             "{name?, textHeight?, margin?, title?, header?, cellStyle?, current?} \u2192 table styles"),
      op_row("mleaderstyle", mleaderstyle_op,
             "{name?, arrowSize?, textHeight?, landingGap?, dogleg?, textStyle?, annotative?, current?} \u2192 "
             "multileader styles"),
  };
}

}  // namespace engine::cmd
