#pragma once
// Writing a tag list as ASCII DXF bytes.
#include <string>
#include <string_view>

#include "quill_dxf/escapes.hpp"
#include "quill_dxf/tag.hpp"

namespace quill_dxf {

// The common body: code lines right-aligned in three columns, CR LF line endings.
std::string write_lines(const DxfTags& tags, const TextMode& mode);
// UTF-8 text when `utf8` is set, else pure ASCII with "\U+" escapes.
std::string write_text(const DxfTags& tags, bool utf8);
// Text in the named code page; falls back to ASCII with escapes when the bytes would read back as UTF-8.
std::string write_text_in_code_page(const DxfTags& tags, std::string_view code_page_name);

}  // namespace quill_dxf
