#pragma once
// IMAGE records and the image definitions that give them their file, name and pixel size.
#include <vector>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "quill_dxf/sections.hpp"

namespace io::dxf_read {

// The record's own groups from its AcDbRasterImage part on: placement, size, clip, display and levels.
// Path, name and pixel size come from the image definition (attach_image_defs).
doc::Image convert_image(quill_dxf::TagSpan tags);

// Copies each IMAGEDEF's path, dictionary entry name, pixel size and units into the images that name it,
// in model space, the paper layouts and the block definitions. Nothing is done without images.
void attach_image_defs(const std::vector<quill_dxf::DxfSection>& sections, doc::Drawing& d);

}  // namespace io::dxf_read
