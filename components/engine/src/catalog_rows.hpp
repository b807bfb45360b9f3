#pragma once
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace engine::catalog_detail {

enum class Avail : std::uint8_t { Always, NeedsDrawing, EraseSelection, Clipboard, PasteOrig, BlockEditor, RefEdit };

struct RowData {
  const char* id;
  const char* title;
  const char* shortcut;  // null: none
  std::vector<std::string_view> menu_path;
  std::vector<std::string_view> aliases;
  bool mutates;
  bool transparent;
  const char* module;
  Avail avail;
};

const std::vector<RowData>& row_table();

}  // namespace engine::catalog_detail
