// MULTILEADER records from the model's multileaders, and their older-version form as separate records.
#include "io/dxf_write_mleader.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "doc/text_util.hpp"
#include "io/dxf_write.hpp"

namespace io::dxf_write {

namespace {

constexpr std::int64_t kByBlock = -1056964608;   // colour by block, the raw 32-bit value
constexpr std::int64_t kNoColour = -939524096;   // background colour: none
constexpr double kDefaultSize = 0.18, kDefaultGap = 0.09;

// What the body derives once from the multileader.
struct Derived {
  bool block = false, text = false;
  double s = 1.0;  // dogleg direction
  std::int64_t v = 0, h = 0;
  double text_height = kDefaultSize, gap = kDefaultGap;
};

Derived derive(const doc::Drawing& d, const doc::MLeader& m, const MLeaderRefs& refs) {
  Derived x;
  x.block = m.block && refs.block_handle;
  x.text = m.text && !x.block;
  if (x.block || x.text) x.s = m.landing.x > (x.block ? m.block->insert.x : m.text->insert.x) ? -1.0 : 1.0;
  if (x.text && m.text->attach != 0) {
    std::int64_t a = m.text->attach;
    x.v = a <= 3 ? 0 : a <= 6 ? 2 : 4;
    x.h = (std::min<std::int64_t>(a, 9) - 1) % 3;
  }
  const doc::MLeaderStyle* style = d.mleader_style(m.style);
  if (x.text) x.text_height = m.text->height;
  else if (style) x.text_height = style->text_height;
  if (style) x.gap = style->landing_gap;
  return x;
}

void text_group(TagWriter& b, const doc::MText& t, const MLeaderRefs& refs, const Derived& x) {
  b.push_text(304, t.contents);
  b.push_point3(11, {0, 0, 1});
  if (refs.text_style_handle) b.push_text(340, *refs.text_style_handle);
  b.push_point3(12, t.insert);
  b.push_point3(13, {std::cos(t.rotation), std::sin(t.rotation), 0});
  b.push_real(42, t.rotation);
  b.push_real(43, t.width);
  b.push_real(44, 0.0);
  b.push_real(45, t.line_spacing);
  b.push_int(170, t.line_spacing_exact ? 2 : 1);
  b.push_int(90, kByBlock);
  b.push_int(171, x.h + 1);
  b.push_int(172, 1);
  b.push_int(91, kNoColour);
  b.push_real(141, 1.5);
  b.push_int(92, 0);
  for (std::int32_t code : {291, 292, 173, 293}) b.push_int(code, 0);
  b.push_real(142, 0.0);
  b.push_real(143, 0.0);
  b.push_int(294, 0);
  b.push_int(295, 0);
}

void block_group(TagWriter& b, const doc::Drawing& d, const doc::Insert& ins, const std::string& handle) {
  b.push_text(341, handle);
  b.push_point3(14, {0, 0, 1});
  b.push_point3(15, ins.insert);
  b.push_point3(16, ins.scale);
  b.push_real(46, ins.rotation);
  b.push_int(93, kByBlock);
  geom::Vec3 base;
  if (auto def = d.block(ins.block)) base = def->base;
  double c = std::cos(ins.rotation), n = std::sin(ins.rotation);
  const geom::Vec3 s = ins.scale, p = ins.insert;
  const double m[16] = {s.x * c, -s.y * n, 0, p.x - base.x * s.x * c + base.y * s.y * n,
                        s.x * n, s.y * c,  0, p.y - base.x * s.x * n - base.y * s.y * c,
                        0,       0,        s.z, p.z - base.z * s.z,
                        0,       0,        0, 1};
  for (double v : m) b.push_real(47, v);
}

void leader_group(TagWriter& b, const doc::MLeader& m, const Derived& x) {
  b.push_text(302, "LEADER{");
  b.push_int(290, 1);
  b.push_int(291, 1);
  b.push_point3(10, m.landing);
  b.push_point3(11, {x.s, 0, 0});
  b.push_int(90, 0);
  b.push_real(40, m.dogleg);
  for (std::size_t i = 0; i < m.leaders.size(); ++i) {
    b.push_text(304, "LEADER_LINE{");
    for (const geom::Vec3& p : m.leaders[i]) b.push_point3(10, p);
    b.push_int(91, static_cast<std::int64_t>(i));
    b.push_text(305, "}");
  }
  b.push_int(271, 0);
  b.push_text(303, "}");
}

// The attribute values, each under the handle of the block's attribute definition with its tag.
void attribute_values(TagWriter& b, const doc::Drawing& d, const doc::Insert& ins) {
  auto def = d.block(ins.block);
  if (!def || ins.attribs.empty()) return;
  std::vector<std::pair<std::string, doc::Handle>> defs;
  for (const doc::EntityPtr& e : def->entities)
    if (const auto* a = doc::kind_as<doc::Attrib>(*e)) defs.emplace_back(doc::ascii_upper(a->tag), e->handle);
  std::int64_t k = 0;
  for (const doc::Attrib& a : ins.attribs) {
    std::string tag = doc::ascii_upper(a.tag);
    auto it = std::find_if(defs.begin(), defs.end(), [&](const auto& p) { return p.first == tag; });
    if (it == defs.end()) continue;
    b.push_handle(330, it->second);
    b.push_int(177, k++);
    b.push_real(44, 0.0);
    b.push_text(302, a.text.value);
  }
}

MLeaderRefs resolve(const doc::MLeader& m, const WriteContext& ctx) {
  MLeaderRefs r;
  r.style_handle = style_handle_by_name(ctx.mleader_styles, m.style);
  if (m.text)
    if (auto t = ctx.text_style_handles.find(doc::ascii_upper(m.text->style)); t != ctx.text_style_handles.end())
      r.text_style_handle = t->second;
  if (m.block)
    if (auto b = ctx.block_handles.find(doc::ascii_upper(m.block->block)); b != ctx.block_handles.end())
      r.block_handle = b->second;
  return r;
}

}  // namespace

std::string style_handle_by_name(const std::vector<std::pair<std::string, std::string>>& styles, std::string_view name) {
  auto it = std::find_if(styles.begin(), styles.end(), [&](const auto& s) { return doc::iequals(s.first, name); });
  if (it != styles.end()) return it->second;
  return styles.empty() ? std::string("0") : styles.front().second;
}

std::vector<std::pair<std::string, std::string>> kept_named_objects(const doc::RawDxf& raw, std::string_view type) {
  std::vector<std::pair<std::string, std::string>> out;
  std::unordered_set<std::string> styles;
  for (const doc::KeptObject& o : raw.objects)
    if (o.type_name == type) styles.insert(o.handle.to_hex());
  if (styles.empty()) return out;
  std::unordered_map<std::string, std::string> names;
  for (const doc::KeptObject& o : raw.objects) {
    if (o.type_name != "DICTIONARY") continue;
    std::optional<std::string> name;
    for (const doc::RawTag& t : o.tags) {
      if (t.code >= 1000) break;
      if (t.code == 3) name = t.value;
      else if ((t.code == 350 || t.code == 360) && name) {
        if (auto h = doc::Handle::parse_hex(doc::trim(t.value)); h && styles.contains(h->to_hex()))
          names.emplace(h->to_hex(), *name);
        name.reset();
      }
    }
  }
  for (const doc::KeptObject& o : raw.objects)
    if (o.type_name == type)
      if (auto it = names.find(o.handle.to_hex()); it != names.end()) out.emplace_back(it->second, it->first);
  return out;
}

quill_dxf::DxfTags mleader_body(const doc::Drawing& d, const doc::MLeader& m, const MLeaderRefs& refs) {
  const Derived x = derive(d, m, refs);
  TagWriter b;
  b.push_int(270, 2);
  b.push_text(300, "CONTEXT_DATA{");
  b.push_real(40, 1.0);
  b.push_point3(10, {m.landing.x + x.s * m.dogleg, m.landing.y, m.landing.z});
  b.push_real(41, x.text_height);
  b.push_real(140, m.arrow_size);
  b.push_real(145, x.gap);
  b.push_int(174, x.v);
  b.push_int(175, x.v);
  b.push_int(176, x.h);
  b.push_int(177, 1);
  b.push_int(290, x.text ? 1 : 0);
  if (x.text) text_group(b, *m.text, refs, x);
  b.push_int(296, x.block ? 1 : 0);
  if (x.block) block_group(b, d, *m.block, *refs.block_handle);
  b.push_point3(110, {0, 0, m.landing.z});
  b.push_point3(111, {1, 0, 0});
  b.push_point3(112, {0, 1, 0});
  b.push_int(297, 0);
  if (!m.leaders.empty()) leader_group(b, m, x);
  b.push_int(272, 9);
  b.push_int(273, 9);
  b.push_text(301, "}");
  b.push_text(340, refs.style_handle);
  b.push_int(90, 593617);
  b.push_int(170, m.leaders.empty() ? 0 : m.spline ? 2 : 1);
  b.push_int(91, kByBlock);
  b.push_int(171, -2);
  b.push_int(290, 1);
  b.push_int(291, m.dogleg > 0 ? 1 : 0);
  b.push_real(41, m.dogleg);
  b.push_real(42, m.arrow_size);
  b.push_int(172, x.block ? 1 : x.text ? 2 : 0);
  if (refs.text_style_handle) b.push_text(343, *refs.text_style_handle);
  b.push_int(173, x.v);
  b.push_int(95, x.v);
  b.push_int(174, 1);
  b.push_int(175, x.h);
  b.push_int(92, kByBlock);
  b.push_int(292, 0);
  if (x.block) {
    b.push_text(344, *refs.block_handle);
    b.push_int(93, kByBlock);
    b.push_point3(10, m.block->scale);
    b.push_real(43, m.block->rotation);
    b.push_int(176, 1);
    attribute_values(b, d, *m.block);
  }
  b.push_int(293, 0);
  b.push_int(294, 0);
  b.push_int(178, 0);
  b.push_int(179, 1);
  b.push_real(45, 1.0);
  b.push_int(271, 0);
  b.push_int(272, 9);
  b.push_int(273, 9);
  return std::move(b.tags);
}

void write_mleader(TagWriter& w, const doc::Drawing& d, const doc::Entity& e, const doc::MLeader& m,
                   std::string_view owner, bool paper, const WriteContext& ctx) {
  w.push_text(0, "MULTILEADER");
  write_entity_head(w, e, owner, paper, "AcDbMLeader", ctx);
  quill_dxf::DxfTags body = mleader_body(d, m, resolve(m, ctx));
  w.tags.insert(w.tags.end(), std::make_move_iterator(body.begin()), std::make_move_iterator(body.end()));
}

}  // namespace io::dxf_write
