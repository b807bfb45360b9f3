#include "doc/dynblock_tags.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "doc/text_util.hpp"
#include "number_text.hpp"

namespace doc::dynblock {

namespace {
std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}
}  // namespace

std::optional<std::int32_t> parse_i32(std::string_view text) {
  const auto v = parse_int_text(text);
  if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(*v);
}

std::optional<double> parse_finite(std::string_view text) {
  const auto v = parse_real_text(text);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

std::optional<Handle> parse_handle(std::string_view text) { return Handle::parse_hex(trim(text)); }

std::vector<SubclassGroup> split_groups(std::span<const RawTag> tags) {
  std::vector<SubclassGroup> out;
  std::size_t start = 0;
  std::string_view name;
  for (std::size_t i = 0; i <= tags.size(); ++i) {
    if (i < tags.size() && tags[i].code != 100) continue;
    out.push_back({name, tags.subspan(start, i - start)});
    if (i < tags.size()) name = tags[i].value;
    start = i + 1;
  }
  return out;
}

std::span<const RawTag> group(const std::vector<SubclassGroup>& groups, std::string_view name) {
  for (const auto& g : groups) {
    if (iequals(g.name, name)) return g.tags;
  }
  return {};
}

bool has_group(const std::vector<SubclassGroup>& groups, std::string_view name) {
  return std::any_of(groups.begin(), groups.end(), [&](const SubclassGroup& g) { return iequals(g.name, name); });
}

TagCursor::TagCursor(std::span<const RawTag> tags) : tags_(tags) {
  const std::uint64_t n = tags.size();
  budget_ = n > (std::numeric_limits<std::uint64_t>::max() - 1024) / 16 ? std::numeric_limits<std::uint64_t>::max()
                                                                         : 16 * n + 1024;
}

const RawTag* TagCursor::find(std::int32_t code) {
  if (steps_ >= budget_) return nullptr;
  for (std::size_t i = pos_; i < tags_.size(); ++i) {
    if (tags_[i].code != code) continue;
    steps_ = sat_add(steps_, i - pos_ + 1);
    pos_ = i + 1;
    return &tags_[i];
  }
  steps_ = sat_add(steps_, std::max<std::size_t>(tags_.size() - pos_, 1));
  return nullptr;
}

std::int32_t TagCursor::read_int(std::int32_t code) {
  const RawTag* t = find(code);
  return t ? parse_i32(t->value).value_or(0) : 0;
}

double TagCursor::read_real(std::int32_t code) { return read_real_opt(code).value_or(0.0); }

std::optional<double> TagCursor::read_real_opt(std::int32_t code) {
  const RawTag* t = find(code);
  return t ? parse_finite(t->value) : std::nullopt;
}

std::optional<Handle> TagCursor::read_handle(std::int32_t code) {
  const RawTag* t = find(code);
  return t ? parse_handle(t->value) : std::nullopt;
}

std::string_view TagCursor::read_text(std::int32_t code) {
  const RawTag* t = find(code);
  return t ? std::string_view(t->value) : std::string_view();
}

Vec3 TagCursor::read_point(std::int32_t x, std::int32_t y, std::int32_t z) {
  Vec3 p;
  p.x = read_real(x);
  p.y = read_real(y);
  // The z is optional: read only when it follows directly.
  if (pos_ < tags_.size() && tags_[pos_].code == z) p.z = read_real(z);
  return p;
}

std::size_t TagCursor::remaining() const { return steps_ >= budget_ ? 0 : tags_.size() - pos_; }

std::size_t TagCursor::counted(std::int32_t code) {
  const std::int32_t n = read_int(code);
  if (n <= 0) return 0;
  return std::min<std::size_t>(static_cast<std::size_t>(n), remaining());
}

std::int32_t first_int(std::span<const RawTag> tags, std::int32_t code) {
  for (const auto& t : tags) {
    if (t.code == code) return parse_i32(t.value).value_or(0);
  }
  return 0;
}

std::string_view first_text(std::span<const RawTag> tags, std::int32_t code) {
  for (const auto& t : tags) {
    if (t.code == code) return t.value;
  }
  return {};
}

std::vector<Handle> counted_handles(TagCursor& c, std::int32_t count_code, std::int32_t code) {
  std::vector<Handle> out;
  const std::size_t n = c.counted(count_code);
  for (std::size_t i = 0; i < n; ++i) {
    if (auto h = c.read_handle(code)) out.push_back(*h);
  }
  return out;
}

std::vector<VisibilityState> read_visibility_states(TagCursor& c, std::size_t count) {
  std::vector<VisibilityState> out;
  count = std::min(count, c.remaining());
  for (std::size_t i = 0; i < count; ++i) {
    VisibilityState s;
    s.name = c.read_text(303);
    s.visible = counted_handles(c, 94, 332);
    s.active = counted_handles(c, 95, 333);
    out.push_back(std::move(s));
  }
  return out;
}

std::vector<std::string> read_lookup_cells(TagCursor& c, std::size_t count) {
  std::vector<std::string> out;
  out.reserve(std::min(count, c.size()));
  for (std::size_t i = 0; i < count; ++i) out.emplace_back(c.read_text(302));
  return out;
}

std::vector<std::vector<std::string>> cut_rows(std::vector<std::string> cells, std::size_t columns) {
  const std::size_t c = columns == 0 ? 1 : columns;
  std::vector<std::vector<std::string>> rows;
  for (std::size_t i = 0; i < cells.size(); i += c) {
    const std::size_t end = std::min(cells.size(), i + c);
    rows.emplace_back(std::make_move_iterator(cells.begin() + static_cast<std::ptrdiff_t>(i)),
                      std::make_move_iterator(cells.begin() + static_cast<std::ptrdiff_t>(end)));
  }
  return rows;
}

std::vector<LookupColumn> read_lookup_columns(TagCursor& c, std::size_t count) {
  std::vector<LookupColumn> out;
  for (std::size_t i = 0; i < count; ++i) {
    LookupColumn col;
    c.find(303);
    col.node = c.read_int(94);
    col.lookup = c.read_int(282) != 0;
    col.unmatched = c.read_text(305);
    col.property = c.read_text(304);
    out.push_back(std::move(col));
  }
  return out;
}

std::vector<Handle> map_handles(const std::vector<Handle>& handles, const std::unordered_map<Handle, Handle>& map) {
  std::vector<Handle> out;
  out.reserve(handles.size());
  for (const Handle h : handles) {
    const auto it = map.find(h);
    out.push_back(it == map.end() ? h : it->second);
  }
  return out;
}

bool block_named_in(const EntityStore& store, std::string_view name) {
  for (const auto& e : store) {
    const auto* ins = kind_as<Insert>(*e);
    if (ins && iequals(ins->block, name)) return true;
  }
  return false;
}

}  // namespace doc::dynblock
