// Evaluating a dynamic block reference: its current block is copied into a fresh anonymous
// representation block with the move and stretch actions and visibility states applied.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "doc/drawing.hpp"
#include "doc/dynamic_block.hpp"
#include "doc/text_util.hpp"
#include "doc/transform.hpp"
#include "doc/dynblock_tags.hpp"

namespace doc {

namespace {
constexpr std::int64_t kPositionKeyBase = 1'000'000;
constexpr std::size_t kHatchVertexBudget = 4'000'000;

Handle take_handle(Drawing& d) {
  const Handle h = d.next_handle();
  d.handle_seed = h.value == std::numeric_limits<std::uint64_t>::max() ? Drawing::kWrapRegion : h.value + 1;
  return h;
}

// 1005 items naming `from` name `to` instead.
void repoint_1005(std::vector<RawTag>& xdata, Handle from, Handle to) {
  for (auto& t : xdata) {
    if (t.code == 1005 && Handle::parse_hex(t.value) == from) t.value = to.to_hex();
  }
}

bool block_used_anywhere(const Drawing& d, std::string_view name) {
  if (dynblock::block_named_in(d.model, name)) return true;
  for (const auto& l : d.layouts) {
    if (dynblock::block_named_in(l.entities, name)) return true;
  }
  for (const auto& [key, b] : d.blocks) {
    if (dynblock::block_named_in(b->entities, name)) return true;
  }
  return false;
}

std::unordered_map<Handle, bool> visibility_flags(const DynamicBlockData& data, const ParamValues& working) {
  std::unordered_map<Handle, bool> out;
  for (const auto& [node, value] : working) {
    const auto* text = std::get_if<ParamText>(&value);
    if (!text) continue;
    for (const auto& p : data.parameters) {
      const auto* vis = std::get_if<VisibilityParam>(&p.kind);
      if (p.node != node || !vis) continue;
      const VisibilityState* state = nullptr;
      for (const auto& s : vis->states) {
        if (iequals(s.name, text->value)) {
          state = &s;
          break;
        }
      }
      for (const Handle h : vis->controlled) {
        out[h] = state && std::find(state->visible.begin(), state->visible.end(), h) != state->visible.end();
      }
      break;
    }
  }
  return out;
}

// Associative hatch loops follow the closed polylines they came from, within one vertex budget.
void refresh_hatches(Block& block) {
  std::unordered_map<Handle, std::vector<PolyVertex>> sources;
  for (const auto& e : block.entities) {
    if (const auto* pl = kind_as<LwPolyline>(*e); pl && pl->closed) sources[e->handle] = pl->vertices;
  }
  std::size_t budget = kHatchVertexBudget;
  std::vector<Handle> hatches;
  for (const auto& e : block.entities) {
    if (const auto* h = kind_as<Hatch>(*e); h && h->associative) hatches.push_back(e->handle);
  }
  for (const Handle hh : hatches) {
    Entity* e = block.entities.get_mut(hh);
    auto& hatch = std::get<Hatch>(e->kind);
    for (auto& loop : hatch.loops) {
      if (loop.sources.size() != 1) continue;
      const auto src = sources.find(loop.sources.front());
      if (src == sources.end() || src->second.size() > budget) continue;
      loop.vertices = src->second;
      budget -= src->second.size();
    }
  }
}

Handle definition_record(Drawing& d, std::string_view definition) {
  const RecordIdentity id{"BLOCK_RECORD", ascii_upper(definition)};
  for (const auto& [h, entry] : d.raw->referenced_entries) {
    if (entry == id) return h;
  }
  const Handle h = take_handle(d);
  d.raw_mut().referenced_entries.emplace(h, id);
  return h;
}
}  // namespace

std::optional<std::int64_t> element_tag(const std::vector<RawTag>& xdata) {
  std::size_t i = 0;
  while (i < xdata.size() && !(xdata[i].code == 1001 && xdata[i].value.size() == 16 &&
                               iequals(xdata[i].value, "AcDbBlockRepETag"))) {
    ++i;
  }
  for (++i; i < xdata.size() && xdata[i].code != 1001; ++i) {
    if (xdata[i].code != 1071) continue;
    const std::string_view s = trim(xdata[i].value);
    const std::string_view digits = !s.empty() && (s[0] == '+' || s[0] == '-') ? s.substr(1) : s;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::int64_t v = 0;
    const char* first = s[0] == '+' ? s.data() + 1 : s.data();
    const auto r = std::from_chars(first, s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
  }
  return std::nullopt;
}

std::vector<std::pair<std::int64_t, Handle>> element_tag_keys(const Drawing& drawing, const Block& block) {
  std::vector<std::pair<std::int64_t, Handle>> out;
  out.reserve(block.entities.size());
  std::int64_t pos = 0;
  for (const auto& e : block.entities) {
    auto tag = element_tag(e->common.xdata);
    if (!tag) {
      if (auto it = drawing.raw->entity_extras.find(e->handle); it != drawing.raw->entity_extras.end()) {
        tag = element_tag(it->second.xdata);
      }
    }
    out.emplace_back(tag ? *tag : kPositionKeyBase + pos, e->handle);
    ++pos;
  }
  return out;
}

DynamicBlock::Result DynamicBlock::evaluate(Drawing& drawing, Handle reference, std::string_view definition,
                                            const ParamValues& current, const ParamValues& overrides,
                                            std::int32_t changed_node) {
  const auto data = dynamic_block_data(drawing, definition);
  if (!data) return std::unexpected("Not a dynamic block reference.");
  const EntityPtr ref = drawing.entity(reference);
  if (!ref) return std::unexpected("No such object.");
  const auto* ins = kind_as<Insert>(*ref);
  if (!ins) return std::unexpected("Not a block reference.");
  const std::string old_name = ins->block;
  const Vec3 scale = ins->scale;
  const double rotation = ins->rotation;
  const auto def_block = drawing.block(definition);
  if (!def_block) return std::unexpected("The dynamic block is missing.");
  const auto cur_block = drawing.block(old_name);
  if (!cur_block) return std::unexpected("The reference's block is missing.");

  std::unordered_map<Handle, std::int64_t> definition_keys;
  for (const auto& [key, h] : element_tag_keys(drawing, *def_block)) definition_keys[h] = key;
  std::unordered_map<std::int64_t, Handle> representation_handles;
  for (const auto& [key, h] : element_tag_keys(drawing, *cur_block)) representation_handles[key] = h;

  ParamValues working = overrides;
  std::unordered_map<Handle, std::int32_t> parameter_handles;
  for (const auto& p : data->parameters) parameter_handles[p.handle] = p.node;
  std::unordered_map<Handle, std::vector<EntityMove>> moves;
  ActionTables tables{overrides, current, working, parameter_handles, definition_keys, representation_handles, moves};
  apply_actions(*data, *def_block, tables);

  std::unordered_map<Handle, bool> visible;
  for (const auto& [h, flag] : visibility_flags(*data, working)) {
    const auto key = definition_keys.find(h);
    if (key == definition_keys.end()) continue;
    const auto target = representation_handles.find(key->second);
    if (target != representation_handles.end()) visible[target->second] = flag;
  }

  const std::string new_name = drawing.unused_block_name("*U");
  auto block = std::make_shared<Block>(*cur_block);
  block->name = new_name;
  block->entities = EntityStore();
  block->anonymous = true;
  block->xref_path.reset();
  block->array.reset();
  block->units = 0;

  std::unordered_map<Handle, Handle> handle_map;
  std::vector<std::pair<Handle, Handle>> handle_order;
  for (const auto& e : cur_block->entities) {
    const Handle h = take_handle(drawing);
    handle_map[e->handle] = h;
    handle_order.emplace_back(e->handle, h);
  }

  std::unordered_map<std::string, Vec2> attdef_shifts;
  for (const auto& e : cur_block->entities) {
    const auto* def = kind_as<Attrib>(*e);
    const auto m = moves.find(e->handle);
    if (!def || m == moves.end()) continue;
    Vec2 sum;
    for (const auto& mv : m->second) sum += Vec2{mv.x, mv.y};
    if (sum.x != 0.0 || sum.y != 0.0) attdef_shifts[ascii_upper(def->tag)] = sum;
  }

  for (const auto& e : cur_block->entities) {
    Entity copy = *e;
    copy.handle = handle_map[e->handle];
    repoint_1005(copy.common.xdata, e->handle, copy.handle);
    if (auto v = visible.find(e->handle); v != visible.end()) copy.common.visible = v->second;
    if (auto m = moves.find(e->handle); m != moves.end()) {
      for (const auto& mv : m->second) apply_move(copy, mv);
    }
    if (auto* hatch = std::get_if<Hatch>(&copy.kind)) {
      for (auto& loop : hatch->loops) {
        for (auto& src : loop.sources) {
          if (auto it = handle_map.find(src); it != handle_map.end()) src = it->second;
        }
      }
    }
    block->entities.insert(std::move(copy));
  }
  refresh_hatches(*block);

  const Handle def_record = definition_record(drawing, definition);
  drawing.blocks[new_name] = block;

  RawDxf& raw = drawing.raw_mut();
  for (const auto& [old_h, new_h] : handle_order) {
    const auto it = raw.entity_extras.find(old_h);
    if (it == raw.entity_extras.end()) continue;
    KeptExtras x = it->second;
    x.has_xdictionary = false;
    x.xdictionary = Handle{};
    std::vector<Handle> reactors;
    for (const Handle r : x.reactors) {
      if (auto m = handle_map.find(r); m != handle_map.end()) reactors.push_back(m->second);
    }
    x.reactors = std::move(reactors);
    repoint_1005(x.xdata, old_h, new_h);
    raw.entity_extras.insert_or_assign(new_h, std::move(x));
  }
  KeptExtras back_link;
  back_link.xdata = {{1001, "AcDbBlockRepBTag"}, {1070, "1"}, {1005, def_record.to_hex()}};
  raw.entry_extras.insert_or_assign(RecordIdentity{"BLOCK_RECORD", ascii_upper(new_name)}, std::move(back_link));

  const auto repointed = drawing.modify_entity(reference, [&](Entity& e) {
    auto* r = std::get_if<Insert>(&e.kind);
    if (!r) return;
    r->block = new_name;
    const double c = std::cos(rotation), s = std::sin(rotation);
    for (auto& a : r->attribs) {
      const auto shift = attdef_shifts.find(ascii_upper(a.tag));
      if (shift == attdef_shifts.end()) continue;
      const double dx = shift->second.x, dy = shift->second.y;
      const double tx = dx * scale.x * c - dy * scale.y * s, ty = dx * scale.x * s + dy * scale.y * c;
      EntityKind k = a.text;
      transform(k, geom::Affine2{1, 0, 0, 1, tx, ty});
      a.text = std::get<Text>(k);
    }
  });
  if (!repointed) return std::unexpected(repointed.error().text());

  write_representation(drawing, reference, def_record, data->parameters, working, changed_node,
                       parameter_value(data->parameters, current, changed_node));

  if (!old_name.empty() && old_name.front() == '*' && !block_used_anywhere(drawing, old_name)) {
    const auto it = drawing.blocks.find(old_name);
    if (it != drawing.blocks.end()) {
      const auto removed = it->second;
      drawing.blocks.erase(it);
      RawDxf& r = drawing.raw_mut();
      r.entry_extras.erase({"BLOCK_RECORD", ascii_upper(old_name)});
      r.entry_extras.erase({"BLOCK", ascii_upper(old_name)});
      for (const auto& e : removed->entities) r.entity_extras.erase(e->handle);
    }
  }
  return {};
}

}  // namespace doc
