// Caret escapes of text values, and entities handed out as group codes.
#include "io/dxf_carets.hpp"

#include <limits>

#include "doc/text_util.hpp"
#include "io/dxf_raw_splice.hpp"
#include "io/dxf_write.hpp"

namespace io::dxf_read {

std::string decode_carets(std::string_view text, bool line_feeds) {
  if (text.find('^') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c != '^' || i + 1 == text.size()) {
      out += c;
      ++i;
      continue;
    }
    char n = text[i + 1];
    if (n == ' ') {
      out += '^';
      i += 2;
    } else if (n == 'I') {
      out += '\t';
      i += 2;
    } else if (n == 'J' && line_feeds) {
      out += '\n';
      i += 2;
    } else if (n == 'J') {
      out += "^J";
      i += 2;
    } else {
      // Any other character after a caret starts the next step itself.
      out += '^';
      ++i;
    }
  }
  return out;
}

void map_text_values(std::string_view type, quill_dxf::DxfTags& tags,
                     const std::function<std::string(std::string_view)>& transform) {
  std::string upper = doc::ascii_upper(type);
  if (upper != "DIMENSION" && upper != "ATTRIB" && upper != "ATTDEF" && upper != "TEXT") return;
  for (quill_dxf::DxfTag& t : tags) {
    if (t.code == 101) break;
    if (t.code == 1 || (t.code == 3 && upper == "ATTDEF"))
      t.value = quill_dxf::DxfValue::text(transform(t.value.to_text()));
  }
}

}  // namespace io::dxf_read

namespace io::dxf_write {

EntityList entity_list(const doc::Drawing& drawing, const doc::Entity& entity) {
  TagWriter w;
  std::uint64_t seed = std::max<std::uint64_t>(drawing.handle_seed, 256);
  w.next = seed > std::numeric_limits<std::uint64_t>::max() - 4096 ? std::numeric_limits<std::uint64_t>::max()
                                                                   : seed + 4096;
  WriteContext ctx;
  std::optional<doc::Space> space = drawing.space_of(entity.handle);
  bool paper = space && space->layout.has_value();
  if (const auto* u = doc::kind_as<doc::Unknown>(entity)) {
    // An entity kept as it was read is handed out as the record a save writes for it.
    if (auto rec = dxf_raw::unknown_entity_record(entity, *u, "0", paper, true)) w.tags = std::move(*rec);
  } else {
    write_entity(w, drawing, entity, "0", paper, ctx);
  }
  EntityList out;
  if (w.tags.empty()) return out;
  if (w.tags.front().code == 0) out.type = w.tags.front().value.to_text();
  out.tags.assign(std::make_move_iterator(w.tags.begin() + 1), std::make_move_iterator(w.tags.end()));
  dxf_read::map_text_values(out.type, out.tags, [](std::string_view t) { return dxf_read::decode_carets(t, false); });
  return out;
}

}  // namespace io::dxf_write
