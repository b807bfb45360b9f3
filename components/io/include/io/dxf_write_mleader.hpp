#pragma once
// MULTILEADER records: the context data with the text or block content and the leader lines.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "quill_dxf/tag.hpp"

namespace io::dxf_write {

class TagWriter;
struct WriteContext;

// The handles a multileader's record names, resolved before its body is written.
struct MLeaderRefs {
  std::string style_handle = "0";
  std::optional<std::string> text_style_handle;
  std::optional<std::string> block_handle;
};

// The objects of the type that the drawing kept from its file: (dictionary entry name, object handle),
// in the order of the objects.
std::vector<std::pair<std::string, std::string>> kept_named_objects(const doc::RawDxf& raw, std::string_view type);
// The first pair whose name matches (ASCII case ignored), else the first pair, else "0".
std::string style_handle_by_name(const std::vector<std::pair<std::string, std::string>>& styles, std::string_view name);

// Everything of a MULTILEADER record after its common header.
quill_dxf::DxfTags mleader_body(const doc::Drawing& d, const doc::MLeader& m, const MLeaderRefs& refs);

// The MULTILEADER record, in every version: splitting it into leaders, text and a block reference for
// versions before multileaders would lose the multileader on the next reading.
void write_mleader(TagWriter& w, const doc::Drawing& d, const doc::Entity& e, const doc::MLeader& m,
                   std::string_view owner, bool paper, const WriteContext& ctx);

}  // namespace io::dxf_write
