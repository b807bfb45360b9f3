// The header path of system variables: any drawing header variable by name, and the DIMxxx names
// read from the current dimension style and written as header overrides.
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/dim_style.hpp"
#include "doc/text_util.hpp"
#include "engine/session.hpp"
#include "engine/sysvars.hpp"
#include "engine/units.hpp"

namespace engine::sysvars {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::pair<const char*, const char*> kDimKeys[] = {
    {"DIMSCALE", "scale"}, {"DIMASZ", "arrowSize"}, {"DIMEXO", "extOffset"}, {"DIMEXE", "extExtend"},
    {"DIMTXT", "textHeight"}, {"DIMGAP", "textGap"}, {"DIMDEC", "decimals"}, {"DIMADEC", "angularDecimals"},
    {"DIMLFAC", "linearFactor"}, {"DIMTAD", "textAbove"}, {"DIMTIH", "textInsideHorizontal"},
    {"DIMTOH", "textOutsideHorizontal"}, {"DIMBLK", "arrowBlock"}, {"DIMBLK1", "arrowBlock1"},
    {"DIMBLK2", "arrowBlock2"}, {"DIMTSZ", "tickSize"}, {"DIMCLRD", "dimLineColor"}, {"DIMCLRE", "extLineColor"},
    {"DIMCLRT", "textColor"}, {"DIMTFILL", "textFill"}, {"DIMTFILLCLR", "textFillColor"}, {"DIMTXSTY", "textStyle"},
    {"DIMPOST", "post"}, {"DIMCEN", "centerMark"}, {"DIMZIN", "zeroSuppression"}, {"DIMLUNIT", "linearUnit"},
    {"DIMTOL", "tolerance"}, {"DIMTP", "tolPlus"}, {"DIMTM", "tolMinus"}, {"DIMDLI", "baselineSpacing"},
    {"DIMDLE", "dimLineExtend"}, {"DIMJUST", "textJust"}, {"DIMRND", "round"}, {"DIMDSEP", "decimalSeparator"},
    {"DIMFRAC", "fractionFormat"}, {"DIMLIM", "limits"}, {"DIMTDEC", "tolDecimals"}, {"DIMTFAC", "tolScale"},
    {"DIMTZIN", "tolZeroSuppression"}, {"DIMALT", "alt"}, {"DIMALTF", "altFactor"}, {"DIMALTD", "altDecimals"},
    {"DIMAPOST", "altPost"}, {"DIMALTRND", "altRound"}, {"DIMALTU", "altUnit"}, {"DIMALTZ", "altZeroSuppression"},
    {"DIMAUNIT", "angularUnit"}, {"DIMSE1", "suppressExt1"}, {"DIMSE2", "suppressExt2"}, {"DIMSD1", "suppressDim1"},
    {"DIMSD2", "suppressDim2"}, {"DIMATFIT", "fit"}, {"DIMTIX", "textInside"}, {"DIMSOXD", "suppressOutsideArrows"},
    {"DIMTOFL", "forceLineInside"}, {"DIMTMOVE", "textMove"}, {"DIMTVP", "textVerticalPos"}, {"DIMTOLJ", "tolJust"},
    {"DIMAZIN", "angularZeroSuppression"}, {"DIMARCSYM", "arcSymbol"}, {"DIMLDRBLK", "leaderArrowBlock"},
    {"DIMLTYPE", "dimLinetype"}, {"DIMLTEX1", "extLinetype1"}, {"DIMLTEX2", "extLinetype2"},
    {"DIMLWD", "dimLineweight"}, {"DIMLWE", "extLineweight"}, {"DIMFXLON", "fixedExt"},
    {"DIMFXL", "fixedExtLength"}, {"DIMJOGANG", "jogAngle"},
};

const char* dim_key(std::string_view name) {
  for (const auto& [n, k] : kDimKeys)
    if (name == n) return k;
  return nullptr;
}

const doc::DimStyle* current_style(const doc::Drawing& d) {
  return d.dim_style(d.header.text_or("DIMSTYLE", "Standard"));
}

std::optional<doc::HeaderValue> header_value(const Json& v, const doc::HeaderValue* existing) {
  std::optional<doc::HeaderValue> candidate;
  if (v.is_boolean()) {
    candidate = doc::HeaderValue(std::int64_t{v.get<bool>() ? 1 : 0});
  } else if (v.is_number_unsigned() && !value_int(v)) {
    candidate = doc::HeaderValue(v.get<double>());
  } else if (v.is_number_integer()) {
    candidate = doc::HeaderValue(v.get<std::int64_t>());
  } else if (v.is_number_float()) {
    candidate = doc::HeaderValue(v.get<double>());
  } else if (v.is_string()) {
    const std::string& t = v.get_ref<const std::string&>();
    if (auto n = value_int(v))
      candidate = doc::HeaderValue(*n);
    else if (auto d = units::read_number(doc::trim(t)); d && std::isfinite(*d))
      candidate = doc::HeaderValue(*d);
    else
      candidate = doc::HeaderValue(t);
  } else if (v.is_array() || v.is_object()) {
    if (auto p = value_point(v)) candidate = doc::HeaderValue(geom::Vec3{p->x, p->y, 0.0});
  }
  if (!candidate) return std::nullopt;
  if (!existing) return candidate;
  switch (existing->kind()) {
    case doc::HeaderValue::Kind::Int:
      if (candidate->if_int()) return candidate;
      if (auto* r = candidate->if_real(); r && std::isfinite(*r) && std::trunc(*r) == *r && std::abs(*r) < 1e15)
        return doc::HeaderValue(static_cast<std::int64_t>(*r));
      return std::nullopt;
    case doc::HeaderValue::Kind::Real:
      if (auto r = candidate->if_int() || candidate->if_real() ? candidate->as_real() : std::nullopt)
        return doc::HeaderValue(*r);
      return std::nullopt;
    case doc::HeaderValue::Kind::Text:
      if (v.is_number_integer()) return doc::HeaderValue(v.dump());
      if (v.is_number_float()) return doc::HeaderValue(fmt::format("{}", v.get<double>()));
      if (v.is_string()) return doc::HeaderValue(v.get<std::string>());
      return std::nullopt;
    case doc::HeaderValue::Kind::Point:
      if (auto p = value_point(v)) return doc::HeaderValue(geom::Vec3{p->x, p->y, 0.0});
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Json> drawing_get(const Session& session, std::string_view name) {
  const OpenDocument* d = session.current();
  if (!d) return std::nullopt;
  if (const doc::HeaderValue* v = d->drawing->header.get(name)) return Json::parse(v->to_json().dump());
  if (const char* k = dim_key(name)) {
    const doc::DimStyle* style = current_style(*d->drawing);
    if (!style) return std::nullopt;
    const nlohmann::json j = doc::dim_style_to_json(*style);
    if (auto it = j.find(k); it != j.end()) return Json::parse(it->dump());
  }
  return std::nullopt;
}

CmdResult<void> drawing_set_value(Session& session, std::string_view name, const Json& value) {
  auto d = session.active_document_mut();
  if (!d) return std::unexpected(d.error());
  doc::Drawing& drawing = **d;
  if (const char* k = dim_key(name)) {
    const doc::DimStyle* named_style = current_style(drawing);
    doc::DimStyle style = named_style ? *named_style : doc::DimStyle::standard();
    nlohmann::json patch = nlohmann::json::object();
    patch[k] = nlohmann::json::parse(value.dump());
    if (!style.apply_json(patch).empty()) return std::unexpected(invalid_value(name));
    const nlohmann::json after = doc::dim_style_to_json(style);
    if (auto it = after.find(k); it != after.end() && it->is_number_float()) {
      drawing.header.set(name, it->get<double>());
      return {};
    }
  }
  auto stored = header_value(value, drawing.header.get(name));
  if (!stored) return std::unexpected(invalid_value(name));
  drawing.header.set(name, std::move(*stored));
  return {};
}

}  // namespace engine::sysvars
