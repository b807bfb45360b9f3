// Reading a dynamic block definition out of the kept objects of its evaluation graph.
#include <unordered_map>
#include <unordered_set>

#include "doc/drawing.hpp"
#include "doc/dynblock_data.hpp"
#include "doc/text_util.hpp"
#include "doc/dynblock_tags.hpp"

namespace doc {

namespace {
using namespace dynblock;

constexpr std::size_t kMaxNodes = 10'000;

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

const RawObject* evaluation_graph(const RawDxf& raw, std::string_view block_name,
                                  const std::unordered_map<Handle, const RawObject*>& index) {
  const auto entry = raw.entry_extras.find({"BLOCK_RECORD", ascii_upper(trim(block_name))});
  if (entry == raw.entry_extras.end()) return nullptr;
  const auto xdict_handle = entry->second.extension_dictionary();
  if (!xdict_handle) return nullptr;
  const auto xdict = index.find(*xdict_handle);
  if (xdict == index.end()) return nullptr;
  const auto& tags = xdict->second->tags;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code != 3 || !iequals(tags[i].value, "ACAD_ENHANCEDBLOCK")) continue;
    if (i + 1 >= tags.size() || (tags[i + 1].code != 360 && tags[i + 1].code != 350)) return nullptr;
    const auto h = parse_handle(tags[i + 1].value);
    if (!h) return nullptr;
    const auto graph = index.find(*h);
    if (graph == index.end() || !iequals(graph->second->type_name, "ACAD_EVALUATION_GRAPH")) return nullptr;
    return graph->second;
  }
  return nullptr;
}

std::vector<std::int32_t> parameter_grips(const std::vector<SubclassGroup>& groups) {
  std::vector<std::int32_t> out;
  const auto two = group(groups, "AcDbBlock2PtParameter");
  if (!two.empty()) {
    TagCursor c(two);
    c.read_point(1010, 1020, 1030);
    c.read_point(1011, 1021, 1031);
    const std::size_t n = std::min<std::size_t>(c.counted(170), 2);
    for (std::size_t i = 0; i < n; ++i) out.push_back(c.read_int(91));
    return out;
  }
  if (has_group(groups, "AcDbBlock1PtParameter")) {
    TagCursor c(group(groups, "AcDbBlock1PtParameter"));
    c.read_point(1010, 1020, 1030);
    if (const RawTag* t = c.find(93)) {
      if (auto v = parse_i32(t->value)) out.push_back(*v);
    }
  }
  return out;
}

template <class T>
T two_point(const std::vector<SubclassGroup>& groups) {
  T p;
  TagCursor c(group(groups, "AcDbBlock2PtParameter"));
  p.base = c.read_point(1010, 1020, 1030);
  p.end = c.read_point(1011, 1021, 1031);
  return p;
}

Vec3 one_point(const std::vector<SubclassGroup>& groups) {
  TagCursor c(group(groups, "AcDbBlock1PtParameter"));
  return c.read_point(1010, 1020, 1030);
}

template <class T>
T labelled(const std::vector<SubclassGroup>& groups, std::string_view subclass) {
  T p;
  p.at = one_point(groups);
  TagCursor c(group(groups, subclass));
  p.label = c.read_text(303);
  p.description = c.read_text(304);
  return p;
}

VisibilityParam visibility(const std::vector<SubclassGroup>& groups) {
  VisibilityParam p;
  p.at = one_point(groups);
  TagCursor c(group(groups, "AcDbBlockVisibilityParameter"));
  p.label = c.read_text(301);
  p.description = c.read_text(302);
  p.controlled = counted_handles(c, 93, 331);
  p.states = read_visibility_states(c, c.counted(92));
  return p;
}

LinearParam linear(const std::vector<SubclassGroup>& groups) {
  LinearParam p = two_point<LinearParam>(groups);
  TagCursor c(group(groups, "AcDbBlockLinearParameter"));
  p.label = c.read_text(305);
  p.description = c.read_text(306);
  TagCursor two(group(groups, "AcDbBlock2PtParameter"));
  p.from_midpoint = two.read_int(177) == 1;
  c.find(307);
  p.values.flags = c.read_int(96);
  p.values.minimum = c.read_real(141);
  p.values.maximum = c.read_real(142);
  p.values.increment = c.read_real(143);
  const std::size_t n = c.counted(175);
  for (std::size_t i = 0; i < n; ++i) {
    if (auto v = c.read_real_opt(144)) p.values.list.push_back(*v);
  }
  return p;
}

ParameterKind parameter_kind(std::string_view type, const std::vector<SubclassGroup>& groups) {
  if (type == "BLOCKLINEARPARAMETER") return linear(groups);
  if (type == "BLOCKPOLARPARAMETER") return two_point<PolarParam>(groups);
  if (type == "BLOCKXYPARAMETER") return two_point<XyParam>(groups);
  if (type == "BLOCKROTATIONPARAMETER") return two_point<RotationParam>(groups);
  if (type == "BLOCKALIGNMENTPARAMETER") return two_point<AlignmentParam>(groups);
  if (type == "BLOCKFLIPPARAMETER") return two_point<FlipParam>(groups);
  if (type == "BLOCKPOINTPARAMETER") return labelled<PointParam>(groups, "AcDbBlockPointParameter");
  if (type == "BLOCKVISIBILITYPARAMETER") return visibility(groups);
  if (type == "BLOCKLOOKUPPARAMETER") return labelled<LookupParam>(groups, "AcDbBlockLookupParameter");
  if (type == "BLOCKBASEPOINTPARAMETER") return BasePointParam{one_point(groups)};
  return OtherParam{std::string(type)};
}

