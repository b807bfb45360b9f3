#pragma once
// The installed outline fonts (TrueType and OpenType files and collections) of the machine and of
// the user, indexed by file stem once per process, their bytes read on demand within fixed limits.
// One lock guards the catalogue and the lookup caches kept inside it.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fonts {

// The whole bytes of one font file, shared and never changed once loaded. Two values are the same
// file when they hold the same object (glyph caches key on that identity).
using FontBytes = std::vector<unsigned char>;
using FontData = std::shared_ptr<const FontBytes>;

// One face of a font file: 0 for a single font, the position inside a collection otherwise.
struct FaceRef {
  FontData data;
  std::uint32_t index = 0;
  friend bool operator==(const FaceRef& a, const FaceRef& b) { return a.data == b.data && a.index == b.index; }
};

// Name key of a font file: its stem (name without the last extension), lower-cased in ASCII.
std::string file_name_key(const std::filesystem::path& file);

// Walks the folders (the last one first, each folder's subfolders before the folders given
// earlier; links to folders are not followed, a folder reached twice is read once) and indexes the
// .ttf, .otf, .ttc and .otc files by name key, the first file found under a key keeping it. Stops
// after `max_entries` listed entries, keeping what it has.
std::map<std::string, std::filesystem::path> scan_font_folders(const std::vector<std::filesystem::path>& folders,
                                                               std::size_t max_entries = 20'000);

// The faces of a font file in index order: one for a single font, up to 32 for a collection (each
// one the font reader can open); none for data that is neither.
std::vector<FaceRef> collection_faces(const FontData& data);

class FontCatalog {
 public:
  static constexpr std::uintmax_t kMaxFileBytes = 0x6000000;  // 96 MiB
  static constexpr std::uint64_t kLoadBudget = 0xFFFFFFF;      // then no further file is read

  FontCatalog() = default;
  explicit FontCatalog(std::map<std::string, std::filesystem::path> files) : files_(std::move(files)) {}

  const std::map<std::string, std::filesystem::path>& files() const { return files_; }
  const std::map<std::string, FontData>& loaded() const { return loaded_; }
  std::uint64_t loaded_bytes() const { return loaded_bytes_; }

  // The cached data of the key, or its file read whole; none for an unknown key, an unreadable or
  // oversized file. Stores nothing.
  std::optional<FontData> read_data(std::string_view key) const;
  // As read_data, and keeps what it reads; once the loaded total passes the budget, no further
  // file is read.
  std::optional<FontData> load_data(std::string_view key);

  // Face lookup by name keeps its answers here, found or not (at most 4,096 before a clear).
  std::map<std::string, std::optional<FaceRef>, std::less<>> name_cache;

  // The faces found for characters other faces lack, and how far the scan of installed fonts got.
  struct FallbackState {
    std::vector<FaceRef> faces;  // positions never change
    std::unordered_map<char32_t, std::optional<std::size_t>> by_char;  // a position, or none found
    std::optional<std::vector<std::string>> scan_list;                // keys, best candidates first
    std::size_t next_scan = 0;
    std::size_t scan_files = 0;
    std::uint64_t scan_bytes = 0;
  };
  FallbackState fallback;

 private:
  std::map<std::string, std::filesystem::path> files_;
  std::map<std::string, FontData> loaded_;
  std::uint64_t loaded_bytes_ = 0;
};

// The catalogue under its lock, held for the whole of a lookup (file reads included).
class LockedCatalog {
 public:
  LockedCatalog(std::mutex& m, FontCatalog& c) : lock_(m), catalog_(&c) {}
  FontCatalog* operator->() const { return catalog_; }
  FontCatalog& operator*() const { return *catalog_; }

 private:
  std::unique_lock<std::mutex> lock_;
  FontCatalog* catalog_;
};

// The font folders of this machine, the system's first, then the user's (which hide system files
// of the same stem): /usr/share/fonts, /usr/local/share/fonts, then $XDG_DATA_HOME/fonts (or
// ~/.local/share/fonts) and ~/.fonts.
std::vector<std::filesystem::path> font_folders();

// The process-wide catalogue, built from font_folders() on the first call; concurrent first
// callers wait for one build.
LockedCatalog catalog();

}  // namespace fonts
