#pragma once
// The envelope shared by the settings files: a size limit, one JSON value, a kind marker holding
// the format version (only 1 is read), and pretty output with two blanks of indentation.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "json_text.hpp"

namespace doc::settings_file {

// The parsed file with the first key given twice in one object, if any.
using Read = json_text::Parsed;

// `what` names the file kind in messages ("plot style table", "plotter configuration").
std::expected<Read, std::string> read(std::string_view bytes, std::size_t max_bytes, std::string_view marker,
                                      std::string_view what);
// The object with the marker set to 1, pretty-printed with keys in byte order.
std::string write(nlohmann::json object, std::string_view marker);

}  // namespace doc::settings_file
