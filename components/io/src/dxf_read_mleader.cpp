// MULTILEADER records into multileaders: the record's groups are walked level by level (top, context
// data, leader, leader line) within fixed limits, then turned into leaders and one content.
#include "io/dxf_read_mleader.hpp"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "doc/text_util.hpp"
#include "io/dxf_raw_lookup.hpp"
#include "io/dxf_read_ocs.hpp"
#include "io/dxf_tags_read.hpp"

namespace io::dxf_read {

using quill_dxf::DxfTag;
using quill_dxf::TagSpan;

namespace {

constexpr std::size_t kMaxLeaders = 256, kMaxLines = 4096, kMaxVertices = 100'000, kMaxAttribs = 4096;
constexpr double kDefaultSize = 0.18;

double real(const DxfTag& t) {
  double v = t.value.as_f64();
  return std::isfinite(v) ? v : 0.0;
}

bool starts_with_word(const DxfTag& t, std::string_view word) {
  std::string text = t.value.to_text();
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  return std::string_view(text).substr(i).starts_with(word);
}

// Sets x, y or z of an optional point from the codes c, c+10, c+20; y or z alone start at (0, 0, 0).
bool set_point(std::optional<geom::Vec3>& p, std::int32_t base, const DxfTag& t) {
  std::int32_t axis = t.code == base ? 0 : t.code == base + 10 ? 1 : t.code == base + 20 ? 2 : -1;
  if (axis < 0) return false;
  if (!p) p = geom::Vec3{};
  (axis == 0 ? p->x : axis == 1 ? p->y : p->z) = real(t);
  return true;
}

// Where the walk is in the record's nesting.
enum class Level : std::uint8_t { Top, Context, Leader, Line };

struct Walk {
  MLeaderRecord r;
  Level level = Level::Top;
  MLeaderLeader* leader = nullptr;  // the kept leader being read, or none
  std::vector<geom::Vec3>* line = nullptr;
  std::size_t lines = 0, vertices = 0;
  std::optional<std::string> pending_attrib;
  bool left_from_context = false, right_from_context = false;

  void top(const DxfTag& t) {
    switch (t.code) {
      case 170: r.leader_type = t.value.as_int(); return;
      case 41: r.dogleg = real(t); return;
      case 42: r.arrow_size = real(t); return;
      case 172: r.content_type = t.value.as_int(); return;
      case 43: r.block_rotation = real(t); return;
      case 173: if (!left_from_context) r.left_attachment = t.value.as_int(); return;
      case 95: if (!right_from_context) r.right_attachment = t.value.as_int(); return;
      case 291: r.dogleg_enabled = t.value.as_int() != 0; return;
      case 340: r.style = mleader_handle_text(t); return;
      case 343: r.text_style = mleader_handle_text(t); return;
      case 344: r.block = mleader_handle_text(t); return;
      case 330: pending_attrib = mleader_handle_text(t); return;
      case 302:
        if (pending_attrib && r.attribs.size() < kMaxAttribs) r.attribs.emplace_back(*pending_attrib, t.value.to_text());
        pending_attrib.reset();
        return;
      case 300:
        if (starts_with_word(t, "CONTEXT_DATA")) level = Level::Context;
        return;
      default: set_point(r.block_scale, 10, t);
    }
  }

  void context(const DxfTag& t) {
    switch (t.code) {
      case 41: r.text_height = real(t); return;
      case 140: r.context_arrow_size = real(t); return;
      case 42: r.text_rotation = real(t); return;
      case 43: r.text_width = real(t); return;
      case 45: r.line_spacing = real(t); return;
      case 170: r.line_spacing_style = t.value.as_int(); return;
      case 171: r.text_attachment = t.value.as_int(); return;
      case 174: r.left_attachment = t.value.as_int(), left_from_context = true; return;
      case 175: r.right_attachment = t.value.as_int(), right_from_context = true; return;
      case 46: r.context_block_rotation = real(t); return;
      case 290: r.has_text = t.value.as_int() != 0; return;
      case 296: r.has_block = t.value.as_int() != 0; return;
      case 304: r.text_contents = t.value.to_text(); return;
      case 340: r.context_text_style = mleader_handle_text(t); return;
      case 341: r.context_block = mleader_handle_text(t); return;
      case 301: level = Level::Top; return;
      case 302:
        if (!starts_with_word(t, "LEADER")) return;
        level = Level::Leader;
        leader = nullptr;
        if (r.leaders.size() < kMaxLeaders) leader = &r.leaders.emplace_back();
        return;
      default:
        set_point(r.base_point, 10, t) || set_point(r.text_location, 12, t) || set_point(r.text_direction, 13, t) ||
            set_point(r.block_position, 15, t) || set_point(r.context_block_scale, 16, t);
    }
  }

