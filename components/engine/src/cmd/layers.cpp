#include "engine/cmd/layers.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/cmd/bindings.hpp"
#include "engine/cmd/layer_edit.hpp"
#include "engine/cmd/machines.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::layers {

CmdResult<std::vector<std::string>> layer_names_of_targets(Session& session, std::string_view op,
                                                           const nlohmann::ordered_json& args) {
  const OpenDocument* d = session.current();
  if (!d) return std::unexpected(CommandError::no_document());
  auto handles = ops::target_handles(session, op, args);
  if (!handles) return std::unexpected(handles.error());
  std::vector<std::string> names;
  for (auto h : *handles)
    if (auto e = d->drawing->entity(h)) names.push_back(e->common.layer);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

CmdResult<nlohmann::ordered_json> apply_to_object_layers(Session& session, std::string_view op,
                                                          const nlohmann::ordered_json& args, Tool tool) {
  auto names = layer_names_of_targets(session, op, args);
  if (!names) return std::unexpected(names.error());
  auto dr = session.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& d = **dr;
  const std::string current = d.header.text_or("CLAYER", "0");
  layers::save_layer_previous(d);
  for (const auto& name : *names) {
    auto it = std::find_if(d.layers.begin(), d.layers.end(), [&](const doc::Layer& l) { return doc::iequals(l.name, name); });
    if (it == d.layers.end()) continue;
    const bool was_frozen = it->frozen;
    switch (tool) {
      case Tool::Freeze:
        it->frozen = true;
        break;
      case Tool::Off:
        it->on = false;
        break;
      case Tool::Lock:
        it->locked = true;
        break;
      case Tool::Unlock:
        it->locked = false;
        break;
    }
    // The current layer is never frozen.
    if (!was_frozen && it->frozen && doc::iequals(it->name, current)) it->frozen = false;
  }
  session.set_selection({});
  return nlohmann::ordered_json{{"layers", *names}};
}

}  // namespace engine::layers

namespace engine::cmd {

namespace {

RowBinding tool_row(const char* id, layers::Tool tool) {
  RowBinding b;
  b.id = id;
  b.params_doc = "{handles?}";
  b.run = [id = std::string(id), tool](Session& s, const nlohmann::ordered_json& args) {
    return layers::apply_to_object_layers(s, id, args, tool);
  };
  return b;
}

RowBinding all_layers_row(const char* id, void (*edit)(doc::Layer&)) {
  RowBinding b;
  b.id = id;
  b.run = [edit](Session& s, const nlohmann::ordered_json&) -> CmdResult<nlohmann::ordered_json> {
    auto d = s.active_document_mut();
    if (!d) return std::unexpected(d.error());
    layers::save_layer_previous(**d);
    for (auto& l : (*d)->layers) edit(l);
    return nlohmann::ordered_json(nullptr);
  };
  return b;
}

}  // namespace

std::vector<RowBinding> layer_bindings() {
  std::vector<RowBinding> rows;
  rows.push_back(tool_row("layfrz", layers::Tool::Freeze));
  rows.push_back(tool_row("layoff", layers::Tool::Off));
  rows.push_back(tool_row("laylck", layers::Tool::Lock));
  rows.push_back(tool_row("layulk", layers::Tool::Unlock));
  rows.push_back(all_layers_row("layon", [](doc::Layer& l) { l.on = true; }));
  rows.push_back(all_layers_row("laythw", [](doc::Layer& l) { l.frozen = false; }));
  return rows;
}

}  // namespace engine::cmd
