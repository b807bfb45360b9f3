#pragma once
// The DXF document writer: a drawing into the tag list of one DXF file, from the first SECTION to EOF.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "doc/drawing.hpp"
#include "io/dxf_write_image.hpp"
#include "io/dxf_write_mline.hpp"
#include "io/dxf_write_scales.hpp"
#include "quill_dxf/tag.hpp"
#include "quill_dxf/version.hpp"

namespace io::dxf_write {

using quill_dxf::DwgVersion;
using quill_dxf::DxfTag;
using quill_dxf::DxfTags;

// The writer's output: the tags in file order and the handle allocator of one write.
class TagWriter {
 public:
  DxfTags tags;
  // Handles already present in the output at or above the counter (the rest lie below it).
  std::set<std::uint64_t> used;
  std::uint64_t next = 1;
  // Entity handle -> handle texts of the objects that react to it.
  std::unordered_map<std::uint64_t, std::vector<std::string>> reactors;

  void push_text(std::int32_t code, std::string_view text);
  void push_int(std::int32_t code, std::int64_t value);
  // Non-finite values are written as 0.0.
  void push_real(std::int32_t code, double value);
  void push_point2(std::int32_t code, double x, double y);
  void push_point3(std::int32_t code, geom::Vec3 p);
  void push_handle(std::int32_t code, doc::Handle h);
  // (102, "{" + name), (item code, item) per item, (102, "}").
  void push_brace_group(std::string_view name, std::int32_t item_code, const std::vector<std::string>& items);
  // A handle no record of this write has, as upper-case hexadecimal text.
  std::string alloc_handle();
  // The handles the input gave the ATTRIB/VERTEX/SEQEND records of the entity being written; its
  // sub-records take them in order, then fresh ones.
  const std::vector<doc::Handle>* sequence = nullptr;
  std::size_t sequence_at = 0;
  std::string sub_record_handle();
};

// Upper-case hexadecimal without leading zeros.
std::string hex(std::uint64_t v);

// What the section writers share during one write.
struct WriteContext {
  DwgVersion content_version = DwgVersion::AC1032;
  bool legacy = false;
  // Upper-case names -> handle texts.
  std::map<std::string, std::string> layer_handles;
  std::map<std::string, std::string> linetype_handles;
  std::map<std::string, std::string> text_style_handles;
  std::map<std::string, std::string> dim_style_handles;
  std::map<std::string, std::string> block_handles;
  std::string layer_table;
  // Upper-case plot-style name -> handle, in the input, of its kept placeholder object (the splice
  // moves such references to the handles the kept objects are written under).
  std::map<std::string, std::string> plot_styles;
  ImageObjects images;
  MLineStyleObjects mline_styles;
  ScaleObjects scales;
  // The multileader styles kept from the input: (name, handle in the input), which the splice follows
  // to the handle each is written under.
  std::vector<std::pair<std::string, std::string>> mleader_styles;
  std::vector<std::pair<std::string, std::string>> table_styles;
};

// The plot-style names of the kept ACAD_PLOTSTYLENAME dictionary, upper-cased, with their handles.
std::map<std::string, std::string> kept_plot_styles(const doc::RawDxf& raw);

// Every record of the drawing written in the fixed section order, with the kept input records spliced
// back. `version` is the file's $ACADVER; `content_version` selects the record features written.
DxfTags write_document(const doc::Drawing& drawing, DwgVersion version, DwgVersion content_version, bool legacy);

// One entity's records (an INSERT with attributes or a polyline brings its sub-records along).
void write_entity(TagWriter& w, const doc::Drawing& drawing, const doc::Entity& e, std::string_view owner,
                  bool paper, const WriteContext& ctx);

// The record start of an entity: handle, reactors, owner, AcDbEntity and the common properties, then
// the subclass marker when it is not empty.
void write_entity_head(TagWriter& w, const doc::Entity& e, std::string_view owner, bool paper,
                       std::string_view subclass, const WriteContext& ctx);

// The start of a record that belongs to an entity (VERTEX, ATTRIB, SEQEND): a new handle, the owner
// entity, AcDbEntity, the paper-space flag and the layer.
void write_sub_record_head(TagWriter& w, std::string_view type, doc::Handle owner, bool paper, std::string_view layer);

// Layer, linetype, colour and lineweight groups of an entity.
void write_property_tags(TagWriter& w, const doc::Common& c, const WriteContext& ctx);

// The colour as index (62) and, for a true colour, also 420 (only the nearest index when `true_colour`
// is clear: versions before AC1018 have no true colours).
void push_color(TagWriter& w, const doc::Color& c, std::int32_t index_code, std::int32_t true_code,
                bool true_colour = true);
// The degrees of an angle in radians, chosen so that reading them back gives the same radians.
double degrees(double radians);
// 370 form: ByLayer -1, ByBlock -2, Default -3, else hundredths of a millimetre.
std::int64_t lineweight_code(const doc::Lineweight& lw);
// The 440 value of a transparency; none for ByLayer.
std::optional<std::int64_t> transparency_code(const doc::Transparency& t);

// Multiline-text contents in DXF form: tab "^I", line feed "^J", caret "^ ", other controls dropped.
std::string escape_mtext(std::string_view text);

// Writes the HEADER variables that the writer does not set itself, in name order.
void write_header_vars(TagWriter& w, const doc::Drawing& drawing);
// The group code a header variable is written under, by its name and value kind.
std::int32_t header_code(std::string_view name, const doc::HeaderValue& value);

// Layouts in writing order: ascending tab order, the current layout first.
std::vector<const doc::PaperLayout*> layouts_in_order(const doc::Drawing& drawing);
// "*Paper_Space", "*Paper_Space0", "*Paper_Space1"... for position i of layouts_in_order.
std::string paper_block_name(std::size_t i);

}  // namespace io::dxf_write