  void in_leader(const DxfTag& t) {
    switch (t.code) {
      case 40: if (leader) leader->dogleg = real(t); return;
      case 303: level = Level::Context; return;
      case 301: level = Level::Top; return;
      case 304:
        if (!starts_with_word(t, "LEADER_LINE")) return;
        level = Level::Line;
        line = nullptr;
        if (leader && lines < kMaxLines) {
          line = &leader->lines.emplace_back();
          ++lines;
        }
        return;
      default:
        if (leader) set_point(leader->last_point, 10, t);
    }
  }

  void in_line(const DxfTag& t) {
    switch (t.code) {
      case 305: level = Level::Leader; return;
      case 303: level = Level::Context; return;
      case 301: level = Level::Top; return;
      case 10:
        if (line && vertices < kMaxVertices) {
          line->push_back({real(t), 0.0, 0.0});
          ++vertices;
        }
        return;
      case 20: if (line && !line->empty()) line->back().y = real(t); return;
      case 30: if (line && !line->empty()) line->back().z = real(t); return;
      default: return;
    }
  }
};

TagSpan mleader_part(TagSpan tags) {
  std::optional<std::size_t> last;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code != 100) continue;
    if (tags[i].value.to_text() == "AcDbMLeader") return tags.subspan(i + 1);
    last = i;
  }
  return last ? tags.subspan(*last + 1) : tags;
}

// Row offset of an attachment type: the rows of the nine attachment points.
std::uint8_t row_offset(std::int64_t type) {
  if (type == 2 || type == 9) return 3;
  if (type >= 3 && type <= 5) return 6;
  return 0;
}

std::optional<std::string> name_of(const std::unordered_map<std::string, std::string>& names,
                                   const std::optional<std::string>& first, const std::optional<std::string>& second) {
  for (const auto* h : {&first, &second}) {
    if (!*h) continue;
    auto it = names.find(**h);
    if (it != names.end()) return it->second.empty() ? std::nullopt : std::optional(it->second);
  }
  return std::nullopt;
}

doc::MText text_content(const MLeaderRecord& r, geom::Vec3 landing) {
  doc::MText m;
  m.insert = r.text_location.value_or(landing);
  if (r.text_direction && (r.text_direction->x != 0.0 || r.text_direction->y != 0.0))
    m.rotation = norm_angle(std::atan2(r.text_direction->y, r.text_direction->x));
  else
    m.rotation = r.text_rotation.value_or(0.0);
  m.width = r.text_width && *r.text_width > 0 ? *r.text_width : 0.0;
  m.height = r.text_height && *r.text_height > 0 ? *r.text_height : kDefaultSize;
  m.line_spacing = r.line_spacing && *r.line_spacing > 0 ? *r.line_spacing : 1.0;
  m.line_spacing_exact = r.line_spacing_style == 2;
  m.contents = r.text_contents.value_or("");
  std::int64_t column = std::clamp<std::int64_t>(r.text_attachment.value_or(1), 1, 3);
  const auto& first = landing.x <= m.insert.x ? r.left_attachment : r.right_attachment;
  const auto& second = landing.x <= m.insert.x ? r.right_attachment : r.left_attachment;
  std::uint8_t row = first ? row_offset(*first) : second ? row_offset(*second) : 0;
  m.attach = static_cast<std::uint8_t>(row + column);
  return m;
}

doc::Insert block_content(const MLeaderRecord& r, geom::Vec3 landing) {
  doc::Insert ins;
  geom::Vec3 s = r.context_block_scale.value_or(r.block_scale.value_or(geom::Vec3{1, 1, 1}));
  for (double* c : {&s.x, &s.y, &s.z})
    if (*c == 0.0) *c = 1.0;
  ins.scale = s;
  ins.insert = r.block_position.value_or(landing);
  ins.rotation = r.context_block_rotation.value_or(r.block_rotation.value_or(0.0));
  return ins;
}

std::string upper_handle(std::string_view text) { return doc::ascii_upper(doc::trim(text)); }

}  // namespace

std::optional<std::string> mleader_handle_text(const DxfTag& tag) {
  std::string h = upper_handle(tag.value.to_text());
  if (h.empty() || h == "0") return std::nullopt;
  return h;
}

MLeaderRecord read_mleader_record(TagSpan tags) {
  Walk w;
  for (const DxfTag& t : mleader_part(tags)) {
    if (t.code >= 1000) break;
    switch (w.level) {
      case Level::Top: w.top(t); break;
      case Level::Context: w.context(t); break;
      case Level::Leader: w.in_leader(t); break;
      case Level::Line: w.in_line(t); break;
    }
  }
  return std::move(w.r);
}

