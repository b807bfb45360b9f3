// The annotation-scale state as the JSON payload of the program's VELLMORE_ANNOTATION record: current
// scale, visibility switch, annotative blocks and the scale lists of annotative entities.
#include <cmath>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "doc/annoscale.hpp"
#include "doc/block.hpp"
#include "doc/text_util.hpp"
#include "io/payload_records.hpp"

namespace io::payload {

namespace {

constexpr std::size_t kMaxAnnoItems = 1'000'000;
constexpr std::size_t kMaxScales = 1000;
constexpr std::size_t kMaxScaleName = 256;

nlohmann::ordered_json real_json(double v) { return std::isfinite(v) ? nlohmann::ordered_json(v) : nullptr; }

// nlohmann keeps the last of repeated keys; the raw text is parsed with a callback that notes repeats.
std::optional<nlohmann::json> parse_strict(std::string_view text) {
  bool repeated = false;
  std::vector<std::set<std::string>> seen;
  auto cb = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    using E = nlohmann::json::parse_event_t;
    if (event == E::object_start) seen.emplace_back();
    else if (event == E::object_end && !seen.empty()) seen.pop_back();
    else if (event == E::key && !seen.empty() && !seen.back().insert(parsed.get<std::string>()).second) repeated = true;
    (void)depth;
    return true;
  };
  nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), cb, false);
  if (j.is_discarded() || repeated) return std::nullopt;
  return j;
}

// A unit count: a number, or null where the writer met one that is not finite (the scale is then
// dropped when applied, not the whole payload).
std::optional<double> units(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return std::nullopt;
  if (it->is_null()) return std::nan("");
  if (!it->is_number()) return std::nullopt;
  return it->get<double>();
}

std::optional<doc::AnnoScale> scale_from_json(const nlohmann::json& j) {
  if (!j.is_object()) return std::nullopt;
  auto name = j.find("name");
  auto paper = units(j, "paperUnits"), drawing = units(j, "drawingUnits");
  if (name == j.end() || !name->is_string() || !paper || !drawing) return std::nullopt;
  return doc::AnnoScale{name->get<std::string>(), *paper, *drawing};
}

}  // namespace

