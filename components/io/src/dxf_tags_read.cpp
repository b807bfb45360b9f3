#include "io/dxf_tags_read.hpp"

#include <cmath>

#include "doc/text_util.hpp"

namespace io {

namespace dxf_read {

using quill_dxf::DxfTag;

const DxfTag* first_tag(TagSpan tags, std::int32_t code) {
  for (const DxfTag& t : tags)
    if (t.code == code) return &t;
  return nullptr;
}

std::optional<std::int64_t> tag_int(TagSpan tags, std::int32_t code) {
  if (const DxfTag* t = first_tag(tags, code)) return t->value.as_int();
  return std::nullopt;
}

std::optional<double> tag_f64(TagSpan tags, std::int32_t code) {
  if (const DxfTag* t = first_tag(tags, code)) return t->value.as_f64();
  return std::nullopt;
}

double tag_f64_or(TagSpan tags, std::int32_t code, double fallback) {
  return tag_f64(tags, code).value_or(fallback);
}

std::optional<std::string> tag_text(TagSpan tags, std::int32_t code) {
  if (const DxfTag* t = first_tag(tags, code)) return t->value.to_text();
  return std::nullopt;
}

geom::Vec3 tag_point(TagSpan tags, std::int32_t code) {
  // One pass: the first tag of each of the three codes.
  const DxfTag* found[3] = {nullptr, nullptr, nullptr};
  for (const DxfTag& t : tags) {
    int k = t.code == code ? 0 : t.code == code + 10 ? 1 : t.code == code + 20 ? 2 : -1;
    if (k >= 0 && !found[k]) found[k] = &t;
  }
  auto v = [&](int k) { return found[k] ? found[k]->value.as_f64() : 0.0; };
  return {v(0), v(1), v(2)};
}

std::vector<geom::Vec2> tag_points(TagSpan tags, std::int32_t code) {
  std::vector<double> xs, ys;
  for (const DxfTag& t : tags) {
    if (t.code == code) xs.push_back(t.value.as_f64());
    else if (t.code == code + 10) ys.push_back(t.value.as_f64());
  }
  std::vector<geom::Vec2> out(std::min(xs.size(), ys.size()));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = {xs[i], ys[i]};
  return out;
}

geom::Vec2 dcs_point_to_wcs(TagSpan tags, std::int32_t a, std::int32_t b, double angle) {
  geom::Vec2 p{tag_f64_or(tags, a, 0.0), tag_f64_or(tags, a + 10, 0.0)};
  geom::Vec2 q{tag_f64_or(tags, b, 0.0), tag_f64_or(tags, b + 10, 0.0)};
  double c = std::cos(angle), s = std::sin(angle);
  geom::Vec2 r{p.x * c + p.y * s + q.x, -p.x * s + p.y * c + q.y};
  return r.is_finite() ? r : p;
}

std::optional<std::string> owner_text(TagSpan tags) {
  bool in_group = false;
  for (const DxfTag& t : tags) {
    if (t.code > 999) break;
    if (t.code == 102) {
      in_group = t.value.to_text().starts_with("{");
      continue;
    }
    if (!in_group && t.code == 330) return t.value.to_text();
  }
  return std::nullopt;
}

const DxfTag* nth_tag_with_code(TagSpan tags, std::int32_t code, std::size_t n) {
  for (const DxfTag& t : tags) {
    if (t.code != code) continue;
    if (n == 0) return &t;
    --n;
  }
  return nullptr;
}

std::vector<TagSpan> tag_pieces_after(TagSpan tags, std::int32_t code) {
  std::vector<TagSpan> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code != code) continue;
    out.push_back(tags.subspan(start, i - start));
    start = i + 1;
  }
  out.push_back(tags.subspan(start));
  return out;
}

std::string join_text_chunks(TagSpan tags) {
  std::string out;
  for (const DxfTag& t : tags)
    if (t.code == 2 || t.code == 3) out += t.value.to_text();
  return out;
}

