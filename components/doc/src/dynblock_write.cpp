// Writing the representation data of a dynamic block reference after an evaluation: the tree
// under its extension dictionary, one value record per parameter value and the history record.
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <unordered_set>

#include "doc/drawing.hpp"
#include "doc/dynamic_block.hpp"
#include "doc/text_util.hpp"
#include "dynblock_internal.hpp"
#include "doc/dynblock_tags.hpp"

namespace doc {

namespace {
using dynblock::parse_handle;

Handle take_handle(Drawing& d) {
  const Handle h = d.next_handle();
  d.handle_seed = h.value == std::numeric_limits<std::uint64_t>::max() ? Drawing::kWrapRegion : h.value + 1;
  return h;
}

template <class Raw>
auto first_object(Raw& raw, Handle h) -> decltype(&raw.objects.front()) {
  for (auto& o : raw.objects) {
    if (o.handle == h) return &o;
  }
  return nullptr;
}

std::optional<Handle> object_entry(const RawDxf& raw, std::optional<Handle> dict, std::string_view name) {
  if (!dict) return std::nullopt;
  const RawObject* o = first_object(raw, *dict);
  return o ? tags_entry(o->tags, name) : std::nullopt;
}

// Value records of other references of the same definition, by entry name: the first seen wins.
std::map<std::string, std::vector<RawTag>> sibling_templates(const RawDxf& raw, Handle definition_record) {
  const ObjectIndex index = object_index(raw);
  std::map<std::string, std::vector<RawTag>> out;
  std::unordered_set<Handle> used;
  for (const auto& o : raw.objects) {
    if (!iequals(o.type_name, "DICTIONARY")) continue;
    const auto data = tags_entry(o.tags, "AcDbRepData");
    const auto data_obj = data ? index.find(*data) : index.end();
    if (data_obj == index.end()) continue;
    bool same = false;
    for (const auto& t : data_obj->second->tags) {
      if (t.code == 340 && parse_handle(t.value) == definition_record) {
        same = true;
        break;
      }
    }
    if (!same) continue;
    const auto cache = tags_entry(o.tags, "AppDataCache");
    const auto values = cache ? dict_entry(index, *cache, "ACAD_ENHANCEDBLOCKDATA") : std::nullopt;
    if (!values) continue;
    for (const auto& [name, h] : dict_entries(index, *values)) {
      if (out.contains(name) || used.contains(h)) continue;
      const auto rec = index.find(h);
      if (rec == index.end() || !iequals(rec->second->type_name, "XRECORD")) continue;
      out.emplace(name, rec->second->tags);
      used.insert(h);
    }
  }
  return out;
}

// Plain signed decimal, no white space.
std::optional<std::int32_t> node_name(std::string_view name) {
  if (name.empty() || name != trim(name)) return std::nullopt;
  return dynblock::parse_i32(name);
}

// The definition's own value of a parameter, written into a template's tags.
void fill_definition_value(std::vector<RawTag>& tags, const DynamicParameter* p,
                           const std::map<std::string, std::string>& rows) {
  if (!p) return;
  if (const auto* l = std::get_if<LookupParam>(&p->kind)) {
    ParamValue::write_xrecord(tags, ParamPoint{l->at});
    if (auto r = rows.find(ascii_upper(l->label)); r != rows.end()) ParamValue::write_xrecord(tags, ParamText{r->second});
  } else if (const auto* b = std::get_if<BasePointParam>(&p->kind)) {
    ParamValue::write_xrecord(tags, ParamPoint{b->at});
  }
  if (const auto* t = two_points(p->kind)) ParamValue::write_xrecord(tags, ParamPoints{t->base, t->end});
  std::visit(overloaded{
                 [&](const PointParam& t) { ParamValue::write_xrecord(tags, ParamPoint{t.at}); },
                 [&](const VisibilityParam& t) {
                   ParamValue::write_xrecord(tags, ParamText{t.states.empty() ? std::string() : t.states.front().name});
                 },
                 [](const auto&) {},
             },
             p->kind);
}

Vec3 default_at(const DynamicParameter* p) {
  if (!p) return {};
  return std::visit(overloaded{[](const PointParam& t) { return t.at; }, [](const VisibilityParam& t) { return t.at; },
                               [](const LookupParam& t) { return t.at; }, [](const BasePointParam& t) { return t.at; },
                               [](const auto&) { return Vec3{}; }},
                    p->kind);
}

std::vector<DynamicProperty> definition_rows(const Drawing& drawing, Handle reference, Handle definition_record,
                                             const std::vector<DynamicParameter>& parameters) {
  const auto entry = drawing.raw->referenced_entries.find(definition_record);
  const EntityPtr e = drawing.entity(reference);
  const auto* ins = e ? kind_as<Insert>(*e) : nullptr;
  if (entry == drawing.raw->referenced_entries.end() || !ins) return {};
  const auto block = drawing.block(entry->second.name);
  if (!block) return {};
  auto data = dynamic_block_data(drawing, block->name);
  if (!data) return {};
  data->parameters = parameters;
  return property_rows(drawing, *ins, ReferenceState{block->name, {}}, *data);
}

double distance3(Vec3 a, Vec3 b) {
  const Vec3 d = b - a;
  return std::hypot(std::hypot(d.x, d.y), d.z);
}
}  // namespace

RawObject make_dictionary(Handle handle, Handle owner, const std::vector<std::pair<std::string, Handle>>& entries) {
  RawObject o;
  o.type_name = "DICTIONARY";
  o.handle = handle;
  o.tags = {{5, handle.to_hex()}, {330, owner.to_hex()}, {100, "AcDbDictionary"}, {280, "1"}, {281, "1"}};
  for (const auto& [name, h] : entries) {
    o.tags.push_back({3, name});
    o.tags.push_back({360, h.to_hex()});
  }
  return o;
}

void adopt_tags(std::vector<RawTag>& tags, Handle handle, Handle owner) {
  std::vector<RawTag> kept;
  kept.reserve(tags.size() + 2);
  bool in_group = false;
  for (auto& t : tags) {
    if (t.code == 102) {
      in_group = t.value.starts_with("{");
      continue;
    }
    if (in_group || t.code == 5 || t.code == 330) continue;
    kept.push_back(std::move(t));
  }
  auto marker = std::find_if(kept.begin(), kept.end(), [](const RawTag& t) { return t.code == 100; });
  kept.insert(marker, {330, owner.to_hex()});
  kept.insert(kept.begin(), {5, handle.to_hex()});
  tags = std::move(kept);
}

void DynamicBlock::write_representation(Drawing& drawing, Handle reference, Handle definition_record,
                                        const std::vector<DynamicParameter>& parameters, const ParamValues& values,
                                        std::int32_t changed_node, const std::optional<ParamValue>& previous) {
  // 1. The existing tree.
  std::optional<Handle> xdict;
  if (auto it = drawing.raw->entity_extras.find(reference); it != drawing.raw->entity_extras.end()) {
    xdict = it->second.extension_dictionary();
  }
  std::optional<Handle> cache, value_dict;
  {
    const RawDxf& raw = *drawing.raw;
    const auto rep = object_entry(raw, xdict, "AcDbBlockRepresentation");
    const auto c = object_entry(raw, rep, "AppDataCache");
    const auto e = object_entry(raw, c, "ACAD_ENHANCEDBLOCKDATA");
    if (e) cache = c, value_dict = e;
  }
  const auto templates = sibling_templates(*drawing.raw, definition_record);

  std::vector<RawObject> created;
  std::vector<std::pair<std::string, Handle>> noted;
  std::map<std::string, Handle> existing;
  std::vector<std::pair<std::string, std::vector<RawTag>>> template_entries;
  Handle E, C;
  if (!value_dict) {
    const bool had_xdict = xdict.has_value();
    const Handle X = had_xdict ? *xdict : take_handle(drawing);
    const Handle R = take_handle(drawing), D = take_handle(drawing);
    C = take_handle(drawing);
    E = take_handle(drawing);
    created.push_back(make_dictionary(R, X, {{"AcDbRepData", D}, {"AppDataCache", C}}));
    created.push_back(RawObject{"ACDB_BLOCKREPRESENTATION_DATA",
                                {{5, D.to_hex()},
                                 {330, R.to_hex()},
                                 {100, "AcDbBlockRepresentationData"},
                                 {70, "1"},
                                 {340, definition_record.to_hex()}},
                                D});
    created.push_back(make_dictionary(C, R, {{"ACAD_ENHANCEDBLOCKDATA", E}}));
    created.push_back(make_dictionary(E, C, {}));

    // The reference has no stored values yet, so its rows are those of the definition. (Asking the
    // reference itself would find its new anonymous block, which is no dynamic block.)
    std::map<std::string, std::string> rows;
    for (const auto& row : definition_rows(drawing, reference, definition_record, parameters)) {
      rows[ascii_upper(row.name)] = row.value;
    }
    for (const auto& [name, tags] : templates) {  // std::map: byte-wise order
      const auto node = node_name(name);
      if (!node) continue;
      std::vector<RawTag> t = tags;
      fill_definition_value(t, find_parameter(parameters, *node), rows);
      template_entries.emplace_back(name, std::move(t));
    }

    RawDxf& raw = drawing.raw_mut();
    if (RawObject* x = had_xdict ? first_object(raw, X) : nullptr) {
      x->tags.push_back({3, "AcDbBlockRepresentation"});
      x->tags.push_back({360, R.to_hex()});
    } else {
      created.push_back(make_dictionary(X, reference, {{"AcDbBlockRepresentation", R}}));
      KeptExtras& extras = raw.entity_extras[reference];
      extras.has_xdictionary = true;
      extras.xdictionary = X;
    }
  } else {
    E = *value_dict;
    C = *cache;
    RawDxf& raw = drawing.raw_mut();
    if (const RawObject* e = first_object(raw, E)) {
      for (auto& [name, h] : dict_entries(e->tags)) existing[name] = h;
    }
  }

  // 5. Value records from the templates.
  std::set<std::string> noted_names;
  for (auto& [name, tags] : template_entries) {
    if (const auto node = node_name(name)) {
      if (auto v = values.find(*node); v != values.end()) ParamValue::write_xrecord(tags, v->second);
    }
    const Handle h = take_handle(drawing);
    adopt_tags(tags, h, E);
    created.push_back(RawObject{"XRECORD", std::move(tags), h});
    noted.emplace_back(name, h);
    noted_names.insert(name);
  }

  // 6. Value records for the values.
  for (const auto& [node, value] : values) {
    const std::string name = std::to_string(node);
    if (noted_names.contains(name)) continue;
    if (auto it = existing.find(name); it != existing.end()) {
      if (RawObject* rec = first_object(drawing.raw_mut(), it->second)) ParamValue::write_xrecord(rec->tags, value);
      continue;
    }
    const Handle h = take_handle(drawing);
    std::vector<RawTag> tags;
    if (auto t = templates.find(name); t != templates.end()) {
      tags = t->second;
    } else {
      const Vec3 at = default_at(find_parameter(parameters, node));
      tags = {{100, "AcDbXrecord"}, {280, "1"}, {10, format_real(at.x)}, {20, format_real(at.y)}, {30, format_real(at.z)}};
    }
    ParamValue::write_xrecord(tags, value);
    adopt_tags(tags, h, E);
    created.push_back(RawObject{"XRECORD", std::move(tags), h});
    noted.emplace_back(name, h);
  }

  // 7. History.
  bool history_entry = false;
  Handle H;
  const auto changed = values.find(changed_node);
  const DynamicParameter* changed_param = find_parameter(parameters, changed_node);
  if (changed != values.end() && changed_param) {
    RawDxf& raw = drawing.raw_mut();
    const auto h = object_entry(raw, C, "ACAD_ENHANCEDBLOCKHISTORY");
    if (RawObject* rec = h ? first_object(raw, *h) : nullptr) {
      record_history(rec->tags, *changed_param, previous, changed->second);
    } else {
      H = take_handle(drawing);
      RawObject fresh{"XRECORD", {{5, H.to_hex()}, {330, C.to_hex()}, {100, "AcDbXrecord"}, {280, "1"}, {1070, "3"}}, H};
      record_history(fresh.tags, *changed_param, previous, changed->second);
      created.push_back(std::move(fresh));
      history_entry = true;
    }
  }

  // 8. Commit.
  RawDxf& raw = drawing.raw_mut();
  for (auto& o : created) raw.objects.push_back(std::move(o));
  if (RawObject* e = first_object(raw, E)) {
    for (const auto& [name, h] : noted) {
      e->tags.push_back({3, name});
      e->tags.push_back({360, h.to_hex()});
    }
  }
  if (history_entry) {
    if (RawObject* c = first_object(raw, C)) {
      c->tags.push_back({3, "ACAD_ENHANCEDBLOCKHISTORY"});
      c->tags.push_back({360, H.to_hex()});
    }
  }
}

void DynamicBlock::record_history(std::vector<RawTag>& tags, const DynamicParameter& p,
                                  const std::optional<ParamValue>& previous, const ParamValue& value) {
  std::vector<std::pair<std::int32_t, std::vector<RawTag>>> entries;
  const std::string node_text = std::to_string(p.node);
  if (const auto* pts = std::get_if<ParamPoints>(&value); pts && std::holds_alternative<LinearParam>(p.kind)) {
    for (std::int32_t g : p.grips) {
      if (g != 0) entries.push_back({g, {}});
    }
    entries.push_back({p.node,
                       {{1071, node_text},
                        {300, std::get<LinearParam>(p.kind).label},
                        {40, format_real(distance3(pts->base, pts->end))}}});
  } else if (const auto* text = std::get_if<ParamText>(&value)) {
    const std::string* label = nullptr;
    if (const auto* v = std::get_if<VisibilityParam>(&p.kind)) label = &v->label;
    if (const auto* l = std::get_if<LookupParam>(&p.kind)) label = &l->label;
    if (label) entries.push_back({p.node, {{1071, node_text}, {300, *label}, {1, text->value}}});
  } else if (const auto* pt = std::get_if<ParamPoint>(&value)) {
    const auto* own = std::get_if<PointParam>(&p.kind);
    if (own && !p.grips.empty() && p.grips.front() != 0) {
      const auto* prev = previous ? std::get_if<ParamPoint>(&*previous) : nullptr;
      const Vec3 a = prev ? prev->at : own->at, b = pt->at, c = own->at;
      if (distance3(a, b) > 1e-9) {
        const Vec3 d = b - c;
        const std::int32_t g = p.grips.front();
        if (std::fabs(d.x) < 1e-9 && std::fabs(d.y) < 1e-9 && std::fabs(d.z) < 1e-9) {
          entries.push_back({g, {}});
        } else {
          entries.push_back({g,
                             {{1071, std::to_string(g)},
                              {300, "GRIPLOC"},
                              {11, format_real(d.x)},
                              {21, format_real(d.y)},
                              {31, format_real(d.z)}}});
        }
      }
    }
  }
  if (entries.empty()) return;

  std::vector<RawTag> out;
  out.reserve(tags.size());
  std::size_t i = 0;
  for (; i < tags.size() && tags[i].code != 1071; ++i) out.push_back(tags[i]);
  while (i < tags.size()) {
    std::size_t end = i + 1;
    while (end < tags.size() && tags[end].code != 1071) ++end;
    const auto id = dynblock::parse_i32(tags[i].value);
    const bool replaced =
        id && std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.first == *id; });
    if (!replaced) out.insert(out.end(), tags.begin() + static_cast<std::ptrdiff_t>(i),
                              tags.begin() + static_cast<std::ptrdiff_t>(end));
    i = end;
  }
  for (auto& [id, group] : entries) out.insert(out.end(), group.begin(), group.end());
  tags = std::move(out);
}

}  // namespace doc
