// IMAGE records, and the IMAGEDEF objects (with the dictionary entries naming them) that complete them
// once the whole file has been read.
#include "io/dxf_read_image.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "doc/text_util.hpp"
#include "io/dxf_raw_drawing.hpp"
#include "io/dxf_tags_read.hpp"

namespace io::dxf_read {

using quill_dxf::DxfTag;
using quill_dxf::TagSpan;

namespace {

constexpr std::size_t kClipLimit = 100'000;
constexpr std::uint64_t kTextBudget = 64ull << 20;

// The tags from the first 100 marker with that text on (the marker included), or all of them.
TagSpan from_marker(TagSpan tags, std::string_view marker) {
  for (std::size_t i = 0; i < tags.size(); ++i)
    if (tags[i].code == 100 && tags[i].value.is_text() && tags[i].value.str() == marker) return tags.subspan(i);
  return tags;
}

double finite_or_zero(std::optional<double> v) { return v && std::isfinite(*v) ? *v : 0.0; }

std::uint8_t level(TagSpan tags, std::int32_t code, std::uint8_t fallback) {
  auto v = tag_int(tags, code);
  return v ? static_cast<std::uint8_t>(std::clamp<std::int64_t>(*v, 0, 100)) : fallback;
}

std::string handle_key(std::string_view text) { return doc::ascii_upper(doc::trim(text)); }

struct ImageDefInfo {
  std::string path;
  std::string name;
  std::optional<geom::Vec2> pixel_size;
  std::uint8_t resolution_units = 0;
};

ImageDefInfo read_image_def(TagSpan record) {
  TagSpan t = from_marker(record, "AcDbRasterImageDef");
  ImageDefInfo info;
  const DxfTag* w = first_tag(t, 11);
  const DxfTag* h = first_tag(t, 21);
  double pw = finite_or_zero(tag_f64(t, 11)), ph = finite_or_zero(tag_f64(t, 21));
  if (w && h && pw > 0 && ph > 0) info.pixel_size = geom::Vec2{pw, ph};
  auto units = tag_int(t, 281);
  info.resolution_units = units && *units >= 0 && *units <= 255 ? static_cast<std::uint8_t>(*units) : 0;
  info.path = tag_text(t, 1).value_or("");
  return info;
}

bool has_image(const doc::EntityStore& store) {
  return std::any_of(store.begin(), store.end(), [](const doc::EntityPtr& e) { return doc::kind_as<doc::Image>(*e); });
}

using Pairs = std::unordered_map<std::uint64_t, const ImageDefInfo*>;

// The store's paired images take their definition's data, in store order, while the text budget lasts.
bool apply(doc::EntityStore& store, const Pairs& pairs, std::uint64_t& budget) {
  std::vector<doc::EntityPtr> changed;
  for (const doc::EntityPtr& e : store) {
    if (!doc::kind_as<doc::Image>(*e)) continue;
    auto it = pairs.find(e->handle.value);
    if (it == pairs.end()) continue;
    const ImageDefInfo& info = *it->second;
    doc::Entity copy = *e;
    auto& img = std::get<doc::Image>(copy.kind);
    std::uint64_t cost = info.path.size() + info.name.size();
    if (cost <= budget) {
      budget -= cost;
      img.path = info.path;
      img.name = info.name;
    }
    if (info.pixel_size) img.pixel_size = *info.pixel_size;
    img.resolution_units = info.resolution_units;
    changed.push_back(doc::make_entity(std::move(copy)));
  }
  for (doc::EntityPtr& e : changed) store.replace(std::move(e));
  return !changed.empty();
}

}  // namespace

doc::Image convert_image(TagSpan tags) {
  TagSpan t = from_marker(tags, "AcDbRasterImage");
  doc::Image img;
  auto point = [&](std::int32_t c) {
    return geom::Vec3{finite_or_zero(tag_f64(t, c)), finite_or_zero(tag_f64(t, c + 10)), finite_or_zero(tag_f64(t, c + 20))};
  };
  img.insert = point(10);
  img.u = point(11);
  img.v = point(12);
  img.size = {first_tag(t, 13) ? finite_or_zero(tag_f64(t, 13)) : 1.0, first_tag(t, 23) ? finite_or_zero(tag_f64(t, 23)) : 1.0};
  img.clip = tag_points(t, 14);
  if (img.clip.size() > kClipLimit) img.clip.resize(kClipLimit);
  for (geom::Vec2& p : img.clip) p = {std::isfinite(p.x) ? p.x : 0.0, std::isfinite(p.y) ? p.y : 0.0};
  if (tag_int(t, 71).value_or(0) == 1 && img.clip.size() > 2) img.clip.resize(2);
  img.clipping = tag_int(t, 280).value_or(0) != 0;
  auto display = tag_int(t, 70);
  img.display = display && *display >= 0 && *display <= 65535 ? static_cast<std::uint16_t>(*display) : 7;
  img.brightness = level(t, 281, 50);
  img.contrast = level(t, 282, 50);
  img.fade = level(t, 283, 0);
  img.pixel_size = {1.0, 1.0};
  img.resolution_units = 0;
  return img;
}

void attach_image_defs(const std::vector<quill_dxf::DxfSection>& sections, doc::Drawing& d) {
  bool any = false;
  for (const doc::EntityStore* s : dxf_raw::all_entity_stores(d)) any = any || has_image(*s);
  if (!any) return;
  std::unordered_map<std::uint64_t, std::string> refs;  // image handle -> IMAGEDEF handle key
  std::unordered_map<std::string, ImageDefInfo> defs;
  std::unordered_map<std::string, std::string> names;  // object handle key -> dictionary entry name
  for (const quill_dxf::DxfSection& section : sections) {
    bool entities = section.name == "ENTITIES" || section.name == "BLOCKS";
    if (!entities && section.name != "OBJECTS") continue;
    for (const quill_dxf::DxfRecord& r : quill_dxf::records(section.tags)) {
      if (entities && r.kind == "IMAGE") {
        auto h = tag_text(r.tags, 5);
        auto def = tag_text(r.tags, 340);
        auto handle = h ? doc::Handle::parse_hex(*h) : std::nullopt;
        if (handle && def) refs[handle->value] = handle_key(*def);
      } else if (!entities && r.kind == "IMAGEDEF") {
        if (auto h = tag_text(r.tags, 5)) defs[handle_key(*h)] = read_image_def(r.tags);
      } else if (!entities && r.kind == "DICTIONARY") {
        std::optional<std::string> pending;
        for (const DxfTag& t : r.tags) {
          if (t.code == 3) pending = t.value.to_text();
          else if ((t.code == 350 || t.code == 360) && pending) {
            names[handle_key(t.value.to_text())] = std::move(*pending);
            pending.reset();
          }
        }
      }
    }
  }
  for (auto& [key, info] : defs)
    if (auto it = names.find(key); it != names.end()) info.name = it->second;
  Pairs pairs;
  for (const auto& [image, key] : refs)
    if (auto it = defs.find(key); it != defs.end()) pairs.emplace(image, &it->second);
  if (pairs.empty()) return;
  std::uint64_t budget = kTextBudget;
  apply(d.model, pairs, budget);
  for (doc::PaperLayout& l : d.layouts) apply(l.entities, pairs, budget);
  for (auto& [name, block] : d.blocks) {
    if (!block || !has_image(block->entities)) continue;
    auto copy = std::make_shared<doc::Block>(*block);
    if (apply(copy->entities, pairs, budget)) block = std::move(copy);
  }
}

}  // namespace io::dxf_read
