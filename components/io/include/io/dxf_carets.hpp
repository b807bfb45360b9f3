#pragma once
// Caret escapes of DXF text values ("^ " for a caret, "^I" for a tab, "^J" for a line feed).
#include <functional>
#include <string>
#include <string_view>

#include "doc/drawing.hpp"
#include "quill_dxf/tag.hpp"

namespace io::dxf_read {

// The text with its caret escapes turned into characters; "^J" only where line feeds are allowed.
std::string decode_carets(std::string_view text, bool line_feeds);

// Applies the transform to the code-1 values (and code 3 of ATTDEF) of one TEXT, ATTRIB, ATTDEF or
// DIMENSION record, up to its first 101 tag; other types are left alone.
void map_text_values(std::string_view type, quill_dxf::DxfTags& tags,
                     const std::function<std::string(std::string_view)>& transform);

}  // namespace io::dxf_read

namespace io::dxf_write {

// One entity as the LISP entity functions see it: its DXF type and the tags the writer gives it after
// the type, with the caret escapes of its texts decoded.
struct EntityList {
  std::string type;
  quill_dxf::DxfTags tags;
};
EntityList entity_list(const doc::Drawing& drawing, const doc::Entity& entity);

}  // namespace io::dxf_write
