#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/cmd/blocks/blocks.hpp"
#include "engine/cmd/draw.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::blocks {

namespace {

using Json = nlohmann::ordered_json;

CommandError bad(std::string message) { return CommandError::invalid_params_owned("attdef", std::move(message)); }

struct StyleValues {
  std::string name;
  double width_factor = 1.0;
  double oblique = 0.0;
};

StyleValues current_text_style(const doc::Drawing& d) {
  const std::string name = d.header.text_or("TEXTSTYLE", "Standard");
  if (const doc::TextStyle* st = d.text_style(name)) return {st->name, st->width_factor, st->oblique};
  return {name, 1.0, 0.0};
}

double text_size(const doc::Drawing& d) {
  const auto* v = d.header.get("TEXTSIZE");
  std::optional<double> h;
  if (v) {
    if (const std::string* t = v->if_text()) {
      try {
        h = std::stod(std::string(doc::trim(*t)));
      } catch (...) {
      }
    } else {
      h = v->as_real();
    }
  }
  return h && std::isfinite(*h) ? *h : 0.2;
}

}  // namespace

std::optional<std::pair<doc::HAlign, doc::VAlign>> text_justification_from_keyword(std::string_view keyword) {
  using H = doc::HAlign;
  using V = doc::VAlign;
  static const std::vector<std::tuple<std::string_view, H, V>> table = {
      {"L", H::Left, V::Baseline},   {"LEFT", H::Left, V::Baseline},     {"C", H::Center, V::Baseline},
      {"CENTER", H::Center, V::Baseline}, {"R", H::Right, V::Baseline},  {"RIGHT", H::Right, V::Baseline},
      {"A", H::Aligned, V::Baseline}, {"ALIGN", H::Aligned, V::Baseline}, {"M", H::Middle, V::Baseline},
      {"MIDDLE", H::Middle, V::Baseline}, {"F", H::Fit, V::Baseline},    {"FIT", H::Fit, V::Baseline},
      {"TL", H::Left, V::Top},       {"TC", H::Center, V::Top},          {"TR", H::Right, V::Top},
      {"ML", H::Left, V::Middle},    {"MC", H::Center, V::Middle},       {"MR", H::Right, V::Middle},
      {"BL", H::Left, V::Bottom},    {"BC", H::Center, V::Bottom},       {"BR", H::Right, V::Bottom}};
  const std::string k = doc::ascii_upper(keyword);
  for (const auto& [word, h, v] : table)
    if (word == k) return std::pair{h, v};
  return std::nullopt;
}

CmdResult<Json> attdef_op(Session& session, const Json& args) {
  if (!args.is_object() || !args.contains("tag") || !args["tag"].is_string())
    return std::unexpected(bad("`tag` is required"));
  const std::string tag = args["tag"].get<std::string>();
  if (tag.empty() || tag.find(' ') != std::string::npos) return std::unexpected(bad("tag must be non-empty without spaces"));
  auto at = ops::required_point("attdef", args, "at");
  if (!at) return std::unexpected(at.error());
  const OpenDocument* od = session.current();
  if (!od) return std::unexpected(CommandError::no_document());
  const doc::Drawing& d = *od->drawing;
  double height = text_size(d);
  if (auto it = args.find("height"); it != args.end() && it->is_number() && std::isfinite(it->get<double>()))
    height = it->get<double>();
  std::string justify = "L";
  if (auto it = args.find("justify"); it != args.end() && !it->is_null()) {
    if (!it->is_string()) return std::unexpected(bad("`justify` must be a string, got " + it->dump()));
    justify = std::string(doc::trim(it->get_ref<const std::string&>()));
  }
  auto just = text_justification_from_keyword(justify);
  if (!just) return std::unexpected(bad("unknown justification"));
  if (just->first == doc::HAlign::Aligned || just->first == doc::HAlign::Fit)
    return std::unexpected(
        bad("Align and Fit need two points, which attdef doesn't take yet; use L, C, R, M or TL \xE2\x80\xA6 BR"));
  StyleValues style = current_text_style(d);
  if (auto it = args.find("style"); it != args.end() && !it->is_null()) {
    if (!it->is_string()) return std::unexpected(bad("`style` must be a string, got " + it->dump()));
    const doc::TextStyle* st = d.text_style(it->get_ref<const std::string&>());
    if (!st) return std::unexpected(bad("no text style \"" + it->get<std::string>() + "\""));
    style = {st->name, st->width_factor, st->oblique};
  }
  doc::Attrib a;
  a.tag = doc::ascii_upper(tag);
  a.prompt = ops::arg_str(args, "prompt").value_or(tag);
  a.text.value = ops::arg_str(args, "default").value_or("");
  a.text.insert = geom::Vec3{at->x, at->y, 0.0};
  if (just->first != doc::HAlign::Left || just->second != doc::VAlign::Baseline) a.text.align_pt = a.text.insert;
  a.text.height = height;
  a.text.width_factor = style.width_factor;
  a.text.oblique = style.oblique;
  a.text.style = style.name;
  a.text.halign = just->first;
  a.text.valign = just->second;
  a.invisible = ops::arg_bool(args, "invisible", false);
  auto h = cmd::add_with_current_props(session, std::move(a));
  if (!h) return std::unexpected(h.error());
  return ops::handle_result(*h);
}

}  // namespace engine::blocks