void elliptic_arc_points(const EllipticArc& a, int first, int last, std::vector<geom::Vec2>& out) {
  for (int i = first; i <= last; ++i) {
    double t = a.start + i * a.sweep * 0.125;
    double c = std::cos(t), s = std::sin(t);
    out.push_back({a.center.x + a.major.x * c - a.ratio * a.major.y * s,
                   a.center.y + a.major.y * c + a.ratio * a.major.x * s});
  }
}

std::vector<geom::Vec2> wipeout_clip_points(geom::Vec3 p, geom::Vec3 u, geom::Vec3 v,
                                            const std::vector<geom::Vec2>& clip) {
  std::vector<geom::Vec2> out;
  out.reserve(clip.size());
  for (geom::Vec2 c : clip) {
    double a = c.x + 0.5, b = 0.5 - c.y;
    out.push_back({p.x + a * u.x + b * v.x, p.y + a * u.y + b * v.y});
  }
  return out;
}

void project_vertices(std::vector<geom::PolyVertex>& vertices, double z, const Matrix4& m) {
  for (geom::PolyVertex& v : vertices) {
    double x = v.p.x, y = v.p.y;
    double w = m[12] * x + m[13] * y + m[14] * z + m[15];
    if (std::fabs(w) < 1e-300) w = 1.0;
    v.p = {(m[0] * x + m[1] * y + m[2] * z + m[3]) / w, (m[4] * x + m[5] * y + m[6] * z + m[7]) / w};
  }
}

std::map<std::string, std::string> names_by_upper_case(const std::vector<std::string>& names) {
  std::map<std::string, std::string> out;
  for (const std::string& n : names) out[doc::ascii_upper(n)] = n;
  return out;
}

std::optional<std::string> layout_for_record(const std::optional<std::string>& owner, bool paper,
                                             const std::unordered_map<std::string, std::string>& owner_blocks,
                                             const std::map<std::string, std::string>& block_names,
                                             const std::string& default_name) {
  std::optional<std::string> block;
  if (owner) {
    auto it = owner_blocks.find(doc::ascii_upper(doc::trim(*owner)));
    if (it != owner_blocks.end()) block = doc::ascii_upper(it->second);
  }
  if (!paper && !(block && block->starts_with("*PAPER_SPACE"))) return std::nullopt;
  if (block) {
    auto it = block_names.find(*block);
    if (it != block_names.end()) return it->second;
  }
  return default_name;
}

std::set<std::string> paper_view_names(const std::vector<PaperViewRecord>& views,
                                       const std::unordered_map<std::string, std::string>& owner_blocks,
                                       const std::map<std::string, std::string>& block_names,
                                       const std::string& default_name) {
  std::set<std::string> out;
  for (const PaperViewRecord& r : views) {
    if (!r.block) {
      if (auto n = layout_for_record(r.owner, r.paper, owner_blocks, block_names, default_name)) out.insert(*n);
    } else if (r.block->size() >= 12 && r.block->starts_with("*PAPER_SPACE")) {
      auto it = block_names.find(*r.block);
      out.insert(it != block_names.end() ? it->second : default_name);
    }
  }
  return out;
}

std::optional<std::string> entity_hyperlink(const std::vector<doc::RawTag>& xdata) {
  std::size_t i = 0;
  while (i < xdata.size() && !(xdata[i].code == 1001 && doc::iequals(doc::trim(xdata[i].value), "PE_URL"))) ++i;
  for (++i; i < xdata.size() && xdata[i].code != 1001; ++i) {
    if (xdata[i].code != 1000) continue;
    std::string_view url = doc::trim(xdata[i].value);
    if (url.empty() || url.size() > 2048) return std::nullopt;
    return std::string(url);
  }
  return std::nullopt;
}

}  // namespace dxf_read

namespace xdata {

TagSpan app_group(TagSpan tags, std::string_view app) {
  std::size_t i = 0, n = tags.size();
  for (; i < n; ++i)
    if (tags[i].code == 1001 && doc::iequals(doc::trim(tags[i].value.str()), doc::trim(app))) break;
  if (i == n) return {};
  std::size_t j = i + 1;
  while (j < n && tags[j].code != 1001) ++j;
  return tags.subspan(i + 1, j - i - 1);
}

}  // namespace xdata
}  // namespace io
