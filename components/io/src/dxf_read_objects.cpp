#include "io/dxf_read_objects.hpp"

#include <cmath>

#include "doc/text_util.hpp"
#include "io/xdata.hpp"

namespace io::dxf_read {

namespace {

constexpr std::size_t kLimit = 1'000'000;
constexpr std::size_t kScaleLimit = 1'000;
constexpr std::size_t kPrivateTextLimit = 67'108'864;

std::string handle_key(std::string_view text) { return doc::ascii_upper(doc::trim(text)); }

TagList copy_tags(Tags tags) { return TagList(tags.begin(), tags.end()); }

// Index of the first code-100 "AcDbLayout" marker, 0 without one.
std::size_t layout_marker(Tags tags) {
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code == 100 && tags[i].value.to_text() == "AcDbLayout") return i;
  }
  return 0;
}

void collect_layout(ObjectsResult& out, Tags tags) {
  if (out.paper_views.size() >= kLimit || out.layout_ucs.size() >= kLimit) return;
  Tags from_marker = tags.subspan(layout_marker(tags));
  auto name = text_of(from_marker, 1);
  Tags psview = xdata::named_list(xdata::app_group(tags, "VELLMORE"), "PSVIEW");
  const DxfTag* x = first_tag(psview, 1010);
  const DxfTag* y = first_tag(psview, 1020);
  const DxfTag* h = first_tag(psview, 1040);
  if (x && y && h && name) {
    out.paper_views.push_back({*name, value_real(x->value), value_real(y->value), value_real(h->value)});
  }
  if (name && has_code(from_marker, 13) && has_code(from_marker, 16) && has_code(from_marker, 17)) {
    out.layout_ucs.push_back({*name, point_at(from_marker, 13), point_at(from_marker, 16), point_at(from_marker, 17),
                              text_of(from_marker, 345)});
  }
}

void collect_dictionary(ObjectsResult& out, const std::string& handle, Tags tags) {
  std::optional<std::string> pending;
  for (const auto& t : tags) {
    if (t.code == 3) {
      pending = t.value.to_text();
    } else if ((t.code == 350 || t.code == 360) && pending) {
      std::string name = std::move(*pending);
      pending.reset();
      if (out.entry_names.size() >= kLimit) continue;
      std::string entry = handle_key(t.value.to_text());
      if (out.dictionary_entries.size() < kLimit) out.dictionary_entries.emplace_back(handle, entry);
      out.entry_names[entry] = std::move(name);
    }
  }
}

}  // namespace

std::optional<doc::AnnoScale> read_scale(Tags tags) {
  std::string name(doc::trim(text_or_empty(tags, 300)));
  double paper = real_of(tags, 140), drawing = real_of(tags, 141);
  if (name.empty() || name.size() >= 256) return std::nullopt;
  double ratio = drawing / paper;
  if (!(paper > 0) || !(drawing > 0) || !std::isfinite(ratio) || !(ratio > 0)) return std::nullopt;
  return doc::AnnoScale{std::move(name), paper, drawing};
}

std::optional<SortentsTable> read_sortents(Tags tags) {
  std::size_t marker = tags.size();
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code == 100 && tags[i].value.to_text() == "AcDbSortentsTable") {
      marker = i;
      break;
    }
  }
  if (marker == tags.size()) return std::nullopt;
  Tags after = tags.subspan(marker + 1);
  std::size_t owner_pos = after.size();
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (after[i].code == 330) {
      owner_pos = i;
      break;
    }
  }
  if (owner_pos == after.size()) return std::nullopt;
  SortentsTable table;
  table.owner = handle_key(after[owner_pos].value.to_text());
  std::optional<doc::Handle> pending;
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (i == owner_pos) continue;
    const auto& t = after[i];
    if (t.code == 331) {
      pending = doc::Handle::parse_hex(t.value.to_text());
    } else if (t.code == 5) {
      auto sort = doc::Handle::parse_hex(t.value.to_text());
      if (pending && sort && table.sort_handles.size() < kLimit) table.sort_handles[*pending] = *sort;
      pending.reset();
    }
  }
  if (table.sort_handles.empty()) return std::nullopt;
  return table;
}

void collect_object(ObjectsResult& out, std::string_view type, Tags tags) {
  std::string handle = handle_key(text_or_empty(tags, 5));
  if (type == "GROUP") {
    if (out.groups.size() < kLimit) out.groups.emplace_back(handle, copy_tags(tags));
  } else if (type == "SCALE") {
    if (out.scales.size() >= kScaleLimit) return;
    auto scale = read_scale(tags);
    if (!scale) return;
    for (const auto& s : out.scales) {
      if (doc::iequals(s.name, scale->name)) return;
    }
    out.scales.push_back(std::move(*scale));
  } else if (type == "LAYOUT") {
    collect_layout(out, tags);
  } else if (type == "XRECORD") {
    if (out.xrecords.size() >= kLimit) return;
    auto [it, inserted] = out.xrecords.insert_or_assign(handle, copy_tags(tags));
    if (inserted) out.xrecord_handles.push_back(handle);
  } else if (type == "DIMASSOC") {
    if (out.dim_assocs.size() < kLimit) out.dim_assocs.push_back(copy_tags(tags));
  } else if (type == "DICTIONARY") {
    collect_dictionary(out, handle, tags);
  } else if (type == "TABLESTYLE") {
    if (out.table_styles.size() < kLimit) out.table_styles.emplace_back(handle, copy_tags(tags));
  } else if (type == "MLEADERSTYLE") {
    if (out.mleader_styles.size() < kLimit) out.mleader_styles.emplace_back(handle, copy_tags(tags));
  } else if (type == "SORTENTSTABLE") {
    if (out.sortents.size() >= kLimit) return;
    if (auto table = read_sortents(tags)) out.sortents.push_back(std::move(*table));
  } else if (type == "WIPEOUTVARIABLES") {
    const DxfTag* t = first_tag(tags, 70);
    std::optional<std::int64_t> frame;
    if (t) {
      std::int64_t v = t->value.as_int();
      if (v >= 0 && v <= 2) frame = v;
    }
    out.wipeout_frame = frame;
  }
}

std::optional<std::string> xrecord_text(const ObjectsResult& objects, std::string_view entry_name) {
  const std::string* handle = nullptr;
  for (const auto& [h, name] : objects.entry_names) {
    if (name == entry_name) {
      handle = &h;
      break;
    }
  }
  if (!handle) return std::nullopt;
  auto it = objects.xrecords.find(*handle);
  if (it == objects.xrecords.end()) return std::nullopt;
  std::string text;
  for (const auto& t : it->second) {
    if (t.code != 1 && t.code != 3) continue;
    if (text.size() > kPrivateTextLimit) break;
    text += t.value.to_text();
  }
  return text;
}

}  // namespace io::dxf_read
