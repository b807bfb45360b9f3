#pragma once
// Writing a tag list as ASCII or binary DXF bytes.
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

// Binary DXF: the sentinel, then every tag with a two-byte code and its value in the width of the code's
// kind (values of another kind are converted). Codes outside 16 bits are left out.
std::string write_binary(const DxfTags& tags, const TextMode& mode);

}  // namespace quill_dxf
