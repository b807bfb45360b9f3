// Record sequences: a POLYLINE header with its VERTEX records, and the ATTRIB records of a block
// reference, each closed by SEQEND.
#include <algorithm>
#include <limits>

#include "dxf_read_arms.hpp"
#include "io/dxf_read_entities.hpp"
#include "io/dxf_tags_read.hpp"

namespace io::dxf_read {

namespace {

struct VertexItem {
  geom::Vec3 p;
  double bulge = 0.0, start_width = 0.0, end_width = 0.0;
};

std::int32_t narrow(std::int64_t v) {
  if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

bool valid_face(const std::array<std::int32_t, 4>& f, std::size_t count) {
  auto within = [&](std::int32_t v) { return v != 0 && static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(v))) <= count; };
  return within(f[0]) && within(f[1]) && within(f[2]) && (f[3] == 0 || within(f[3]));
}

// M x N of a polygon mesh of `v` vertices, or none.
std::optional<std::pair<std::uint64_t, std::uint64_t>> mesh_size(TagSpan header, std::size_t v) {
  auto pair_of = [&](std::int32_t a, std::int32_t b, bool exact) -> std::optional<std::pair<std::uint64_t, std::uint64_t>> {
    auto m = tag_int(header, a), n = tag_int(header, b);
    if (!m || !n || *m < 2 || *n < 2) return std::nullopt;
    std::uint64_t mm = static_cast<std::uint64_t>(*m), nn = static_cast<std::uint64_t>(*n);
    if (mm > std::numeric_limits<std::uint64_t>::max() / nn) return std::nullopt;
    std::uint64_t total = mm * nn;
    if (exact ? total != v : total > v) return std::nullopt;
    return std::pair{mm, nn};
  };
  if (auto s = pair_of(71, 72, true)) return s;
  if (auto s = pair_of(73, 74, true)) return s;
  return pair_of(71, 72, false);
}

std::optional<PolylineSequence> polygon_mesh(TagSpan header, std::int64_t flags, const std::vector<VertexItem>& vs,
                                             doc::Common props) {
  auto size = mesh_size(header, vs.size());
  if (!size) return std::nullopt;
  auto [m_count, n_count] = *size;
  bool closed_m = flags & 1, closed_n = flags & 32;
  std::uint64_t rows = closed_m ? m_count : m_count - 1, cols = closed_n ? n_count : n_count - 1;
  std::vector<doc::EntityKind> quads;
  quads.reserve(static_cast<std::size_t>(rows * cols));
  auto at = [&](std::uint64_t m, std::uint64_t n) { return vs[static_cast<std::size_t>(m * n_count + n)].p; };
  for (std::uint64_t m = 0; m < rows; ++m)
    for (std::uint64_t n = 0; n < cols; ++n) {
      std::uint64_t m2 = (m + 1) % m_count, n2 = (n + 1) % n_count;
      quads.push_back(doc::Face3d{{at(m, n), at(m, n2), at(m2, n2), at(m2, n)}, 0});
    }
  if (quads.empty()) return std::nullopt;
  PolylineSequence out{std::move(props), std::move(quads.front()), {}};
  out.more.assign(std::make_move_iterator(quads.begin() + 1), std::make_move_iterator(quads.end()));
  return out;
}

// The sequence record at `pos` (then moved past it), or none at the end of the sequence: a SEQEND
// (consumed) or a record of another type (left for the caller).
const DxfRecord* next_member(std::span<const DxfRecord> records, std::size_t& pos, std::string_view type) {
  if (pos >= records.size()) return nullptr;
  const DxfRecord& r = records[pos];
  if (r.kind == "SEQEND") {
    ++pos;
    return nullptr;
  }
  if (r.kind != type) return nullptr;
  ++pos;
  return &r;
}

}  // namespace

std::optional<PolylineSequence> read_polyline_sequence(std::span<const DxfRecord> records, std::size_t& pos,
                                                       TagSpan header) {
  std::int64_t flags = tag_int(header, 70).value_or(0);
  std::vector<VertexItem> vertices;
  std::vector<std::array<std::int32_t, 4>> faces;
  while (const DxfRecord* member = next_member(records, pos, "VERTEX")) {
    const DxfRecord& r = *member;
    std::int64_t vf = tag_int(r.tags, 70).value_or(0);
    if ((vf & 128) && !(vf & 64)) {
      faces.push_back({narrow(tag_int(r.tags, 71).value_or(0)), narrow(tag_int(r.tags, 72).value_or(0)),
                       narrow(tag_int(r.tags, 73).value_or(0)), narrow(tag_int(r.tags, 74).value_or(0))});
    } else if (!(vf & 16)) {
      vertices.push_back({tag_point(r.tags, 10), tag_f64_or(r.tags, 42, 0.0), tag_f64_or(r.tags, 40, 0.0),
                          tag_f64_or(r.tags, 41, 0.0)});
    }
  }
  doc::Common props = read_entity_props(header);
  if (flags & 64) {
    doc::PolyfaceMesh mesh;
    mesh.vertices.reserve(vertices.size());
    for (const VertexItem& v : vertices) mesh.vertices.push_back(v.p);
    for (const auto& f : faces)
      if (valid_face(f, vertices.size())) mesh.faces.push_back(f);
    if (mesh.faces.empty()) return std::nullopt;
    return PolylineSequence{std::move(props), std::move(mesh), {}};
  }
  if (flags & 16) return polygon_mesh(header, flags, vertices, std::move(props));
  if (flags & 8) {
    doc::Polyline3d pl;
    pl.points.reserve(vertices.size());
    for (const VertexItem& v : vertices) pl.points.push_back(v.p);
    pl.closed = flags & 1;
    return PolylineSequence{std::move(props), std::move(pl), {}};
  }
  doc::LwPolyline pl;
  pl.vertices.reserve(vertices.size());
  for (const VertexItem& v : vertices) pl.vertices.push_back({{v.p.x, v.p.y}, v.bulge, v.start_width, v.end_width});
  pl.closed = flags & 1;
  pl.plinegen = flags & 128;
  pl.elevation = tag_f64_or(header, 30, 0.0);
  double w = std::min(tag_f64_or(header, 40, 0.0), tag_f64_or(header, 41, 0.0));
  pl.const_width = w > 0.0 ? w : 0.0;
  // The same light polyline as an LWPOLYLINE record with these values: it is saved as one.
  finish_lwpolyline(pl, props);
  return PolylineSequence{std::move(props), std::move(pl), {}};
}

std::vector<doc::Attrib> read_insert_attribs(std::span<const DxfRecord> records, std::size_t& pos,
                                             std::string_view insert_layer) {
  std::vector<doc::Attrib> out;
  while (const DxfRecord* member = next_member(records, pos, "ATTRIB")) {
    const DxfRecord& r = *member;
    doc::Common props = read_entity_props(r.tags);
    doc::Attrib a = convert_attdef(r.tags, props);
    a.prompt.clear();
    a.props = read_attrib_props(r.tags, insert_layer);
    // A multiline attribute's single-line value is the plain reading of its text.
    if (a.multiline) a.text.value = a.multiline->read_as;
    out.push_back(std::move(a));
  }
  return out;
}

}  // namespace io::dxf_read
