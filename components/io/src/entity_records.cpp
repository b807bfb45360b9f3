#include "io/entity_records.hpp"

#include "io/dxf_read_entities.hpp"

namespace io::dxf_read {

namespace {

// The drawing being filled as the entity reader's source of fresh handles.
class DrawingHandles final : public HandleSource {
 public:
  explicit DrawingHandles(doc::Drawing& d) : d_(d) {}
  std::uint64_t seed() const override { return d_.handle_seed; }
  void set_seed(std::uint64_t seed) override { d_.handle_seed = seed; }
  doc::Handle next_handle() override { return d_.next_handle(); }

 private:
  doc::Drawing& d_;
};

}  // namespace

std::vector<ReadEntity> convert_entities(std::span<const quill_dxf::DxfRecord> records, doc::Drawing& drawing,
                                         ReaderContext& ctx, std::uint64_t& skipped, std::uint64_t& table_cells) {
  DrawingHandles handles(drawing);
  return read_entities(records, handles, ctx, skipped, table_cells);
}

std::vector<ReadEntityPtr> convert_entity_ptrs(std::span<const quill_dxf::DxfRecord> records, doc::Drawing& drawing,
                                               ReaderContext& ctx, std::uint64_t& skipped,
                                               std::uint64_t& table_cells) {
  DrawingHandles handles(drawing);
  return read_entity_ptrs(records, handles, ctx, skipped, table_cells);
}

}  // namespace io::dxf_read
