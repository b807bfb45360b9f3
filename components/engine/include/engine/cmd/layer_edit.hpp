#pragma once
// Creating, editing, listing, deleting and merging layers, and the rules their names follow.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.hpp"
#include "engine/catalog.hpp"
#include "engine/command.hpp"
#include "engine/command_error.hpp"

namespace engine::layers {

// Not empty or blank, at most 255 bytes, no control character and none of <>/\":;?*|,=`.
bool valid_layer_name(std::string_view name);
// The ASCII-lower-cased names of the layers objects use, attribute overrides included.
std::set<std::string> used_layer_names(const doc::Drawing& d);
// Millimetres as a number, or "ByLayer"/"ByBlock"/"Default"/"0.25mm" as text.
std::optional<doc::Lineweight> lineweight_from_json(const nlohmann::ordered_json& v);
// Applies the layer property keys of `args` to the record; errors are reported under `layer`.
CmdResult<void> apply_layer_fields(doc::Layer& layer, const nlohmann::ordered_json& args);
// None: no linetype change; else the stored name of the loaded linetype.
CmdResult<std::optional<std::string>> layer_linetype_arg(const std::vector<doc::Linetype>& linetypes,
                                                         std::string_view op, const nlohmann::ordered_json& args);
// The current layer: CLAYER, "0" when absent.
std::string current_layer(const doc::Drawing& d);
// Renames the layer on every object of the drawing (model space, layouts, block definitions).
void rename_layer_everywhere(doc::Drawing& d, std::string_view old_name, std::string_view new_name);

// Keeps the whole layer table in VELLMORE_LAYERP for LAYERP.
void save_layer_previous(doc::Drawing& d);
// The state named exactly so, else the first equal ignoring ASCII case; its position.
std::optional<std::size_t> find_layer_state(const doc::Drawing& d, std::string_view name);

}  // namespace engine::layers

namespace engine::cmd {
// layer, layer.new, layer.set, layer.current, laymcur, layer.delete, laydel, laymrg and -LAYER.
std::vector<RowBinding> layer_edit_bindings();
// layerstate.save, .restore, .list, .delete, .rename and layer.delete.
std::vector<RowBinding> layer_state_bindings();
// layiso, layuniso and layerp.
std::vector<RowBinding> layer_snapshot_bindings();
}  // namespace engine::cmd

namespace engine::cmd {
// The typed -LAYER command.
CmdResult<std::unique_ptr<Command>> make_layer_command(const Session&);
}  // namespace engine::cmd
