#pragma once
// What the document reader and the entity reader share while one DXF file is read.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/entity.hpp"
#include "doc/handle.hpp"

namespace io::dxf_read {

// A paper-space viewport that the writer generated for a layout, met while reading.
struct PaperViewRecord {
  std::optional<std::string> owner;  // owner handle text
  bool paper = false;
  std::optional<std::string> block;  // upper-case name of the block body it was read in; none in ENTITIES
  friend bool operator==(const PaperViewRecord&, const PaperViewRecord&) = default;
};

struct TableStyleRef {
  doc::Handle entity;
  std::string style_handle;  // upper-case handle text of code 342, possibly empty
};

struct MLeaderRef {
  doc::Handle entity;
  std::vector<std::pair<std::string, std::string>> attribs;  // (handle text, text), at most 4096
  std::optional<std::string> style_handle;                   // code 340
};

inline constexpr std::uint64_t kHatchPointBudget = 16'000'000;
inline constexpr std::uint64_t kTableCellBudget = 4'000'000;

struct DxfReadState {
  // Upper-case handle text of a plot-style object -> its name.
  std::unordered_map<std::string, std::string> plot_style_names;
  // Upper-case name of the block whose body is being read; none while ENTITIES is read.
  std::optional<std::string> current_block;
  std::vector<PaperViewRecord> paper_views;
  std::uint64_t hatch_points_left = kHatchPointBudget;
  std::uint64_t coarse_hatches = 0;
  // Upper-case handle text -> name.
  std::unordered_map<std::string, std::string> text_style_names;
  std::unordered_map<std::string, std::string> block_record_names;
  std::unordered_map<std::string, std::string> linetype_names;
  std::unordered_map<std::string, std::string> layer_names;
  std::set<std::string> referenced_blocks;  // upper case
  std::set<std::string> table_blocks;       // upper case
  std::vector<TableStyleRef> table_style_refs;
  std::vector<MLeaderRef> mleader_refs;
};

// The drawing's handle seed and allocation, as the entity reader needs them. The document reader
// implements it over the drawing being filled (seed and `Drawing::next_handle`).
class HandleSource {
 public:
  virtual ~HandleSource() = default;
  virtual std::uint64_t seed() const = 0;
  virtual void set_seed(std::uint64_t seed) = 0;
  // The first handle at or after the seed that nothing in the drawing uses; does not move the seed.
  virtual doc::Handle next_handle() = 0;
};

// One entity as the entity reader returns it; the document reader places it by owner and paper flag.
struct ReadEntity {
  std::optional<std::string> owner;
  bool paper = false;
  doc::Entity entity;
  doc::Handle handle;
};

// The same, converted straight into the heap object the drawing will hold: a whole section of
// entities then never sits in one list of full-size entities on its way into the drawing.
struct ReadEntityPtr {
  std::optional<std::string> owner;
  bool paper = false;
  std::shared_ptr<doc::Entity> entity;
};

}  // namespace io::dxf_read
