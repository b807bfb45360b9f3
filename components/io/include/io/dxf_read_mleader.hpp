#pragma once
// MULTILEADER (and MLEADER) records: the group codes with their nested context, leader and leader-line
// groups, the multileader they make, and the names resolved through the file's handles.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/store.hpp"
#include "doc/entity_kinds.hpp"
#include "io/dxf_read_state.hpp"
#include "quill_dxf/sections.hpp"

namespace io::dxf_read {

struct MLeaderLeader {
  std::optional<geom::Vec3> last_point;
  std::optional<double> dogleg;
  std::vector<std::vector<geom::Vec3>> lines;
};

// What a MULTILEADER record says, as far as the model uses it; absent members were not in the record.
struct MLeaderRecord {
  std::optional<std::int64_t> leader_type, content_type;
  std::optional<double> dogleg, arrow_size, block_rotation;
  std::optional<geom::Vec3> block_scale;
  std::optional<geom::Vec3> base_point;
  std::optional<double> text_height, context_arrow_size, text_rotation, text_width, line_spacing;
  std::optional<geom::Vec3> text_location, text_direction;
  std::optional<std::int64_t> line_spacing_style, text_attachment, left_attachment, right_attachment;
  std::optional<geom::Vec3> block_position, context_block_scale;
  std::optional<double> context_block_rotation;
  std::optional<bool> has_text, has_block, dogleg_enabled;
  std::optional<std::string> text_contents;
  std::optional<std::string> context_text_style, context_block, style, text_style, block;  // upper-case handles
  std::vector<std::pair<std::string, std::string>> attribs;  // (definition handle, text)
  std::vector<MLeaderLeader> leaders;
};

// The trimmed, upper-cased handle text of the tag; none for an empty text or "0".
std::optional<std::string> mleader_handle_text(const quill_dxf::DxfTag& tag);

MLeaderRecord read_mleader_record(quill_dxf::TagSpan tags);

// The multileader of a record: leaders, landing, dogleg, arrow size and its text or block content,
// with the text style and block named through the state's handle maps (a block that cannot be named
// is no content). Records the style handle and the attribute texts in the state's multileader
// references, and the content's block among the referenced blocks.
doc::MLeader convert_mleader(quill_dxf::TagSpan tags, doc::Handle handle, DxfReadState& state);

// Each entity of kind T in model space, the paper layouts and the block definitions whose handle
// `by_handle` maps is handed, as a copy, to change(T&, mapped value); copies that differ replace the
// entities.
template <class T, class Map, class Change>
void change_read_entities(doc::Drawing& d, const Map& by_handle, Change change) {
  auto in_store = [&](doc::EntityStore& store) {
    std::vector<doc::EntityPtr> changed;
    for (const doc::EntityPtr& e : store) {
      if (!doc::kind_as<T>(*e)) continue;
      auto it = by_handle.find(e->handle.value);
      if (it == by_handle.end()) continue;
      doc::Entity copy = *e;
      change(std::get<T>(copy.kind), it->second);
      if (!(copy == *e)) changed.push_back(doc::make_entity(std::move(copy)));
    }
    for (auto& e : changed) store.replace(std::move(e));
  };
  in_store(d.model);
  for (auto& l : d.layouts) in_store(l.entities);
  for (auto& [name, block] : d.blocks) {
    bool any = false;
    for (const doc::EntityPtr& e : block->entities) any = any || (doc::kind_as<T>(*e) && by_handle.contains(e->handle.value));
    if (!any) continue;
    auto copy = std::make_shared<doc::Block>(*block);
    in_store(copy->entities);
    block = std::move(copy);
  }
}

// Handle (upper case) -> dictionary entry name of every OBJECTS record of the type.
std::unordered_map<std::string, std::string> object_names(const std::vector<quill_dxf::DxfSection>& sections,
                                                          std::string_view type);

// Once the whole file is read: each multileader takes the name of its style object, and its block
// content the attribute values the record paired with the block's attribute definitions.
void finish_mleaders(const std::vector<quill_dxf::DxfSection>& sections, const DxfReadState& state, doc::Drawing& d);

}  // namespace io::dxf_read
