#include "fonts/catalog.hpp"

#include <cstdlib>
#include <fstream>
#include <set>
#include <system_error>

#include "freetype.hpp"

namespace fonts {

namespace fs = std::filesystem;

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower_ascii(std::string s) {
  for (char& c : s) c = ascii_lower(c);
  return s;
}

// The extension after the last "." of a file name, a leading dot not counting.
std::string extension_of(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return lower_ascii(name.substr(dot + 1));
}

bool is_font_file(const std::string& name) {
  const std::string ext = extension_of(name);
  return ext == "ttf" || ext == "otf" || ext == "ttc" || ext == "otc";
}

std::uint32_t be32(const FontBytes& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
         std::uint32_t{b[at + 3]};
}

}  // namespace

std::string file_name_key(const fs::path& file) {
  // Names that are not valid text are converted lossily; keys compare as this exact text.
  const std::string name = file.filename().string();
  const std::size_t dot = name.rfind('.');
  return lower_ascii(dot == std::string::npos || dot == 0 ? name : name.substr(0, dot));
}

std::map<std::string, fs::path> scan_font_folders(const std::vector<fs::path>& folders, std::size_t max_entries) {
  std::map<std::string, fs::path> index;
  std::vector<fs::path> stack(folders.begin(), folders.end());
  std::set<fs::path> seen;
  std::size_t entries = 0;
  while (!stack.empty()) {
    const fs::path folder = std::move(stack.back());
    stack.pop_back();
    std::error_code ec;
    fs::path canonical = fs::canonical(folder, ec);
    if (ec) canonical = folder;
    if (!seen.insert(canonical).second) continue;
    fs::directory_iterator it(folder, ec);
    if (ec) continue;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      if (++entries > max_entries) return index;
      const fs::directory_entry& entry = *it;
      std::error_code kind_ec;
      const fs::file_status status = entry.symlink_status(kind_ec);
      // A link to a folder is not followed: it could lead back up the tree.
      if (!kind_ec && fs::is_directory(status)) {
        stack.push_back(entry.path());
        continue;
      }
      if (!is_font_file(entry.path().filename().string())) continue;
      index.try_emplace(file_name_key(entry.path()), entry.path());
    }
  }
  return index;
}

std::vector<FaceRef> collection_faces(const FontData& data) {
  std::vector<FaceRef> out;
  if (!data || data->size() < 12) return out;
  const FontBytes& b = *data;
  const std::uint32_t tag = be32(b, 0);
  if (tag == 0x00010000u || tag == 0x4F54544Fu /* OTTO */ || tag == 0x74727565u /* true */) {
    out.push_back({data, 0});
    return out;
  }
  if (tag != 0x74746366u /* ttcf */) return out;
  const std::uint64_t declared = be32(b, 8);
  if (b.size() < 12 + 4 * declared) return out;
  const ft::Library lib;
  const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(declared, 32));
  for (std::uint32_t i = 0; i < n; ++i) {
    if (ft::Face(lib, b, i).face) out.push_back({data, i});
  }
  return out;
}

std::optional<FontData> FontCatalog::read_data(std::string_view key) const {
  if (auto it = loaded_.find(std::string(key)); it != loaded_.end()) return it->second;
  const auto file = files_.find(std::string(key));
  if (file == files_.end()) return std::nullopt;
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file->second, ec);
  if (ec || size > kMaxFileBytes) return std::nullopt;
  std::ifstream in(file->second, std::ios::binary);
  if (!in) return std::nullopt;
  auto bytes = std::make_shared<FontBytes>(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(size));
  if (in.gcount() != static_cast<std::streamsize>(size)) return std::nullopt;
  return FontData(std::move(bytes));
}

std::optional<FontData> FontCatalog::load_data(std::string_view key) {
  if (auto it = loaded_.find(std::string(key)); it != loaded_.end()) return it->second;
  if (loaded_bytes_ > kLoadBudget) return std::nullopt;
  auto data = read_data(key);
  if (!data) return std::nullopt;
  loaded_bytes_ += (*data)->size();
  loaded_.emplace(std::string(key), *data);
  return data;
}

std::vector<fs::path> font_folders() {
  std::vector<fs::path> out{"/usr/share/fonts", "/usr/local/share/fonts"};
  const char* home = std::getenv("HOME");
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
    out.emplace_back(fs::path(data) / "fonts");
  } else if (home && *home) {
    out.emplace_back(fs::path(home) / ".local/share/fonts");
  }
  if (home && *home) out.emplace_back(fs::path(home) / ".fonts");
  return out;
}

LockedCatalog catalog() {
  static std::mutex lock;
  static FontCatalog instance;
  static bool built = false;  // read and written under the lock
  LockedCatalog locked(lock, instance);
  if (!built) {
    instance = FontCatalog(scan_font_folders(font_folders()));
    built = true;
  }
  return locked;
}

}  // namespace fonts
