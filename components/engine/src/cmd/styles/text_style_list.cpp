#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/cmd/bindings.hpp"
#include "engine/cmd/styles/text_styles.hpp"
#include "engine/session.hpp"
#include "fonts/font_face.hpp"

namespace engine::styles {

namespace {

using Json = nlohmann::ordered_json;

nlohmann::json finite_or_null(double v) { return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr); }

// One style; the keys come out sorted by name.
nlohmann::json text_style_json(const doc::TextStyle& st, std::string_view current) {
  nlohmann::json j;
  j["name"] = st.name;
  j["font"] = st.font;
  j["bigFont"] = st.big_font;
  j["height"] = finite_or_null(st.height);
  j["widthFactor"] = finite_or_null(st.width_factor);
  j["oblique"] = finite_or_null(st.oblique * 57.29577951308232);
  j["backwards"] = st.backwards;
  j["upsideDown"] = st.upside_down;
  j["vertical"] = st.vertical;
  j["annotative"] = st.annotative;
  j["current"] = doc::iequals(st.name, current);
  j["trueType"] = std::holds_alternative<fonts::OutlineFace>(fonts::load_face(st.font, "", false));
  return j;
}

}  // namespace


std::string current_text_style(const doc::Drawing& d) {
  if (const auto* v = d.header.get("TEXTSTYLE"); v && v->if_text()) return *v->if_text();
  return "Standard";
}

nlohmann::ordered_json text_style_listing(const doc::Drawing& d) {
  const std::string current = current_text_style(d);
  Json styles = Json::array();
  for (const auto& st : d.text_styles) styles.push_back(Json::parse(text_style_json(st, current).dump()));
  return Json{{"current", current}, {"styles", std::move(styles)}};
}

}  // namespace engine::styles

namespace engine::cmd {

using Json = nlohmann::ordered_json;

std::vector<RowBinding> text_style_bindings() {
  return {op_row("style.list",
                 [](Session& s, const Json&) -> CmdResult<Json> {
                   const OpenDocument* od = s.current();
                   if (!od) return std::unexpected(CommandError::no_document());
                   return styles::text_style_listing(*od->drawing);
                 },
                 "{} \u2192 text styles")};
}

}  // namespace engine::cmd