std::vector<ActionConnection> connections(std::span<const RawTag> tags) {
  return {{first_int(tags, 92), std::string(first_text(tags, 301))},
          {first_int(tags, 93), std::string(first_text(tags, 302))}};
}

StretchAction stretch(std::span<const RawTag> tags) {
  StretchAction a;
  TagCursor c(tags);
  const std::size_t nf = c.counted(72);
  for (std::size_t i = 0; i < nf; ++i) {
    const double x = c.read_real(1011);
    a.frame.push_back({x, c.read_real(1021)});
  }
  const std::size_t ne = c.counted(73);
  for (std::size_t i = 0; i < ne; ++i) {
    const RawTag* t = c.find(331);
    const auto h = t ? parse_handle(t->value) : std::nullopt;
    if (!h) continue;
    StretchEntity e{*h, {}};
    const std::size_t nv = c.counted(74);
    for (std::size_t k = 0; k < nv; ++k) e.vertices.push_back(c.read_int(94));
    a.vertices.push_back(std::move(e));
  }
  c.find(75);
  a.multiplier = c.read_real(140);
  a.angle_offset = c.read_real(141);
  return a;
}

LookupAction lookup(std::span<const RawTag> tags) {
  LookupAction a;
  TagCursor c(tags);
  const std::size_t rows = c.counted(92);
  const std::size_t cols = c.counted(93);
  c.find(301);
  // Without columns there are no cells (and so no rows).
  a.rows = cut_rows(read_lookup_cells(c, std::min(tags.size(), rows * cols)), cols);
  a.columns = read_lookup_columns(c, cols);
  return a;
}

DynamicAction action(const RawObject& obj, std::string_view type, const std::vector<SubclassGroup>& groups) {
  DynamicAction a;
  a.handle = obj.handle;
  TagCursor c(group(groups, "AcDbBlockAction"));
  c.find(70);
  a.selection = counted_handles(c, 71, 330);
  a.at = c.read_point(1010, 1020, 1030);
  if (type == "BLOCKMOVEACTION") {
    const auto tags = group(groups, "AcDbBlockMoveAction");
    TagCursor m(tags);
    MoveAction mv;
    mv.multiplier = m.read_real(140);
    mv.angle_offset = m.read_real(141);
    a.kind = mv;
    a.connections = connections(tags);
  } else if (type == "BLOCKSTRETCHACTION") {
    const auto tags = group(groups, "AcDbBlockStretchAction");
    a.kind = stretch(tags);
    a.connections = connections(tags);
  } else if (type == "BLOCKLOOKUPACTION") {
    a.kind = lookup(group(groups, "AcDbBlockLookupAction"));
  } else if (type == "BLOCKSCALEACTION") {
    a.kind = ScaleAction{};
  } else if (type == "BLOCKROTATEACTION") {
    a.kind = RotateAction{};
  } else if (type == "BLOCKFLIPACTION") {
    a.kind = FlipAction{};
  } else if (type == "BLOCKARRAYACTION") {
    a.kind = ArrayAction{};
  } else if (type == "BLOCKPOLARSTRETCHACTION") {
    a.kind = PolarStretchAction{};
  } else {
    a.kind = OtherAction{std::string(type)};
  }
  return a;
}
}  // namespace

std::optional<DynamicBlockData> dynamic_block_data(const Drawing& drawing, std::string_view block_name) {
  const RawDxf& raw = *drawing.raw;
  std::unordered_map<Handle, const RawObject*> index;
  index.reserve(raw.objects.size());
  for (const auto& o : raw.objects) index[o.handle] = &o;
  const RawObject* graph = evaluation_graph(raw, block_name, index);
  if (!graph) return std::nullopt;

  std::vector<const RawObject*> nodes;
  std::unordered_set<Handle> seen;
  std::size_t taken = 0;
  for (const auto& t : group(split_groups(graph->tags), "AcDbEvalGraph")) {
    if (t.code != 360) continue;
    const auto h = parse_handle(t.value);
    if (!h) continue;
    if (++taken > kMaxNodes) break;
    if (!seen.insert(*h).second) continue;
    if (auto it = index.find(*h); it != index.end()) nodes.push_back(it->second);
  }

  DynamicBlockData out;
  for (const RawObject* node : nodes) {
    const auto groups = split_groups(node->tags);
    TagCursor expr(group(groups, "AcDbEvalExpr"));
    const std::int32_t id = expr.read_int(90);
    const std::string element(first_text(group(groups, "AcDbBlockElement"), 300));
    const std::string type = ascii_upper(node->type_name);
    if (type.size() >= 9 && ends_with(type, "PARAMETER")) {
      DynamicParameter p;
      p.node = id;
      p.handle = node->handle;
      p.element = element;
      TagCursor bp(group(groups, "AcDbBlockParameter"));
      p.show_properties = bp.read_int(280) != 0;
      p.grips = parameter_grips(groups);
      p.kind = parameter_kind(type, groups);
      out.parameters.push_back(std::move(p));
    } else if (type.size() >= 6 && ends_with(type, "ACTION")) {
      DynamicAction a = action(*node, type, groups);
      a.node = id;
      a.name = element;
      out.actions.push_back(std::move(a));
    } else {
      if (type.size() >= 4 && ends_with(type, "GRIP")) out.grips.push_back({id, node->handle});
      out.other.push_back(node->type_name);
    }
  }
  return out;
}

}  // namespace doc
