#pragma once
// IMAGE records and the objects they name: the image dictionary, one IMAGEDEF per definition with an
// IMAGEDEF_REACTOR per image using it, and the raster variables.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "quill_dxf/tag.hpp"

namespace io::dxf_write {

struct ImageDefEntry {
  std::string handle;
  std::string name;  // entry name in ACAD_IMAGE_DICT
  std::string path;
  std::vector<std::pair<std::string, doc::Handle>> reactors;  // (reactor handle, image entity)
  geom::Vec2 size;
  geom::Vec2 pixel_size;
  std::uint8_t resolution_units = 0;
};

struct ImageObjects {
  std::vector<ImageDefEntry> definitions;
  std::string dictionary;
  std::string variables;
  // Image entity handle -> (definition handle, reactor handle).
  std::unordered_map<std::uint64_t, std::pair<std::string, std::string>> table;
};

class TagWriter;
struct WriteContext;

// One definition per distinct file, name, size, pixel size and units among the drawing's images, with
// the handles of every object and a reactor per image (registered with the writer).
void prepare_image_objects(TagWriter& w, const doc::Drawing& d, WriteContext& ctx);

// A hard-owner DICTIONARY (281 = 1) under `owner` with (name, handle) entries.
// The start of an object that its dictionary owns: type, handle, the dictionary as reactor and owner,
// and the subclass marker.
void push_dictionary_member(TagWriter& w, std::string_view type, std::string_view handle, std::string_view dictionary,
                            std::string_view subclass);

void push_object_dictionary(TagWriter& w, std::string_view handle, std::string_view owner,
                            const std::vector<std::pair<std::string, std::string>>& entries);

// The dictionary, definitions with their reactors and the raster variables, owned by `owner` (the
// named object dictionary); nothing when there are no definitions.
quill_dxf::DxfTags write_image_objects(const ImageObjects& objects, std::string_view owner);

// The IMAGE record's groups after the common header.
quill_dxf::DxfTags image_body(const doc::Image& image, std::string_view definition, std::string_view reactor);

}  // namespace io::dxf_write
