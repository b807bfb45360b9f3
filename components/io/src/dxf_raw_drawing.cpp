#include "io/dxf_raw_drawing.hpp"

#include <memory>

#include "io/dxf_write.hpp"

namespace io::dxf_raw {

StoreWalk drawn_entity_stores(const doc::Drawing& drawing) {
  StoreWalk walk{&drawing.model};
  for (const doc::PaperLayout& l : drawing.layouts) walk.push_back(&l.entities);
  return walk;
}

StoreWalk all_entity_stores(const doc::Drawing& drawing) {
  StoreWalk walk = drawn_entity_stores(drawing);
  for (const auto& [name, block] : drawing.blocks)
    if (block) walk.push_back(&block->entities);
  return walk;
}

void fill_kept_records(doc::Drawing& drawing, const std::vector<quill_dxf::DxfSection>& sections,
                       const std::vector<std::size_t>& kept_objects) {
  std::vector<const doc::Entity*> entities;
  for (const doc::EntityStore* s : all_entity_stores(drawing))
    for (const doc::EntityPtr& e : *s) entities.push_back(e.get());
  KeptBuild built = build(sections, entities, kept_objects);
  entities.clear();
  apply_kept_xdata(built.pending_xdata, drawing.model);
  for (doc::PaperLayout& l : drawing.layouts) apply_kept_xdata(built.pending_xdata, l.entities);
  for (auto& [name, block] : drawing.blocks) {
    if (built.pending_xdata.empty()) break;
    if (!block) continue;
    bool wanted = false;
    for (const doc::EntityPtr& e : block->entities) wanted = wanted || built.pending_xdata.contains(e->handle);
    if (!wanted) continue;
    // Block definitions are shared between drawing copies: change a private copy.
    auto copy = std::make_shared<doc::Block>(*block);
    apply_kept_xdata(built.pending_xdata, copy->entities);
    block = std::move(copy);
  }
  if (built.replaces) drawing.raw = std::make_shared<const doc::RawDxf>(std::move(built.raw));
}

void splice(quill_dxf::DxfTags& tags, const doc::Drawing& drawing, const GeneratedHandles& generated,
            bool is_modern_target) {
  SpliceDrawing sd{drawing.raw.get(), all_entity_stores(drawing), {}};
  sd.spaces.push_back({"*Model_Space", &drawing.model, false, true});
  std::vector<const doc::PaperLayout*> layouts = dxf_write::layouts_in_order(drawing);
  for (std::size_t i = 0; i < layouts.size(); ++i)
    sd.spaces.push_back({dxf_write::paper_block_name(i), &layouts[i]->entities, true, i == 0});
  for (const auto& [name, block] : drawing.blocks)
    if (block) sd.spaces.push_back({name, &block->entities, false, false});
  splice(tags, sd, generated, is_modern_target);
}

}  // namespace io::dxf_raw
