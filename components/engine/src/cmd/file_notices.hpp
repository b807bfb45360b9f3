#pragma once
// What a written drawing file cannot hold, told after saving: records a writer leaves out, solids a
// DXF 2013 file cannot keep, and fonts a Windows installation lacks.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.hpp"

namespace engine {
class Session;
struct OpenDocument;
}

namespace engine::cmd_detail {

using NotSavedCounts = std::map<std::string, std::uint64_t>;

// 0 = 2000, 1 = 2004, 2 = 2007, 3 = 2010, 4 = 2013, 5 = 2018; none for a text that names no version.
std::optional<int> version_index(std::string_view text);
// "2000" … "2018".
std::string_view version_label(int index);
// The version a save without a chosen one writes: the drawing's own, else 2018; at least 2004 for
// files that are not DXF.
int version_for_target(const OpenDocument* d, std::string_view target);

// The handles of the solids whose ACIS data the drawing keeps in its data store.
std::set<std::uint64_t> acis_store_handles(const doc::Drawing& drawing);
// The kept records a DWG file of the version cannot hold, by type name.
NotSavedCounts not_saved_in_dwg(const doc::Drawing& drawing, int version);
// The kept solids whose ACIS data only their own record holds: DXF 2013 and later drop it.
NotSavedCounts not_kept_by_dxf2013(const doc::Drawing& drawing);

// The version named by a drawing's own ACADVER; 2018 when it names none.
int drawing_version(const doc::Drawing& drawing);
// What a DWG file of the drawing's own version would not hold (for blocks and layouts written to files).
NotSavedCounts not_saved_for_drawing(const doc::Drawing& drawing);
// What saving the current drawing to the target would lose, for the question asked before such a save:
// none without a drawing, for targets that lose nothing of this kind, and for DXF before 2013.
std::optional<NotSavedCounts> export_not_saved(const Session& session, std::string_view target);

std::string not_saved_in_dwg_text(const NotSavedCounts& counts);
void report_not_saved_in_dwg(Session& session, nlohmann::ordered_json& result, const NotSavedCounts& counts);
void report_not_saved_in_dxf(Session& session, nlohmann::ordered_json& result);
// The styles whose fonts a Windows installation has no copy of, told once per change of the list.
void fonts_check(Session& session, nlohmann::ordered_json& result, bool portable_fonts);

}  // namespace engine::cmd_detail
