#pragma once
// Paper layouts from the LAYOUT objects, with their page setups, and which paper-space block
// belongs to which layout.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/page_setup.hpp"
#include "io/dxf_read_objects.hpp"
#include "io/reader_context.hpp"

namespace io::dxf_read {

struct LayoutLimits {
  geom::Vec2 min;
  geom::Vec2 max;
};

struct LayoutRecord {
  doc::PageSetup page_setup;
  std::string name;
  std::string block_record;  // last code 330, upper case
  std::uint32_t tab_order = 0;
  std::optional<LayoutLimits> limits;
};

struct LayoutMapping {
  std::unordered_map<std::string, std::string> block_layouts;  // upper-case paper-space block -> layout
  std::string default_layout;
};

// A LAYOUT's page setup from its plot-settings tags (before the layout marker) and, for the
// VELLMORE "PSUNITS" list, all its tags.
doc::PageSetup read_plot_settings(Tags plot_settings, Tags record);

// Collects every record of one OBJECTS section and reads its LAYOUT records.
void read_layouts(Tags section, ObjectsResult& objects, std::vector<LayoutRecord>& layouts);

// Makes the drawing's paper layouts (tab order, "Layout1" when none) and the block mapping.
LayoutMapping build_layouts(doc::Drawing& drawing, std::vector<LayoutRecord> records, const ReaderContext& ctx);

}  // namespace io::dxf_read