std::optional<std::vector<std::string>> annotation_record(const doc::Drawing& d) {
  const doc::HeaderValue* canno = d.header.get("CANNOSCALE");
  const std::string* canno_text = canno ? canno->if_text() : nullptr;
  std::string cannoscale = canno_text ? *canno_text : "1:1";
  const doc::HeaderValue* all = d.header.get("ANNOALLVISIBLE");
  std::int64_t annoallvisible = all ? all->as_int().value_or(1) : 1;
  nlohmann::ordered_json blocks = nlohmann::ordered_json::array();
  for (const auto& [name, block] : d.blocks)
    if (block && block->annotative) blocks.push_back(name);
  nlohmann::ordered_json objects = nlohmann::ordered_json::array();
  auto collect = [&](const doc::EntityStore& store) {
    for (const doc::EntityPtr& e : store) {
      if (e->common.anno_scales.empty() || !doc::annoscale::annotative_capable(e->kind)) continue;
      nlohmann::ordered_json scales = nlohmann::ordered_json::array();
      for (const doc::AnnoScale& s : e->common.anno_scales) {
        nlohmann::ordered_json one;
        one["name"] = s.name;
        one["paperUnits"] = real_json(s.paper_units);
        one["drawingUnits"] = real_json(s.drawing_units);
        scales.push_back(std::move(one));
      }
      nlohmann::ordered_json object;
      object["handle"] = e->handle.to_hex();
      object["scales"] = std::move(scales);
      objects.push_back(std::move(object));
    }
  };
  collect(d.model);
  for (const doc::PaperLayout& l : d.layouts) collect(l.entities);
  if (cannoscale == "1:1" && annoallvisible == 1 && blocks.empty() && objects.empty()) return std::nullopt;
  nlohmann::ordered_json j;
  j["version"] = 1;
  j["cannoscale"] = cannoscale;
  j["annoallvisible"] = annoallvisible;
  j["blocks"] = std::move(blocks);
  j["objects"] = std::move(objects);
  return encode_record(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::optional<AnnoPayload> read_annotation(std::string_view text) {
  if (text.size() > kMaxPayloadText) return std::nullopt;
  auto j = parse_strict(text);
  if (!j || !j->is_object()) return std::nullopt;
  auto version = j->find("version");
  if (version == j->end() || !version->is_number_unsigned() || version->get<std::uint64_t>() != 1) return std::nullopt;
  AnnoPayload p;
  if (auto c = j->find("cannoscale"); c != j->end() && !c->is_null()) {
    if (!c->is_string()) return std::nullopt;
    p.cannoscale = c->get<std::string>();
  }
  if (auto a = j->find("annoallvisible"); a != j->end() && !a->is_null()) {
    if (!a->is_number_integer()) return std::nullopt;
    p.annoallvisible = a->get<std::int64_t>();
  }
  if (auto b = j->find("blocks"); b != j->end()) {
    if (!b->is_array() || b->size() > kMaxAnnoItems) return std::nullopt;
    for (const auto& name : *b) {
      if (!name.is_string()) return std::nullopt;
      p.blocks.push_back(name.get<std::string>());
    }
  }
  if (auto o = j->find("objects"); o != j->end()) {
    if (!o->is_array() || o->size() > kMaxAnnoItems) return std::nullopt;
    for (const auto& item : *o) {
      if (!item.is_object()) return std::nullopt;
      auto h = item.find("handle"), s = item.find("scales");
      if (h == item.end() || !h->is_string() || s == item.end() || !s->is_array()) return std::nullopt;
      AnnoObject object{h->get<std::string>(), {}};
      for (const auto& scale : *s) {
        auto one = scale_from_json(scale);
        if (!one) return std::nullopt;
        object.scales.push_back(std::move(*one));
      }
      p.objects.push_back(std::move(object));
    }
  }
  return p;
}

void apply_annotation(doc::Drawing& d, const AnnoPayload& p) {
  if (p.cannoscale && !doc::trim(*p.cannoscale).empty() && p.cannoscale->size() < kMaxScaleName)
    d.header.set_text("CANNOSCALE", *p.cannoscale);
  if (p.annoallvisible) d.header.set("ANNOALLVISIBLE", doc::HeaderValue(std::int64_t{*p.annoallvisible != 0 ? 1 : 0}));
  if (!p.blocks.empty()) {
    std::map<std::string, std::string> by_upper;
    for (const auto& [name, block] : d.blocks) by_upper.emplace(doc::ascii_upper(name), name);
    for (const std::string& name : p.blocks)
      if (auto it = by_upper.find(doc::ascii_upper(name)); it != by_upper.end()) {
        std::shared_ptr<const doc::Block>& block = d.blocks[it->second];
        if (!block || block->annotative) continue;
        auto marked = std::make_shared<doc::Block>(*block);
        marked->annotative = true;
        block = std::move(marked);
      }
  }
  for (const AnnoObject& o : p.objects) {
    auto h = doc::Handle::parse_hex(o.handle);
    if (!h) continue;
    doc::Entity* e = d.model.get_mut(*h);
    for (std::size_t i = 0; !e && i < d.layouts.size(); ++i) e = d.layouts[i].entities.get_mut(*h);
    if (!e || !doc::annoscale::annotative_capable(e->kind)) continue;
    std::vector<doc::AnnoScale> scales;
    for (const doc::AnnoScale& s : o.scales) {
      double q = s.drawing_units / s.paper_units;
      bool usable = !doc::trim(s.name).empty() && std::isfinite(s.paper_units) && s.paper_units > 0 &&
                    std::isfinite(s.drawing_units) && s.drawing_units > 0 && std::isfinite(q) && q > 0 &&
                    scales.size() < kMaxScales;
      for (const doc::AnnoScale& kept : scales) usable = usable && !doc::iequals(kept.name, s.name);
      if (usable) scales.push_back(s);
    }
    e->common.anno_scales = std::move(scales);
  }
}

}  // namespace io::payload
