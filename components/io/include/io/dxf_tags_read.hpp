#pragma once
// Reading single values, points and runs out of a record's tags: the first tag of a code wins and
// nothing here fails (unreadable values read as 0).
#include <cstdint>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "doc/entity_kinds.hpp"
#include "geom/types.hpp"
#include "io/dxf_read_state.hpp"
#include "quill_dxf/sections.hpp"

namespace io {

using quill_dxf::TagSpan;

namespace dxf_read {

const quill_dxf::DxfTag* first_tag(TagSpan tags, std::int32_t code);
std::optional<std::int64_t> tag_int(TagSpan tags, std::int32_t code);
std::optional<double> tag_f64(TagSpan tags, std::int32_t code);
double tag_f64_or(TagSpan tags, std::int32_t code, double fallback);
// The text of the first tag of the code, or none.
std::optional<std::string> tag_text(TagSpan tags, std::int32_t code);
// (first c, first c+10, first c+20), each 0 when absent.
geom::Vec3 tag_point(TagSpan tags, std::int32_t code);
// All c values paired in order with all c+10 values; as many points as the shorter list.
std::vector<geom::Vec2> tag_points(TagSpan tags, std::int32_t code);
// Point (a, a+10) turned by minus the angle and moved by point (b, b+10).
geom::Vec2 dcs_point_to_wcs(TagSpan tags, std::int32_t a, std::int32_t b, double angle);

// The owner handle text: the first 330 before the extended data and outside "{..." 102 groups.
std::optional<std::string> owner_text(TagSpan tags);
// The tag after skipping n tags of the code, or none.
const quill_dxf::DxfTag* nth_tag_with_code(TagSpan tags, std::int32_t code, std::size_t n);
// The pieces of the list between tags of the code (the splitting tags belong to none); the piece
// before the first such tag comes first.
std::vector<TagSpan> tag_pieces_after(TagSpan tags, std::int32_t code);
// The texts of all code-2 and code-3 tags joined in order.
std::string join_text_chunks(TagSpan tags);

struct EllipticArc {
  geom::Vec2 center;
  geom::Vec2 major;
  double ratio = 1.0;
  double start = 0.0;
  double sweep = 0.0;
};
// One point per step i of [first, last], at angle start + i * sweep / 8.
void elliptic_arc_points(const EllipticArc& arc, int first, int last, std::vector<geom::Vec2>& out);
// World points P + (x + 0.5) U + (0.5 - y) V of the clip vertices (pixel units).
std::vector<geom::Vec2> wipeout_clip_points(geom::Vec3 insert, geom::Vec3 u, geom::Vec3 v,
                                            const std::vector<geom::Vec2>& clip);
using Matrix4 = std::array<double, 16>;  // row order
// Projects each vertex (x, y, z) in place; bulges and widths stay.
void project_vertices(std::vector<geom::PolyVertex>& vertices, double z, const Matrix4& m);
// Each block name upper-cased (ASCII, no trimming) -> the name as written; later names win.
std::map<std::string, std::string> names_by_upper_case(const std::vector<std::string>& names);
// The layout name a record belongs to, by its owner handle and paper flag.
std::optional<std::string> layout_for_record(const std::optional<std::string>& owner, bool paper,
                                             const std::unordered_map<std::string, std::string>& owner_blocks,
                                             const std::map<std::string, std::string>& block_names,
                                             const std::string& default_name);
// The names the paper-view records stand for.
std::set<std::string> paper_view_names(const std::vector<PaperViewRecord>& views,
                                       const std::unordered_map<std::string, std::string>& owner_blocks,
                                       const std::map<std::string, std::string>& block_names,
                                       const std::string& default_name);

// The hyperlink in an entity's kept extended data: the first 1000 of its "PE_URL" group, trimmed,
// when it is 1 to 2048 bytes long.
std::optional<std::string> entity_hyperlink(const std::vector<doc::RawTag>& xdata);

}  // namespace dxf_read

namespace xdata {
// The tags after the first 1001 whose trimmed text equals the application name (ASCII case ignored),
// up to the next 1001; empty when there is none.
TagSpan app_group(TagSpan tags, std::string_view app);
}  // namespace xdata

}  // namespace io
