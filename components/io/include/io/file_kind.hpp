#pragma once
// The kind of a drawing file, told by its name's extension.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace io {

enum class FileKind : std::uint8_t { Dxf, Dwg, Dwt, Svg, Svgz, Png, Pdf };

// The extension of the name's last path component, after its last "." and lower-cased (ASCII);
// empty for "..", for a component whose only "." is its first character, and without a ".".
// Invalid UTF-8 is replaced by U+FFFD.
std::string file_extension(std::string_view name);

// The kind of the name's extension, compared ignoring ASCII case; Dxf also for a name without an
// extension; none for any other extension.
std::optional<FileKind> file_kind(std::string_view name);

}  // namespace io
