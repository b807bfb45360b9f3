#pragma once
// The round-trip harness: a drawing as first opened is saved, read back and compared with itself.
// Every mismatch becomes a categorised difference; the totals stay exact even when the listing is cut.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.hpp"

namespace io::roundtrip {

enum class Category : std::uint8_t {
  Read, Count, Handle, Geometry, Properties, Opaque, Xdata, ExtDict, Table, Block, Layout, Object, Dictionary,
  Class, Header
};
enum class Change : std::uint8_t { Lost, Added, Changed };

const char* category_name(Category c);
const char* change_name(Change c);

struct Difference {
  std::string place;
  std::string detail;
  std::uint64_t count = 1;
  Change change = Change::Changed;
  Category category = Category::Geometry;
};

struct Totals {
  std::uint64_t lost = 0;
  std::uint64_t added = 0;
  std::uint64_t changed = 0;
};

struct RoundtripOptions {
  double abs_tol = 1e-6;
  double rel_tol = 1e-9;
  std::uint64_t max_differences = 5000;
  std::uint64_t max_notes = 6;
  bool both_formats = true;
  bool census = true;
};

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b);

// The detail lines of one record: a few held, the rest only counted.
class Notes {
 public:
  explicit Notes(std::uint64_t max_notes) : limit_(max_notes == 0 ? 1 : max_notes) {}
  void push(std::string text);
  std::string render() const;
  bool empty() const { return notes_.empty(); }
  std::uint64_t omitted() const { return omitted_; }
  const std::vector<std::string>& notes() const { return notes_; }

 private:
  std::vector<std::string> notes_;
  std::uint64_t limit_;
  std::uint64_t omitted_ = 0;
};

// The collector of one drawing comparison.
struct DiffLog {
  std::vector<Difference> differences;
  std::uint64_t omitted = 0;
  std::map<Category, Totals> totals;
  RoundtripOptions options;
  // Upper-cased anonymous block name of the source -> its name in the read-back drawing.
  std::map<std::string, std::string> block_renames;
  std::set<std::string> unreferenced;
  // Renumberings (matched under other handles): key -> (count, first example). Not differences.
  std::map<std::string, std::pair<std::uint64_t, std::string>> renumbered;

  DiffLog() = default;
  explicit DiffLog(const RoundtripOptions& o) : options(o) {}

  void record(Category category, Change change, std::uint64_t count, std::string place, std::string detail);
  void renumber(const std::string& key, std::string example);
  Totals sum_totals() const;
  bool is_clean() const;
  nlohmann::ordered_json to_json() const;
};

struct CompareCtx {
  const RoundtripOptions& options;
  const std::map<std::string, std::string>& block_renames;
};

// Two JSON values within the tolerances; one note per mismatch, with its path.
void compare_values(const nlohmann::json& a, const nlohmann::json& b, std::string& path, const CompareCtx& ctx,
                    Notes& notes, int depth);
std::string value_text(const nlohmann::json& v);
std::string cut_text(std::string_view text, std::size_t n);
bool is_angle_key(std::string_view path);
// Raw group lists: nothing when they agree, else where they first part.
std::optional<std::string> compare_groups(std::span<const doc::RawTag> a, std::span<const doc::RawTag> b,
                                          double abs_tol, double rel_tol);
// Group codes whose values are handles: only whether they are null is compared.
bool is_handle_code(std::int32_t code);
std::string group_text(std::span<const doc::RawTag> groups, std::size_t i);
void canonical_text(const nlohmann::json& v, std::string& out, int depth);
std::string ascii_upper(std::string_view s);
std::string handle_text(doc::Handle h);

// The upper-case DXF type name of an entity.
std::string type_name(const doc::Entity& e);
// The entity's geometry as group codes of its DXF record, without its common properties.
std::vector<doc::RawTag> geometry_groups(const doc::Drawing& drawing, const doc::Entity& e);
nlohmann::json properties_json(const doc::Common& c);

void compare_entity(const std::string& place, const doc::Entity& a, const doc::Entity& b, const doc::Drawing& da,
                    const doc::Drawing& db, DiffLog& log);
// One space of a drawing: model space, a paper layout or a block definition.
struct DrawingSpace {
  std::string key;    // "MODEL", "LAYOUT NAME", "BLOCK NAME" (upper case)
  std::string label;  // "Model", "Layout Name", "Block Name" (as stored)
  const doc::EntityStore* store = nullptr;
};
// Model space, then the layouts in order, then the blocks in name order.
std::vector<DrawingSpace> list_spaces(const doc::Drawing& d);
bool is_anonymous_block_key(std::string_view key);
// Entity handle -> position in the space list of the space that holds it.
using HandleMap = std::unordered_map<std::uint64_t, std::size_t>;
HandleMap handle_map(const std::vector<DrawingSpace>& spaces);

// What every entity comparison of one drawing comparison reads: where each handle lives on both sides.
struct SpaceContext {
  const doc::Drawing& source;
  const doc::Drawing& reopened;
  const std::vector<DrawingSpace>& source_spaces;
  const std::vector<DrawingSpace>& reopened_spaces;
  const HandleMap& source_handles;
  const HandleMap& reopened_handles;
};
// (from label, to label) -> the handles of the entities that the save moved between those spaces.
using MovedEntities = std::map<std::pair<std::string, std::string>, std::vector<doc::Handle>>;

// The entities of one space; a null store stands for an empty one.
void compare_entities(const std::string& place, const doc::EntityStore* a, const doc::EntityStore* b,
                      const SpaceContext& ctx, MovedEntities& moved, DiffLog& log);
void compare_extras(const std::string& place, const doc::KeptExtras* a, const doc::KeptExtras* b, DiffLog& log);
void compare_xdata(const std::string& place, std::span<const doc::RawTag> a, std::span<const doc::RawTag> b,
                   DiffLog& log);
void compare_tables(const doc::Drawing& a, const doc::Drawing& b, DiffLog& log);
void compare_kept_records(const doc::RawDxf& a, const doc::RawDxf& b, DiffLog& log);
void compare_header(const doc::Drawing& a, const doc::Drawing& b, DiffLog& log);

// The read-back drawing against the source drawing, into one comparison.
DiffLog compare_drawings(const doc::Drawing& source, const doc::Drawing& reopened, const RoundtripOptions& options);

}  // namespace io::roundtrip
