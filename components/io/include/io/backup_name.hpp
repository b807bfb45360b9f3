#pragma once
// The name under which the old file is kept before a drawing file is overwritten.
#include <filesystem>
#include <string>
#include <string_view>

namespace io {

// `replacement` in the letter case of `old`, position by position: a capital of the old text makes the
// new small letter at that place a capital; the result is as long as the shorter text.
std::string backup_extension_case(std::string_view old, std::string_view replacement);

// A ".dwg" file (any letter case) keeps its old content as ".bak" in the same letter case; every other
// path gets ".bak" appended.
std::filesystem::path backup_path(const std::filesystem::path& path);

}  // namespace io
