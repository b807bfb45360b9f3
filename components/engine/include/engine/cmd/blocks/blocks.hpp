#pragma once
// Block definition from objects, reference insertion with attributes, reference queries and
// attribute synchronisation.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.hpp"
#include "engine/catalog.hpp"
#include "engine/command_error.hpp"

namespace engine {
class Session;
}

namespace engine::blocks {

// The cells of a multiple insertion; a single insertion is 1 by 1 with zero spacings.
struct InsertGrid {
  double row_spacing = 0.0;
  double col_spacing = 0.0;
  std::uint32_t rows = 1;
  std::uint32_t cols = 1;
};

// The value the tag-value object gives for a tag: exact key first, then the first key equal
// ignoring ASCII case; texts as they are, numbers in JSON notation, booleans as "true"/"false".
std::optional<std::string> attrib_value_arg(const nlohmann::ordered_json& values, std::string_view tag);
// Replaces the text; a text placed by its alignment point moves its insertion point there.
void set_text(doc::Text& text, std::string value);

// The reference record of one cell and no attributes; `base` is a block point to land on `at`.
doc::Insert new_reference(const doc::Block& block, geom::Vec2 at, geom::Vec3 scale, double rotation,
                          std::optional<geom::Vec2> base);
// Places a reference with its attributes in the current space with the current properties.
CmdResult<doc::Handle> insert_block_reference(Session& session, std::string_view name, geom::Vec2 at,
                                              geom::Vec3 scale, double rotation, std::optional<geom::Vec2> base,
                                              const nlohmann::ordered_json& attribs, InsertGrid grid);
// The `insert` and `minsert` operations after the grid is read.
CmdResult<nlohmann::ordered_json> insert_op(Session& session, const nlohmann::ordered_json& args, std::string_view op,
                                            InsertGrid grid);

// Not blank, at most 255 bytes, not starting with "*", none of <>/\":;?*|,=`.
bool valid_symbol_name(std::string_view name);
// The block an object draws: a reference's block, a dimension's block, a multileader's content block.
std::optional<std::string> referenced_block_name(const doc::Entity& e);
// Whether the objects refer to the block, directly or through nested definitions.
bool references_block(const doc::Drawing& d, const std::vector<doc::EntityPtr>& objects, std::string_view name);

enum class KeepMode : std::uint8_t { Convert, Retain, Delete };
// Defines (or redefines) a block from objects; the handle of the reference made in convert mode.
CmdResult<std::optional<doc::Handle>> make_block(Session& session, const std::string& name, geom::Vec2 base,
                                                 const std::vector<doc::Handle>& sources, KeepMode keep,
                                                 std::string description);

// Where a reference of a block lies: the handle and the space (none: model space), or the block
// definition that holds it.
struct ReferenceSite {
  doc::Handle handle;
  std::optional<std::string> layout;
  std::optional<std::string> in_block;
};
// The references of the block (name compared ignoring ASCII case): model space, layouts, then blocks.
std::vector<ReferenceSite> block_references(const doc::Drawing& d, std::string_view name);
// The attribute definitions of a block in definition order.
std::vector<const doc::Attrib*> attribute_definitions(const doc::Block& block);
// Rebuilds the attributes of a reference from its block's definitions, keeping values by tag.
doc::Insert synced_reference(const doc::Insert& ins, const doc::Block& block);

// The operations of the catalogue rows.
CmdResult<nlohmann::ordered_json> block_op(Session& session, const nlohmann::ordered_json& args);
CmdResult<nlohmann::ordered_json> minsert_op(Session& session, const nlohmann::ordered_json& args);
CmdResult<nlohmann::ordered_json> attsync_op(Session& session, const nlohmann::ordered_json& args);
// The named block definitions with size, base point, description and whether they are dynamic.
CmdResult<nlohmann::ordered_json> blocks_list_op(Session& session, const nlohmann::ordered_json& args);
// The user blocks by name with their descriptions and, unless switched off, their use counts.
CmdResult<nlohmann::ordered_json> blockspalette_op(Session& session, const nlohmann::ordered_json& args);
// Sets INSBASE.
CmdResult<nlohmann::ordered_json> base_op(Session& session, const nlohmann::ordered_json& args);
// Whether one of the comma-separated patterns fits the text; a lone "\\" fits only the empty text.
bool patterns_match(std::string_view patterns, std::string_view text);
// Sets the attribute values of one reference by tag.
CmdResult<nlohmann::ordered_json> attedit_op(Session& session, const nlohmann::ordered_json& args);
// Replaces text inside the attribute values of the references chosen by block, tag and value patterns.
CmdResult<nlohmann::ordered_json> global_attedit_op(Session& session, const nlohmann::ordered_json& args);
// Places one attribute definition in the current space.
CmdResult<nlohmann::ordered_json> attdef_op(Session& session, const nlohmann::ordered_json& args);
// L, C, R, A, M, F (or their words), TL..BR in any letter case; none for anything else.
std::optional<std::pair<doc::HAlign, doc::VAlign>> text_justification_from_keyword(std::string_view keyword);
// Rebuilds every reference of the block from its attribute definitions; the stored name and count.
CmdResult<std::pair<std::string, std::size_t>> sync_block_references(Session& session, std::string_view name);

}  // namespace engine::blocks

namespace engine::cmd {
// block, -block, insert, minsert, attsync and the interactive commands behind them.
std::vector<RowBinding> block_bindings();
// ATTDISP, the attdisp operation and the three fixed-mode rows.
std::vector<RowBinding> attdisp_bindings();
}  // namespace engine::cmd
