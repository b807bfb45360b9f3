#include "file_notices.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/cmd/file_commands.hpp"
#include "engine/session.hpp"
#include "fonts/substitute.hpp"

namespace engine::cmd_detail {

namespace {

using json = nlohmann::ordered_json;

constexpr std::string_view kAcadver[] = {"AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"};
constexpr std::string_view kLabels[] = {"2000", "2004", "2007", "2010", "2013", "2018"};

void count(NotSavedCounts& counts, const std::string& name) {
  auto& n = counts[name];
  if (n != UINT64_MAX) ++n;
}

bool is_solid_type(std::string_view type) {
  return doc::iequals(type, "BODY") || doc::iequals(type, "REGION") || doc::iequals(type, "3DSOLID");
}

// The record holds its ACIS text itself: a code 1 or 3 under the modeler-geometry subclass, or before
// any subclass marker in a record that has none.
bool has_own_acis_data(const doc::Unknown& u) {
  bool any_marker = false;
  for (const auto& t : u.tags) {
    if (t.code >= 1000) break;
    if (t.code == 100) any_marker = true;
  }
  std::optional<std::string> marker;
  for (const auto& t : u.tags) {
    if (t.code >= 1000) break;
    if (t.code == 100) marker = std::string(doc::trim(t.value));
    else if ((t.code == 1 || t.code == 3) &&
             (marker ? doc::iequals(*marker, "AcDbModelerGeometry") : !any_marker))
      return true;
  }
  return false;
}

template <class F>
void each_unknown(const doc::Drawing& d, F&& f) {
  auto walk = [&](const doc::EntityStore& store) {
    for (const auto& e : store)
      if (const auto* u = doc::kind_as<doc::Unknown>(*e)) f(*e, *u);
  };
  walk(d.model);
  for (const auto& l : d.layouts) walk(l.entities);
  for (const auto& [name, blk] : d.blocks) walk(blk->entities);
}

std::string counts_text(const NotSavedCounts& counts) {
  std::string out;
  for (const auto& [name, n] : counts) out += fmt::format("{}{} {}", out.empty() ? "" : ", ", n, name);
  return out;
}

void report_counts(Session& session, json& result, const NotSavedCounts& counts, std::string_view head) {
  if (counts.empty()) return;
  session.print_owned(fmt::format("{}{}", head, counts_text(counts)));
  if (!result.is_object()) return;
  json members = json::object();
  for (const auto& [name, n] : counts) members[name] = n;
  result["notSaved"] = std::move(members);
}

constexpr std::string_view kDwgHead =
    "Not saved in the DWG file (its writer can't write these object types yet; DXF keeps them, solids only when "
    "saved as 2010 or earlier): ";
constexpr std::string_view kDxfHead =
    "Not saved in the DXF file (2013 and later keep ACIS geometry in a data store these entities have no record in; "
    "save as 2010 or earlier to keep them): ";

// A proxy whose data lives in the store names a store record among its handle references.
bool proxy_in_acis_store(const std::vector<doc::RawTag>& tags, doc::Handle own, const std::set<std::uint64_t>& store) {
  if (store.contains(own.value)) return true;
  for (const auto& t : tags)
    if ((t.code == 330 || t.code == 340 || t.code == 350 || t.code == 360) && t.code < 1000)
      if (auto h = doc::Handle::parse_hex(doc::trim(t.value)); h && store.contains(h->value)) return true;
  return false;
}

}  // namespace

std::optional<int> version_index(std::string_view text) {
  const std::string_view t = doc::trim(text);
  for (int i = 0; i < 6; ++i)
    if (doc::iequals(t, kAcadver[i]) || t == kLabels[i]) return i;
  return std::nullopt;
}

std::string_view version_label(int index) { return kLabels[std::clamp(index, 0, 5)]; }

int version_for_target(const OpenDocument* d, std::string_view target) {
  int v = 5;
  if (d) {
    const doc::Drawing& drawing = d->block_editor && d->block_editor->outer ? *d->block_editor->outer : *d->drawing;
    if (const auto* a = drawing.header.get("ACADVER"); a && a->if_text())
      if (auto i = version_index(*a->if_text())) v = *i;
  }
  const std::string ext = doc::ascii_lower(std::filesystem::path(target).extension().string());
  if (ext != ".dxf" && v < 1) v = 1;
  return v;
}

std::set<std::uint64_t> acis_store_handles(const doc::Drawing& drawing) {
  std::set<std::uint64_t> out;
  if (!drawing.raw) return out;
  bool in_data_record = false;
  for (const auto& t : drawing.raw->acds_data) {
    if (t.code == 0) in_data_record = doc::iequals(doc::trim(t.value), "ACDSRECORD");
    else if (in_data_record && t.code == 320)
      if (auto h = doc::Handle::parse_hex(doc::trim(t.value))) out.insert(h->value);
  }
  return out;
}

NotSavedCounts not_saved_in_dwg(const doc::Drawing& drawing, int version) {
  NotSavedCounts out;
  const bool modern = version >= 4;
  const auto store = modern ? acis_store_handles(drawing) : std::set<std::uint64_t>{};
  each_unknown(drawing, [&](const doc::Entity& e, const doc::Unknown& u) {
    if (u.dxf_type == "OLE2FRAME") return;
    if (is_solid_type(u.dxf_type)) {
      if (!modern && has_own_acis_data(u)) return;
      if (modern && store.contains(e.handle.value)) return;
    } else if (doc::iequals(u.dxf_type, "ACAD_PROXY_ENTITY")) {
      if (modern && proxy_in_acis_store(u.tags, e.handle, store)) return;
    }
    count(out, u.dxf_type);
  });
  if (drawing.raw)
    for (const auto& o : drawing.raw->objects)
      if (doc::iequals(o.type_name, "ACAD_PROXY_OBJECT") && !(modern && proxy_in_acis_store(o.tags, o.handle, store)))
        count(out, "ACAD_PROXY_OBJECT");
  return out;
}

NotSavedCounts not_kept_by_dxf2013(const doc::Drawing& drawing) {
  NotSavedCounts out;
  const auto store = acis_store_handles(drawing);
  each_unknown(drawing, [&](const doc::Entity& e, const doc::Unknown& u) {
    if (is_solid_type(u.dxf_type) && has_own_acis_data(u) && !store.contains(e.handle.value)) count(out, u.dxf_type);
  });
  return out;
}

int drawing_version(const doc::Drawing& drawing) {
  if (const auto* a = drawing.header.get("ACADVER"); a && a->if_text())
    if (auto i = version_index(*a->if_text())) return *i;
  return 5;
}

NotSavedCounts not_saved_for_drawing(const doc::Drawing& drawing) {
  return not_saved_in_dwg(drawing, drawing_version(drawing));
}

std::optional<NotSavedCounts> export_not_saved(const Session& session, std::string_view target) {
  const OpenDocument* d = session.current();
  if (!d) return std::nullopt;
  const int version = version_for_target(d, target);
  const std::string ext = doc::ascii_lower(std::filesystem::path(target).extension().string());
  if (ext == ".dwg" || ext == ".dwt") return not_saved_in_dwg(*d->drawing, version);
  if (ext == ".dxf" && version >= 4)
    return not_kept_by_dxf2013(d->block_editor && d->block_editor->outer ? *d->block_editor->outer : *d->drawing);
  return std::nullopt;
}

std::string not_saved_in_dwg_text(const NotSavedCounts& counts) {
  return counts.empty() ? std::string() : fmt::format("{}{}", kDwgHead, counts_text(counts));
}

void report_not_saved_in_dwg(Session& session, json& result, const NotSavedCounts& counts) {
  report_counts(session, result, counts, kDwgHead);
}

void report_not_saved_in_dxf(Session& session, json& result) {
  const OpenDocument* d = session.current();
  if (!d) return;
  const doc::Drawing& drawing = d->block_editor && d->block_editor->outer ? *d->block_editor->outer : *d->drawing;
  report_counts(session, result, not_kept_by_dxf2013(drawing), kDxfHead);
}

void fonts_check(Session& session, json& result, bool portable_fonts) {
  OpenDocument* d = session.current();
  if (!d) return;
  const doc::Drawing& drawing = d->block_editor && d->block_editor->outer ? *d->block_editor->outer : *d->drawing;
  std::string list;
  json listed = json::array();
  bool any_substitute = false;
  for (const auto& style : drawing.text_styles) {
    if (style.name.find('|') != std::string::npos) continue;
    std::string font = style.font;
    if (portable_fonts)
      if (auto windows = fonts::substitute_file(font)) font = *windows;
    if (!fonts::substitution_family(font)) continue;
    any_substitute = any_substitute || fonts::substitute_file(font).has_value();
    list += fmt::format("{}{} ({})", list.empty() ? "" : ", ", style.name, style.font);
    listed.push_back(json{{"style", style.name}, {"font", style.font}});
  }
  const bool changed = list != d->fonts_notice;
  d->fonts_notice = list;
  if (list.empty()) return;
  if (changed)
    session.print_owned(fmt::format("Fonts missing from standard Windows installations: {}.{}", list,
                                    any_substitute ? " SAVEAS with portableFonts writes Windows fonts for those that "
                                                     "have one."
                                                   : ""));
  if (result.is_object()) result["nonPortableFonts"] = std::move(listed);
}

}  // namespace engine::cmd_detail

namespace engine {

std::optional<std::string> dwg_save_losses_notice(const doc::Drawing& drawing) {
  const int version = std::max(cmd_detail::drawing_version(drawing), 1);
  std::string text = cmd_detail::not_saved_in_dwg_text(cmd_detail::not_saved_in_dwg(drawing, version));
  std::string fonts;
  for (const auto& style : drawing.text_styles)
    if (style.name.find('|') == std::string::npos && fonts::substitution_family(style.font) &&
        !fonts::substitute_file(style.font))
      fonts += fmt::format("{}{} ({})", fonts.empty() ? "" : ", ", style.name, style.font);
  if (!fonts.empty())
    text += fmt::format("{}Fonts missing from standard Windows installations, with no Windows replacement: {}.",
                        text.empty() ? "" : "\n", fonts);
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace engine
