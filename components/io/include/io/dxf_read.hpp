#pragma once
// The DXF reader: the bytes of a DXF file (ASCII or binary) into a new drawing.
#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "doc/drawing.hpp"
#include "io/load_error.hpp"
#include "io/dxf_values.hpp"
#include "io/reader_context.hpp"

namespace io::dxf_read {

struct LayoutMapping;

std::expected<doc::Drawing, LoadError> read_document(std::string_view bytes);

// The records outside any section, "EOF" excepted.
std::uint64_t count_unsectioned_records(Tags tags);

// The layouts whose paper view a VIEWPORT record of the file marks.
std::set<std::string> paper_view_layouts(const std::vector<PaperViewRecord>& viewports, const LayoutMapping& mapping,
                                         const ReaderContext& ctx);

// Gives the viewports of each layout without a marked paper view their numbers: positions in the
// layout's entity list when none has one, 1 for a leading unnumbered viewport when 1 is missing.
void number_viewports(doc::Drawing& drawing, const std::set<std::string>& marked_layouts);

// The note of a file that ends before its EOF marker: what followed the cut is missing.
inline constexpr std::string_view kCutShortNote =
    "DXF: the file ends before its EOF marker, so it was cut short; what came after the cut is missing";
// True when the last tag is the 0/EOF marker.
bool ends_with_eof(Tags tags);

// The note for hatches whose curved edges were read coarsely once the file's budget was spent.
std::optional<std::string> coarse_hatch_note(std::uint64_t coarse_hatches);

}  // namespace io::dxf_read
