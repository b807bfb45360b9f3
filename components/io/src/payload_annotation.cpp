// The annotation-scale record: written as compact JSON, read strictly and applied item by item.
#include "io/payload_annotation.hpp"

#include <cmath>
#include <unordered_map>

#include "doc/text_util.hpp"
#include "io/payload_records.hpp"
#include "json_strict.hpp"

namespace io::payload {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::size_t kMaxItems = 1'000'000, kMaxScales = 1000, kMaxScaleName = 256;

bool annotative_kind(const doc::EntityKind& k) {
  return std::holds_alternative<doc::Text>(k) || std::holds_alternative<doc::MText>(k) ||
         std::holds_alternative<doc::Insert>(k) || std::holds_alternative<doc::Dimension>(k) ||
         std::holds_alternative<doc::MLeader>(k) || std::holds_alternative<doc::Hatch>(k);
}

Json real(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

struct Bad {};

const Json& member(const Json& o, const char* key) {
  if (!o.is_object() || !o.contains(key)) throw Bad{};
  return o[key];
}
const std::string& text_of(const Json& j) {
  if (!j.is_string()) throw Bad{};
  return j.get_ref<const std::string&>();
}
double number_of(const Json& j) {
  if (!j.is_number()) throw Bad{};
  return j.get<double>();
}
// The writer writes null for a unit count that is not finite: that scale alone is dropped when applied.
double units_of(const Json& j) { return j.is_null() ? std::nan("") : number_of(j); }
const Json& array_of(const Json& j) {
  if (!j.is_array()) throw Bad{};
  return j;
}

AnnoPayload read_document(const Json& j) {
  const Json& version = member(j, "version");
  if (!version.is_number_unsigned() || version.get<std::uint64_t>() != 1) throw Bad{};
  AnnoPayload p;
  if (j.contains("cannoscale") && !j["cannoscale"].is_null()) p.cannoscale = text_of(j["cannoscale"]);
  if (j.contains("annoallvisible") && !j["annoallvisible"].is_null()) {
    const Json& v = j["annoallvisible"];
    if (!v.is_number_integer()) throw Bad{};
    p.annoallvisible = v.get<std::int64_t>();
  }
  if (j.contains("blocks"))
    for (const Json& b : array_of(j["blocks"])) p.blocks.push_back(text_of(b));
  if (j.contains("objects"))
    for (const Json& o : array_of(j["objects"])) {
      AnnoObject obj{text_of(member(o, "handle")), {}};
      for (const Json& s : array_of(member(o, "scales")))
        obj.scales.push_back({text_of(member(s, "name")), units_of(member(s, "paperUnits")),
                              units_of(member(s, "drawingUnits"))});
      p.objects.push_back(std::move(obj));
    }
  return p;
}

// Valid scales in order, each name once (ASCII case ignored), at most 1,000.
std::vector<doc::AnnoScale> valid_scales(const std::vector<doc::AnnoScale>& in) {
  std::vector<doc::AnnoScale> out;
  for (const doc::AnnoScale& s : in) {
    if (out.size() == kMaxScales) break;
    double ratio = s.drawing_units / s.paper_units;
    bool ok = std::isfinite(s.paper_units) && s.paper_units > 0 && std::isfinite(s.drawing_units) &&
              s.drawing_units > 0 && std::isfinite(ratio) && ratio > 0 && !doc::trim(s.name).empty();
    if (!ok) continue;
    bool seen = false;
    for (const doc::AnnoScale& k : out) seen = seen || doc::iequals(k.name, s.name);
    if (!seen) out.push_back(s);
  }
  return out;
}

std::int64_t whole_number(const doc::HeaderValue* v) {
  if (!v) return 1;
  if (const double* r = v->if_real(); r && (!std::isfinite(*r) || std::floor(*r) != *r)) return 1;
  return v->as_int().value_or(1);
}

}  // namespace

std::optional<std::vector<std::string>> annotation_record(const doc::Drawing& d) {
  const doc::HeaderValue* scale = d.header.get("CANNOSCALE");
  std::string cannoscale = scale && scale->if_text() ? *scale->if_text() : std::string("1:1");
  std::int64_t visible = whole_number(d.header.get("ANNOALLVISIBLE"));
  Json blocks = Json::array();
  for (const auto& [name, b] : d.blocks)
    if (b->annotative) blocks.push_back(b->name);
  Json objects = Json::array();
  auto add = [&](const doc::EntityStore& store) {
    for (const doc::EntityPtr& e : store) {
      if (e->common.anno_scales.empty() || !annotative_kind(e->kind)) continue;
      Json scales = Json::array();
      for (const doc::AnnoScale& s : e->common.anno_scales)
        scales.push_back(Json{{"name", s.name}, {"paperUnits", real(s.paper_units)}, {"drawingUnits", real(s.drawing_units)}});
      objects.push_back(Json{{"handle", e->handle.to_hex()}, {"scales", std::move(scales)}});
    }
  };
  add(d.model);
  for (const doc::PaperLayout& l : d.layouts) add(l.entities);
  if (cannoscale == "1:1" && visible == 1 && blocks.empty() && objects.empty()) return std::nullopt;
  Json j;
  j["version"] = 1;
  j["cannoscale"] = cannoscale;
  j["annoallvisible"] = visible;
  j["blocks"] = std::move(blocks);
  j["objects"] = std::move(objects);
  return encode_record(j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<AnnoPayload> read_annotation(std::string_view text) {
  if (text.size() > kMaxPayloadText) return std::nullopt;
  auto j = parse_unique_keys(text);
  if (!j) return std::nullopt;
  try {
    AnnoPayload p = read_document(*j);
    if (p.blocks.size() > kMaxItems || p.objects.size() > kMaxItems) return std::nullopt;
    return p;
  } catch (const Bad&) {
    return std::nullopt;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

void apply_annotation(doc::Drawing& d, const AnnoPayload& p) {
  if (p.cannoscale && !doc::trim(*p.cannoscale).empty() && p.cannoscale->size() < kMaxScaleName)
    d.header.set("CANNOSCALE", doc::HeaderValue(*p.cannoscale));
  if (p.annoallvisible) d.header.set("ANNOALLVISIBLE", doc::HeaderValue(std::int64_t{*p.annoallvisible != 0 ? 1 : 0}));
  if (!p.blocks.empty()) {
    std::unordered_map<std::string, std::string> by_upper;
    for (const auto& [key, b] : d.blocks) by_upper[doc::ascii_upper(b->name)] = key;
    for (const std::string& name : p.blocks) {
      auto it = by_upper.find(doc::ascii_upper(name));
      if (it == by_upper.end()) continue;
      auto& block = d.blocks.at(it->second);
      if (block->annotative) continue;
      auto copy = std::make_shared<doc::Block>(*block);
      copy->annotative = true;
      block = std::move(copy);
    }
  }
  if (p.objects.empty()) return;
  for (const AnnoObject& o : p.objects) {
    auto h = doc::Handle::parse_hex(o.handle);
    if (!h) continue;
    doc::EntityStore* store = d.model.contains(*h) ? &d.model : nullptr;
    for (auto& l : d.layouts)
      if (!store && l.entities.contains(*h)) store = &l.entities;
    if (!store) continue;
    doc::EntityPtr e = store->get(*h);
    if (!e || !annotative_kind(e->kind)) continue;
    doc::Entity copy = *e;
    copy.common.anno_scales = valid_scales(o.scales);
    store->replace(doc::make_entity(std::move(copy)));
  }
}

}  // namespace io::payload
