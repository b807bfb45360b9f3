#include "typed_groups.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace corvenna::section_writer {

namespace {

constexpr double kDeg = 0.017453292519943295;

struct Field {
  enum class Type : std::uint8_t { Real, Int, Text };
  int code = 0;
  int segment = 0;  // the subclass, counted from the first marker of the kept groups
  Type type = Type::Real;
  double number = 0;
  std::string_view text;
  double fallback = 0;
  std::string_view text_fallback;
  double scale = 1.0;   // the kept value times this is the field's value (degrees to radians)
  bool always = false;  // a record built in code carries it even at its default
};

// The fields of one record, without a heap allocation per record.
struct Fields {
  std::array<Field, 48> items;
  std::size_t count = 0;
  void push_back(const Field& f) { items[count++] = f; }
  std::span<const Field> view() const { return {items.data(), count}; }
};

// One list per thread, reused from record to record.
Fields& fresh_fields() {
  thread_local Fields f;
  f.count = 0;
  return f;
}

Field real(int code, double v, double fallback = 0, int segment = 0, double scale = 1.0) {
  return {code, segment, Field::Type::Real, v, {}, fallback, {}, scale};
}
Field integer(int code, std::int64_t v, std::int64_t fallback = 0, int segment = 0) {
  return {code, segment, Field::Type::Int, static_cast<double>(v), {}, static_cast<double>(fallback), {}};
}
Field text(int code, std::string_view v, std::string_view fallback = {}, int segment = 0) {
  return {code, segment, Field::Type::Text, 0, v, 0, fallback};
}
Field must(Field f) {
  f.always = true;
  return f;
}
// The three coordinates of a point, each its own field.
void point(Fields& out, int code, const Vec3& p, bool always, int segment = 0, Vec3 fallback = {}) {
  for (std::size_t k = 0; k < 3; ++k) {
    Field f = real(code + 10 * static_cast<int>(k), p[k], fallback[k], segment);
    f.always = always && k < 2;  // a z of 0 may be left out
    out.push_back(f);
  }
}

bool same_number(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool at_default(const Field& f) {
  return f.type == Field::Type::Text ? f.text == f.text_fallback : same_number(f.number, f.fallback);
}

bool holds(const DxfTag& t, const Field& f) {
  switch (f.type) {
    case Field::Type::Real: return same_number(t.value.as_f64() * f.scale, f.number);
    case Field::Type::Int: return t.value.as_int() == static_cast<std::int64_t>(f.number);
    case Field::Type::Text:
      return std::holds_alternative<quill_dxf::DxfValue::Text>(t.value.v) ? t.value.str() == f.text
                                                                           : t.value.to_text() == f.text;
  }
  return true;
}

DxfTag tag_of(const Field& f) {
  switch (f.type) {
    case Field::Type::Real: return DxfTag::real(f.code, f.number / f.scale);
    case Field::Type::Int: return DxfTag::integer(f.code, static_cast<std::int64_t>(f.number));
    case Field::Type::Text: break;
  }
  return DxfTag::text(f.code, std::string(f.text));
}

const DxfTag* first(const DxfTags& tags, int code) {
  auto it = std::ranges::find(tags, code, &DxfTag::code);
  return it == tags.end() ? nullptr : &*it;
}

// Where a group of the segment goes: before the marker that ends the segment, else at the end.
std::size_t segment_end(const DxfTags& tags, int segment) {
  int seen = 0;
  for (std::size_t i = 0; i < tags.size(); ++i)
    if (tags[i].code == 100 && seen++ == segment + 1) return i;
  return tags.size();
}

// The first group of each code of one record, found in one pass: a stamp per code tells whether
// the slot belongs to the record at hand, so nothing is cleared between records.
class FirstGroups {
 public:
  explicit FirstGroups(const DxfTags& tags) : tags_(tags) {
    ++generation_;
    for (std::size_t i = 0; i < tags.size(); ++i) {
      auto code = static_cast<std::size_t>(tags[i].code);
      if (code < kCodes && stamp_[code] != generation_) {
        stamp_[code] = generation_;
        at_[code] = static_cast<std::uint32_t>(i);
      }
    }
  }
  const DxfTag* find(int code) const {
    auto c = static_cast<std::size_t>(code);
    if (c >= kCodes) return first(tags_, code);
    return stamp_[c] == generation_ ? &tags_[at_[c]] : nullptr;
  }

 private:
  static constexpr std::size_t kCodes = 512;
  static thread_local inline std::uint64_t generation_ = 0;
  static thread_local inline std::array<std::uint64_t, kCodes> stamp_{};
  static thread_local inline std::array<std::uint32_t, kCodes> at_{};
  const DxfTags& tags_;
};

const DxfTags& merge(const DxfTags& kept, std::span<const Field> fields, DxfTags& scratch) {
  bool built = kept.empty();
  auto wanted = [&](const Field& f) { return !at_default(f) || (built && f.always); };
  FirstGroups groups(kept);
  bool change = std::ranges::any_of(fields, [&](const Field& f) {
    const DxfTag* t = groups.find(f.code);
    return t ? !holds(*t, f) : wanted(f);
  });
  if (!change) return kept;
  scratch = kept;
  for (const Field& f : fields) {
    auto it = std::ranges::find(scratch, f.code, &DxfTag::code);
    if (it != scratch.end()) {
      if (!holds(*it, f)) *it = tag_of(f);
    } else if (wanted(f)) {
      scratch.insert(scratch.begin() + static_cast<std::ptrdiff_t>(segment_end(scratch, f.segment)), tag_of(f));
    }
  }
  return scratch;
}

}  // namespace

const DxfTags& typed_groups(const TextEntity& t, DxfTags& scratch) {
  Fields& f = fresh_fields();
  point(f, 10, t.insertion, true);
  f.push_back(must(real(40, t.height)));
  f.push_back(must(text(1, t.text)));
  return merge(t.tags, f.view(), scratch);
}

const DxfTags& typed_groups(const InsertEntity& i, DxfTags& scratch) {
  Fields& f = fresh_fields();
  f.push_back(integer(66, i.attribs.empty() ? 0 : 1));
  f.push_back(must(text(2, i.block_name)));
  point(f, 10, i.insertion, true);
  f.push_back(real(41, i.scale[0], 1));
  f.push_back(real(42, i.scale[1], 1));
  f.push_back(real(43, i.scale[2], 1));
  f.push_back(real(50, i.rotation));
  f.push_back(integer(70, i.column_count, 1));
  f.push_back(integer(71, i.row_count, 1));
  return merge(i.tags, f.view(), scratch);
}

const DxfTags& typed_groups(const PolylineEntity& p, DxfTags& scratch) {
  Fields& f = fresh_fields();
  bool built = p.tags.empty();
  // The vertices-follow flag and the point's x and y are not typed: a record built in code gets them.
  if (built) {
    f.push_back(must(integer(66, 1)));
    f.push_back(must(real(10, 0)));
    f.push_back(must(real(20, 0)));
  }
  f.push_back(real(30, p.elevation));
  f.push_back(real(39, p.thickness));
  f.push_back(must(integer(70, p.flags)));
  f.push_back(real(40, p.default_start_width));
  f.push_back(real(41, p.default_end_width));
  f.push_back(integer(71, p.mesh_m));
  f.push_back(integer(72, p.mesh_n));
  f.push_back(integer(73, p.density_m));
  f.push_back(integer(74, p.density_n));
  f.push_back(integer(75, p.smooth_type));
  point(f, 210, p.normal, false, 0, {0, 0, 1});
  return merge(p.tags, f.view(), scratch);
}

const DxfTags& typed_groups(const DimensionEntity& d, DxfTags& scratch) {
  // Group 70's low bits for the kinds aligned, linear, radius, diameter, angular 2-line, angular
  // 3-point and ordinate; arc and large radial dimensions are records of their own.
  static constexpr std::int64_t kTypeBits[7] = {1, 0, 4, 3, 2, 5, 6};
  static constexpr std::uint8_t kKindOfBits[7] = {1, 0, 4, 3, 2, 5, 6};
  const DxfTag* kept70 = first(d.tags, 70);
  std::int64_t flags = kept70 ? kept70->value.as_int() : 32;
  auto low = static_cast<std::size_t>(flags & 15);
  std::uint8_t kept_kind = low < 7 ? kKindOfBits[low] : 1;
  if (d.dim_kind < 7 && d.dim_kind != kept_kind) flags = (flags & ~std::int64_t{15}) | kTypeBits[d.dim_kind];
  flags = (flags & ~std::int64_t{64 | 128}) | (d.ordinate_x_type ? 64 : 0) | (d.text_at_user_position ? 128 : 0);

  Fields& f = fresh_fields();
  f.push_back(must(text(2, d.block_name)));
  point(f, 10, d.definition_point, true);
  point(f, 11, d.text_middle, true);
  point(f, 12, d.insertion, false);
  f.push_back(must(integer(70, flags)));
  f.push_back(integer(71, d.attachment_point, 5));
  f.push_back(integer(72, d.line_spacing_style, 1));
  f.push_back(real(41, d.line_spacing_factor, 1.0));
  // Without group 42 the reader measures the points itself.
  if (first(d.tags, 42) || (d.tags.empty() && d.measurement != 0)) f.push_back(real(42, d.measurement));
  f.push_back(text(1, d.text_override));
  f.push_back(real(53, d.text_rotation, 0, 0, kDeg));
  f.push_back(real(51, d.horizontal_direction, 0, 0, kDeg));
  point(f, 210, d.normal, false, 0, {0, 0, 1});
  f.push_back(must(text(3, d.style_name, "Standard")));
  bool linear = d.dim_kind <= 1;
  bool leader = d.dim_kind == 2 || d.dim_kind == 3;
  if (!leader) point(f, 13, d.point13, linear, 1);
  if (!leader) point(f, 14, d.point14, linear, 1);
  point(f, 15, d.point15, leader, 1);
  if (d.dim_kind == 4) point(f, 16, d.point16, true, 1);
  if (leader) f.push_back(real(40, d.leader_length, 0, 1));
  if (d.dim_kind == 1) f.push_back(real(50, d.rotation, 0, 1, kDeg));
  if (linear) f.push_back(real(52, d.oblique, 0, 1, kDeg));
  return merge(d.tags, f.view(), scratch);
}

}  // namespace corvenna::section_writer
