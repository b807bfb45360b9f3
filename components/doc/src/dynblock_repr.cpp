// Reading the representation data of a dynamic block reference: the definition it belongs to and
// the parameter values stored under its extension dictionary.
#include "doc/drawing.hpp"
#include "doc/dynamic_block.hpp"
#include "doc/text_util.hpp"
#include "doc/dynblock_tags.hpp"

namespace doc {

namespace {
using dynblock::parse_handle;
constexpr std::size_t kMaxValueEntries = 10'000;

// The n-th (0-based) tag of a code, or null.
const RawTag* nth_tag(const std::vector<RawTag>& tags, std::int32_t code, int n) {
  for (const auto& t : tags) {
    if (t.code == code && n-- == 0) return &t;
  }
  return nullptr;
}
}  // namespace

ObjectIndex object_index(const RawDxf& raw) {
  ObjectIndex index;
  index.reserve(raw.objects.size());
  for (const auto& o : raw.objects) index[o.handle] = &o;
  return index;
}

std::optional<Handle> dict_entry(const ObjectIndex& index, Handle dictionary, std::string_view name) {
  const auto it = index.find(dictionary);
  if (it == index.end()) return std::nullopt;
  return tags_entry(it->second->tags, name);
}

std::optional<Handle> tags_entry(const std::vector<RawTag>& tags, std::string_view name) {
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code != 3 || !iequals(tags[i].value, name)) continue;
    if (i + 1 >= tags.size() || (tags[i + 1].code != 360 && tags[i + 1].code != 350)) return std::nullopt;
    return parse_handle(tags[i + 1].value);
  }
  return std::nullopt;
}

std::vector<std::pair<std::string, Handle>> dict_entries(const std::vector<RawTag>& tags) {
  std::vector<std::pair<std::string, Handle>> out;
  std::optional<std::string_view> pending;
  for (const auto& t : tags) {
    if (t.code == 3) {
      pending = t.value;
    } else if (t.code == 350 || t.code == 360) {
      if (pending) {
        if (auto h = parse_handle(t.value)) out.emplace_back(std::string(*pending), *h);
      }
      pending.reset();
    }
  }
  return out;
}

std::vector<std::pair<std::string, Handle>> dict_entries(const ObjectIndex& index, Handle dictionary) {
  const auto it = index.find(dictionary);
  if (it == index.end()) return {};
  return dict_entries(it->second->tags);
}

std::optional<Vec3> tags_point(const std::vector<RawTag>& tags, int which) {
  const RawTag* x = nth_tag(tags, 10, which);
  const RawTag* y = nth_tag(tags, 20, which);
  if (!x || !y) return std::nullopt;
  const auto px = dynblock::parse_finite(x->value), py = dynblock::parse_finite(y->value);
  if (!px || !py) return std::nullopt;
  const RawTag* z = nth_tag(tags, 30, which);
  const auto pz = z ? dynblock::parse_finite(z->value) : std::nullopt;
  return Vec3{*px, *py, pz.value_or(0.0)};
}

std::optional<ParamValue> ParamValue::read_xrecord(const RawObject& record) {
  if (const RawTag* t = nth_tag(record.tags, 1, 0)) return ParamText{t->value};
  const auto first = tags_point(record.tags, 0);
  if (!first) return std::nullopt;
  if (const auto second = tags_point(record.tags, 1)) return ParamPoints{*first, *second};
  return ParamPoint{*first};
}

void ParamValue::write_xrecord(std::vector<RawTag>& tags, const ParamValue& value) {
  if (const auto* t = std::get_if<ParamText>(&value)) {
    for (auto& tag : tags) {
      if (tag.code == 1) {
        tag.value = t->value;
        return;
      }
    }
    tags.push_back({1, t->value});
    return;
  }
  std::vector<Vec3> points;
  if (const auto* p = std::get_if<ParamPoint>(&value)) points = {p->at};
  if (const auto* p = std::get_if<ParamPoints>(&value)) points = {p->base, p->end};
  for (int n = 0; n < static_cast<int>(points.size()); ++n) {
    const Vec3 p = points[static_cast<std::size_t>(n)];
    RawTag* x = const_cast<RawTag*>(nth_tag(tags, 10, n));
    RawTag* y = const_cast<RawTag*>(nth_tag(tags, 20, n));
    if (x && y) {
      x->value = format_real(p.x);
      y->value = format_real(p.y);
      if (RawTag* z = const_cast<RawTag*>(nth_tag(tags, 30, n))) z->value = format_real(p.z);
      continue;
    }
    auto at = tags.begin();
    while (at != tags.end() && at->code != 1) ++at;
    tags.insert(at, {{10, format_real(p.x)}, {20, format_real(p.y)}, {30, format_real(p.z)}});
  }
}

std::optional<ReferenceState> DynamicBlock::reference_state(const Drawing& drawing, Handle handle) {
  const EntityPtr e = drawing.entity(handle);
  const Insert* ins = e ? kind_as<Insert>(*e) : nullptr;
  if (!ins) return std::nullopt;
  const RawDxf& raw = *drawing.raw;
  const ObjectIndex index = object_index(raw);

  std::optional<Handle> rep_dict;
  if (auto it = raw.entity_extras.find(handle); it != raw.entity_extras.end()) {
    if (auto x = it->second.extension_dictionary()) rep_dict = dict_entry(index, *x, "AcDbBlockRepresentation");
  }
  if (!rep_dict) {
    if (!dynamic_block_data(drawing, ins->block)) return std::nullopt;
    const auto block = drawing.block(ins->block);
    return ReferenceState{block ? block->name : ins->block, {}};
  }

  const auto data_handle = dict_entry(index, *rep_dict, "AcDbRepData");
  const auto data = data_handle ? index.find(*data_handle) : index.end();
  if (data == index.end()) return std::nullopt;
  const RawTag* link = nth_tag(data->second->tags, 340, 0);
  const auto def_record = link ? parse_handle(link->value) : std::nullopt;
  if (!def_record) return std::nullopt;
  const auto entry = raw.referenced_entries.find(*def_record);
  if (entry == raw.referenced_entries.end() || entry->second.type != "BLOCK_RECORD") return std::nullopt;
  const auto block = drawing.block(entry->second.name);
  if (!block || !dynamic_block_data(drawing, block->name)) return std::nullopt;

  ReferenceState state{block->name, {}};
  const auto cache = dict_entry(index, *rep_dict, "AppDataCache");
  const auto values = cache ? dict_entry(index, *cache, "ACAD_ENHANCEDBLOCKDATA") : std::nullopt;
  if (!values) return state;
  auto entries = dict_entries(index, *values);
  if (entries.size() > kMaxValueEntries) entries.resize(kMaxValueEntries);
  for (const auto& [name, h] : entries) {
    const auto node = dynblock::parse_i32(name);
    const auto obj = index.find(h);
    if (!node || obj == index.end()) continue;
    if (auto v = ParamValue::read_xrecord(*obj->second)) state.values.insert_or_assign(*node, std::move(*v));
  }
  return state;
}

}  // namespace doc
