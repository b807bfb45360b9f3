#pragma once
// The OBJECTS section sorted for the later reading steps.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/handle.hpp"
#include "io/dxf_values.hpp"

namespace io::dxf_read {

using TagList = std::vector<DxfTag>;

// A draw-order table: the owner block record and entity handle -> sort handle.
struct SortentsTable {
  std::string owner;  // upper case
  std::unordered_map<doc::Handle, doc::Handle> sort_handles;
};

struct LayoutPaperView {
  std::string layout;
  double center_x = 0.0;
  double center_y = 0.0;
  double height = 0.0;
};

struct LayoutUcs {
  std::string layout;
  geom::Vec3 origin;
  geom::Vec3 x_axis;
  geom::Vec3 y_axis;
  std::optional<std::string> named_ucs;  // handle text as written
};

struct ObjectsResult {
  std::optional<std::int64_t> wipeout_frame;
  std::vector<std::pair<std::string, std::string>> dictionary_entries;  // (dictionary, entry) upper case
  std::vector<doc::AnnoScale> scales;
  std::vector<std::string> xrecord_handles;
  std::unordered_map<std::string, TagList> xrecords;
  std::vector<std::pair<std::string, TagList>> table_styles;
  std::vector<std::pair<std::string, TagList>> mleader_styles;
  std::vector<std::pair<std::string, TagList>> groups;
  std::vector<TagList> dim_assocs;
  std::vector<LayoutPaperView> paper_views;
  std::vector<LayoutUcs> layout_ucs;
  std::vector<SortentsTable> sortents;
  std::unordered_map<std::string, std::string> entry_names;  // entry handle (upper case) -> name
};

// Sorts one OBJECTS record into the result by its exact type name.
void collect_object(ObjectsResult& out, std::string_view type, Tags tags);

// A SORTENTSTABLE record's table; none without its subclass marker, owner or pairs.
std::optional<SortentsTable> read_sortents(Tags tags);

// A SCALE object as an annotation scale; none for a blank or too long name or unusable units.
std::optional<doc::AnnoScale> read_scale(Tags tags);

// The joined code 1 and 3 texts of the XRECORD listed under the entry name; capped at 64 MiB.
std::optional<std::string> xrecord_text(const ObjectsResult& objects, std::string_view entry_name);

// Takes the layer states and stored plot-style tables of the program's own records into the drawing
// and returns the handles (upper case) of the records taken over, which are then not kept as read.
// A record that cannot be read adds a note and stays kept as it was.
std::set<std::string> read_private_records(doc::Drawing& d, const ObjectsResult& objects);

}  // namespace io::dxf_read
