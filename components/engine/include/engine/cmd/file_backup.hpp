#pragma once
// Backup copies of drawing files: before a save replaces a DXF, DWG or DWT file that looks like a
// whole drawing, the old file is kept beside it.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The ISAVEBAK setting: process-wide, on by default.
bool backups_enabled();
void set_backups_enabled(bool on);

// "PLAN.DWG" -> "PLAN.BAK", "plan.dxf" -> "plan.dxf.bak".
std::filesystem::path backup_path(const std::filesystem::path& target);

// The first 4096 bytes tell a DWG, a binary DXF or a text DXF from anything else.
bool looks_like_drawing(std::string_view head);
// Whether a file that looks like a drawing ends where its format says it ends.
bool looks_whole(std::string_view head, std::uint64_t size, std::string_view tail);

// Keeps the target's old content as its backup when it deserves one; the error text when the copy
// could not be made (the save must then not go on).
std::expected<void, std::string> back_up_before_save(const std::filesystem::path& target);

}  // namespace engine