doc::MLeader convert_mleader(TagSpan tags, doc::Handle handle, DxfReadState& state) {
  MLeaderRecord r = read_mleader_record(tags);
  doc::MLeader m;
  if (r.leader_type != 0) {
    for (std::size_t i = 0; i < r.leaders.size(); ++i) {
      const MLeaderLeader& l = r.leaders[i];
      for (const auto& line : l.lines) {
        if (line.empty()) continue;
        auto& pl = m.leaders.emplace_back(line);
        if (i > 0 && l.last_point) pl.push_back(*l.last_point);
      }
    }
  }
  std::optional<geom::Vec3> landing;
  for (const MLeaderLeader& l : r.leaders)
    if (!landing && l.last_point) landing = l.last_point;
  if (!landing) landing = r.base_point ? r.base_point : r.text_location ? r.text_location : r.block_position;
  m.landing = landing.value_or(geom::Vec3{});
  if (!m.leaders.empty() && r.dogleg_enabled != false) {
    std::optional<double> d;
    for (const MLeaderLeader& l : r.leaders)
      if (!d && l.dogleg) d = l.dogleg;
    m.dogleg = std::max(0.0, d.value_or(r.dogleg.value_or(0.0)));
  }
  m.arrow_size = kDefaultSize;
  if (r.arrow_size && *r.arrow_size > 0) m.arrow_size = *r.arrow_size;
  if (r.context_arrow_size && *r.context_arrow_size > 0) m.arrow_size = *r.context_arrow_size;
  m.spline = r.leader_type == 2;
  bool block = r.has_block ? *r.has_block : r.content_type == 1;
  bool text = !block && (r.has_text ? *r.has_text : r.content_type == 2);
  if (block) {
    if (auto name = name_of(state.block_record_names, r.context_block, r.block)) {
      doc::Insert ins = block_content(r, m.landing);
      ins.block = *name;
      state.referenced_blocks.insert(doc::ascii_upper(*name));
      m.block = std::move(ins);
    }
  } else if (text) {
    doc::MText t = text_content(r, m.landing);
    if (auto name = name_of(state.text_style_names, r.context_text_style, r.text_style)) t.style = *name;
    m.text = std::move(t);
  }
  state.mleader_refs.push_back({handle, std::move(r.attribs), std::move(r.style)});
  return m;
}

std::unordered_map<std::string, std::string> object_names(const std::vector<quill_dxf::DxfSection>& sections,
                                                          std::string_view type) {
  std::unordered_set<std::string> objects;
  std::unordered_map<std::string, std::string> names;
  for (const auto& s : sections) {
    if (s.name != "OBJECTS") continue;
    auto records = quill_dxf::records(s.tags);
    for (const auto& rec : records)
      if (rec.kind == type)
        if (auto h = tag_text(rec.tags, 5)) objects.insert(upper_handle(*h));
    for (const auto& rec : records) {
      if (rec.kind != "DICTIONARY") continue;
      std::optional<std::string> name;
      for (const DxfTag& t : rec.tags) {
        if (t.code == 3) name = t.value.to_text();
        else if ((t.code == 350 || t.code == 360) && name) {
          std::string h = upper_handle(t.value.to_text());
          if (objects.contains(h)) names.emplace(h, *name);
          name.reset();
        }
      }
    }
  }
  return names;
}

void finish_mleaders(const std::vector<quill_dxf::DxfSection>& sections, const DxfReadState& state, doc::Drawing& d) {
  if (state.mleader_refs.empty()) return;
  const auto style_names = object_names(sections, "MLEADERSTYLE");
  // Attribute definition handle -> tag, over the block definitions.
  std::unordered_map<std::uint64_t, std::string> attdef_tags;
  bool any_attribs = false;
  for (const MLeaderRef& ref : state.mleader_refs) any_attribs = any_attribs || !ref.attribs.empty();
  if (any_attribs)
    for (const auto& [name, b] : d.blocks)
      for (const doc::EntityPtr& e : b->entities)
        if (const auto* a = doc::kind_as<doc::Attrib>(*e)) attdef_tags.emplace(e->handle.value, a->tag);
  std::unordered_map<std::uint64_t, const MLeaderRef*> refs;
  for (const MLeaderRef& ref : state.mleader_refs) refs.emplace(ref.entity.value, &ref);
  change_read_entities<doc::MLeader>(d, refs, [&](doc::MLeader& m, const MLeaderRef* ref) {
    if (ref->style_handle)
      if (auto n = style_names.find(*ref->style_handle); n != style_names.end()) m.style = n->second;
    if (!m.block) return;
    for (const auto& [h, text] : ref->attribs) {
      auto handle = doc::Handle::parse_hex(h);
      auto tag = handle ? attdef_tags.find(handle->value) : attdef_tags.end();
      if (tag == attdef_tags.end()) continue;
      doc::Attrib a;
      a.tag = tag->second;
      a.text.value = text;
      m.block->attribs.push_back(std::move(a));
    }
  });
}

}  // namespace io::dxf_read
