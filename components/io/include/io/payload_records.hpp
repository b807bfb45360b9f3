#pragma once
// The program's own records in the OBJECTS section that keep the named layer states and the stored
// plot-style tables as JSON, and the bounded readers that take them back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/drawing_records.hpp"
#include "doc/plotstyle.hpp"

namespace io::payload {

inline constexpr std::size_t kMaxPayloadText = 67'108'864;
inline constexpr std::size_t kMaxPlotStyleTables = 1000;
inline constexpr std::size_t kMaxLayerStates = 100'000;

// The record texts of a JSON text: an escaped backslash becomes "\u005c", then the text is cut into
// pieces of at most 250 characters (never inside a UTF-8 character).
std::vector<std::string> encode_record(std::string_view json_text);

// The texts of the VELLMORE_LAYERSTATES and VELLMORE_PLOTSTYLES records; none for an empty list.
std::optional<std::vector<std::string>> layer_state_record(std::span<const doc::LayerState> states);
std::optional<std::vector<std::string>> plot_style_record(std::span<const doc::PlotStyleTable> tables);

// The payloads read back; none for a text that is too long, is not exactly one such JSON value, has
// another version or holds too many items. Nothing is taken from a refused payload.
std::optional<std::vector<doc::PlotStyleTable>> read_plot_styles(std::string_view text);
std::optional<std::vector<doc::LayerState>> read_layer_states(std::string_view text);

}  // namespace io::payload
