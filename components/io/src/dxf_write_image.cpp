// IMAGE records, and the image definition objects the document writer prepares for them.
#include "io/dxf_write_image.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "doc/text_util.hpp"
#include "io/dxf_raw_drawing.hpp"
#include "io/dxf_write.hpp"
#include "io/dxf_write_doc.hpp"

namespace io::dxf_write {

namespace {

// What one IMAGEDEF holds: images agreeing on all of it share a definition.
using DefKey = std::tuple<std::string, std::string, double, double, double, double, std::uint8_t>;

DefKey key_of(const doc::Image& img) {
  return {img.path, img.name, img.size.x, img.size.y, img.pixel_size.x, img.pixel_size.y, img.resolution_units};
}

// The image's own name, else its file's stem, else "IMAGE"; a name taken already gets a number.
std::string entry_name(const doc::Image& img, std::set<std::string>& taken) {
  std::string base(doc::trim(img.name));
  if (base.empty()) base = std::filesystem::path(img.path).stem().string();
  if (base.empty()) base = "IMAGE";
  std::string name = base;
  for (int n = 2; !taken.insert(doc::ascii_upper(name)).second; ++n) name = base + "_" + std::to_string(n);
  return name;
}

}  // namespace

void prepare_image_objects(TagWriter& w, const doc::Drawing& d, WriteContext& ctx) {
  ImageObjects& out = ctx.images;
  std::map<DefKey, std::size_t> index;
  std::set<std::string> taken;
  for (const doc::EntityStore* s : dxf_raw::all_entity_stores(d))
    for (const doc::EntityPtr& e : *s) {
      const auto* img = std::get_if<doc::Image>(&e->kind);
      if (!img) continue;
      if (out.definitions.empty()) {
        out.dictionary = w.alloc_handle();
        out.variables = w.alloc_handle();
      }
      auto [it, added] = index.emplace(key_of(*img), out.definitions.size());
      if (added)
        out.definitions.push_back(
            {w.alloc_handle(), entry_name(*img, taken), img->path, {}, img->size, img->pixel_size, img->resolution_units});
      ImageDefEntry& def = out.definitions[it->second];
      std::string reactor = w.alloc_handle();
      def.reactors.emplace_back(reactor, e->handle);
      out.table[e->handle.value] = {def.handle, reactor};
      w.reactors[e->handle.value].push_back(reactor);
    }
}

void push_dictionary_member(TagWriter& w, std::string_view type, std::string_view handle, std::string_view dictionary,
                            std::string_view subclass) {
  w.push_text(0, type);
  w.push_text(5, handle);
  w.push_brace_group("ACAD_REACTORS", 330, {std::string(dictionary)});
  w.push_text(330, dictionary);
  w.push_text(100, subclass);
}

void push_object_dictionary(TagWriter& w, std::string_view handle, std::string_view owner,
                            const std::vector<std::pair<std::string, std::string>>& entries) {
  w.push_text(0, "DICTIONARY");
  w.push_text(5, handle);
  w.push_text(330, owner);
  w.push_text(100, "AcDbDictionary");
  w.push_int(281, 1);
  for (const auto& [name, h] : entries) {
    w.push_text(3, name);
    w.push_text(350, h);
  }
}

quill_dxf::DxfTags write_image_objects(const ImageObjects& objects, std::string_view owner) {
  if (objects.definitions.empty()) return {};
  TagWriter w;
  std::vector<std::pair<std::string, std::string>> entries;
  for (const ImageDefEntry& def : objects.definitions) entries.emplace_back(def.name, def.handle);
  push_object_dictionary(w, objects.dictionary, owner, entries);
  for (const ImageDefEntry& def : objects.definitions) {
    w.push_text(0, "IMAGEDEF");
    w.push_text(5, def.handle);
    std::vector<std::string> reactors{objects.dictionary};
    for (const auto& [reactor, image] : def.reactors) reactors.push_back(reactor);
    w.push_brace_group("ACAD_REACTORS", 330, reactors);
    w.push_text(330, objects.dictionary);
    w.push_text(100, "AcDbRasterImageDef");
    w.push_int(90, 0);
    w.push_text(1, def.path);
    w.push_point2(10, def.size.x, def.size.y);
    w.push_point2(11, def.pixel_size.x, def.pixel_size.y);
    w.push_int(280, 1);
    w.push_int(281, def.resolution_units);
    for (const auto& [reactor, image] : def.reactors) {
      w.push_text(0, "IMAGEDEF_REACTOR");
      w.push_text(5, reactor);
      w.push_handle(330, image);
      w.push_text(100, "AcDbRasterImageDefReactor");
      w.push_int(90, 2);
      w.push_handle(330, image);
    }
  }
  w.push_text(0, "RASTERVARIABLES");
  w.push_text(5, objects.variables);
  w.push_brace_group("ACAD_REACTORS", 330, {std::string(owner)});
  w.push_text(330, owner);
  w.push_text(100, "AcDbRasterVariables");
  w.push_int(90, 0);
  w.push_int(70, 1);
  w.push_int(71, 1);
  w.push_int(72, 0);
  return std::move(w.tags);
}

quill_dxf::DxfTags image_body(const doc::Image& img, std::string_view definition, std::string_view reactor) {
  TagWriter w;
  w.push_int(90, 0);
  w.push_point3(10, img.insert);
  w.push_point3(11, img.u);
  w.push_point3(12, img.v);
  w.push_real(13, img.size.x);
  w.push_real(23, img.size.y);
  w.push_text(340, definition);
  w.push_int(70, img.display);
  w.push_int(280, img.clipping ? 1 : 0);
  w.push_int(281, std::min<int>(img.brightness, 100));
  w.push_int(282, std::min<int>(img.contrast, 100));
  w.push_int(283, std::min<int>(img.fade, 100));
  w.push_text(360, reactor);
  w.push_int(71, img.clip.size() < 3 ? 1 : 2);
  w.push_int(91, static_cast<std::int64_t>(std::max<std::size_t>(img.clip.size(), 2)));
  if (img.clip.size() < 2) {
    w.push_point2(14, -0.5, -0.5);
    w.push_point2(14, img.size.x - 0.5, img.size.y - 0.5);
  } else {
    for (const geom::Vec2& p : img.clip) w.push_point2(14, p.x, p.y);
  }
  return std::move(w.tags);
}

}  // namespace io::dxf_write
