#pragma once
// Finding SHX fonts by file name: in the folders of the drawings opened since start-up (most
// recent first), then in the folders of VELLMORE_SHXPATH. Each folder may carry read guards (an
// automation client limited to some folders); results, found or not, are cached until the set of
// folders changes.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fonts/shx_font.hpp"

namespace fonts::shx_fonts {

using ShxFontPtr = std::shared_ptr<const shx::ShxFont>;

// Decides whether a file (or a folder to be listed) may be read.
class ShxReadGuard {
 public:
  virtual ~ShxReadGuard() = default;
  virtual bool allows(const std::filesystem::path& path) const = 0;
};
using GuardPtr = std::shared_ptr<const ShxReadGuard>;

// The lower-case file name an SHX font is looked up by ("romans.shx" for "C:\Fonts\RomanS.SHX" or
// "romans"); none for names of other kinds of font, the stroke font, or names that are not file names.
std::optional<std::string> file_key(std::string_view name);

// The entries of a path list: ";" separates, double quotes group text holding ";", empty entries
// are skipped.
std::vector<std::filesystem::path> split_path_list(std::string_view list);

class ShxRegistry {
 public:
  static constexpr std::size_t kMaxDrawingFolders = 32;
  explicit ShxRegistry(std::vector<std::filesystem::path> environment_folders);

  std::optional<ShxFontPtr> find(std::string_view name);
  void add_drawing_folder(const std::filesystem::path& folder,
                          std::optional<std::pair<std::string, GuardPtr>> guard = std::nullopt);
  std::uint64_t generation() const;

 private:
  struct Folder {
    std::filesystem::path path;
    std::vector<GuardPtr> guards;
  };
  std::vector<Folder> snapshot() const;

  mutable std::mutex lock_;
  std::vector<std::filesystem::path> drawing_folders_;
  std::vector<std::pair<std::string, GuardPtr>> global_guards_;
  std::vector<std::filesystem::path> environment_folders_;
  std::vector<std::pair<std::filesystem::path, std::vector<std::pair<std::string, GuardPtr>>>> folder_guards_;
  bool deny_all_ = false;
  std::map<std::string, std::optional<ShxFontPtr>> results_;
  std::uint64_t cached_bytes_ = 0;
  std::uint64_t generation_ = 0;
};

// The process-wide registry, its environment folders read from VELLMORE_SHXPATH on first use.
ShxRegistry& registry();
std::optional<ShxFontPtr> find(std::string_view name);
void add_drawing_folder(const std::filesystem::path& folder,
                        std::optional<std::pair<std::string, GuardPtr>> guard = std::nullopt);
std::uint64_t generation();

}  // namespace fonts::shx_fonts
