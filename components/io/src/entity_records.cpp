#include "io/entity_records.hpp"

#include "doc/text_util.hpp"
#include "io/dxf_values.hpp"
#include "io/xdata.hpp"

namespace io::dxf_read {

std::vector<ReadEntity> convert_entities(std::span<const quill_dxf::DxfRecord> records, doc::Drawing& drawing,
                                         ReaderContext&, std::uint64_t&, std::uint64_t&) {
  // Every record is kept as it was read until the entity conversion takes over.
  std::vector<ReadEntity> out;
  out.reserve(records.size());
  for (const auto& rec : records) {
    ReadEntity e;
    auto handle = doc::Handle::parse_hex(doc::trim(text_or_empty(rec.tags, 5)));
    if (!handle || handle->value == 0) {
      handle = drawing.next_handle();
      drawing.handle_seed = handle->value + 1;
    }
    e.handle = *handle;
    e.entity.handle = *handle;
    e.owner = entity_owner(rec.tags);
    e.paper = int_of(rec.tags, 67) == std::optional<std::int64_t>{1};
    if (auto layer = text_of(rec.tags, 8)) e.entity.common.layer = *layer;
    doc::Unknown unknown;
    unknown.dxf_type = rec.kind;
    for (const auto& t : rec.tags) unknown.tags.push_back(doc::RawTag{t.code, t.value.to_text()});
    e.entity.kind = std::move(unknown);
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace io::dxf_read
