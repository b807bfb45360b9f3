#include "fonts/shx_search.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "blanks.hpp"

namespace fonts::shx_fonts {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxGlobalGuards = 4096;
constexpr std::size_t kMaxGuardedFolders = 1024;
constexpr std::size_t kMaxResults = 511;
constexpr std::uint64_t kMaxCachedBytes = 268'435'456;
constexpr std::uintmax_t kMaxFileBytes = 33'554'432;
constexpr std::size_t kMaxListed = 10'000;
constexpr int kAttempts = 4;

class DenyAll final : public ShxReadGuard {
 public:
  bool allows(const fs::path&) const override { return false; }
};

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool has_control(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (is_control(c)) return true;
    // U+0080..U+009F arrive as C2 80..C2 9F.
    if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9F) return true;
  }
  return false;
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return out;
}

bool same_folder(const fs::path& a, const fs::path& b) {
  if (a == b) return true;
  std::error_code ea, eb;
  const fs::path ca = fs::canonical(a, ea), cb = fs::canonical(b, eb);
  return !ea && !eb && ca == cb;
}

bool all_allow(const std::vector<GuardPtr>& guards, const fs::path& p) {
  return std::all_of(guards.begin(), guards.end(), [&](const GuardPtr& g) { return g->allows(p); });
}

// The bytes of a plain file of at most 32 MiB, when every guard allows it.
std::optional<std::vector<std::uint8_t>> guarded_read(const std::vector<GuardPtr>& guards, const fs::path& p) {
  if (!all_allow(guards, p)) return std::nullopt;
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(p, ec);
  if (ec || fs::is_directory(st) || fs::is_symlink(st) || !fs::exists(st)) return std::nullopt;
  const std::uintmax_t size = fs::file_size(p, ec);
  if (ec || size > kMaxFileBytes) return std::nullopt;
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  if (in.gcount() != static_cast<std::streamsize>(size)) return std::nullopt;
  return bytes;
}

std::optional<std::vector<std::uint8_t>> read_from(const fs::path& folder, const std::vector<GuardPtr>& guards,
                                                    const std::string& key) {
  if (auto b = guarded_read(guards, folder / key)) return b;
  if (auto b = guarded_read(guards, folder / upper_ascii(key))) return b;
  if (!all_allow(guards, folder)) return std::nullopt;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return std::nullopt;
  std::size_t seen = 0;
  for (; it != fs::directory_iterator() && seen < kMaxListed; it.increment(ec), ++seen) {
    if (ec) break;
    if (lower_ascii(it->path().filename().string()) == key) return guarded_read(guards, it->path());
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> file_key(std::string_view name) {
  std::string_view t = trim_blanks(name);
  if (const std::size_t slash = t.find_last_of("/\\"); slash != std::string_view::npos) t = t.substr(slash + 1);
  t = trim_blanks(t);
  if (t.empty() || t.size() > 255 || t.find(':') != std::string_view::npos || has_control(t)) return std::nullopt;
  const std::string s = lower_ascii(t);
  if (s.ends_with(".shx")) return s == ".shx" ? std::nullopt : std::optional<std::string>(s);
  if (s.find('.', 1) != std::string::npos) return std::nullopt;
  if (s == "vellmore stroke" || s.find(' ') != std::string::npos) return std::nullopt;
  return s + ".shx";
}

std::vector<fs::path> split_path_list(std::string_view list) {
  std::vector<fs::path> out;
  std::string entry;
  bool quoted = false;
  auto flush = [&] {
    if (!entry.empty()) out.emplace_back(entry);
    entry.clear();
  };
  for (char c : list) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      flush();
    } else {
      entry += c;
    }
  }
  flush();
  return out;
}

ShxRegistry::ShxRegistry(std::vector<fs::path> environment_folders) : environment_folders_(std::move(environment_folders)) {
  if (environment_folders_.size() > kMaxDrawingFolders) environment_folders_.resize(kMaxDrawingFolders);
}

std::uint64_t ShxRegistry::generation() const {
  std::lock_guard g(lock_);
  return generation_;
}

void ShxRegistry::add_drawing_folder(const fs::path& folder, std::optional<std::pair<std::string, GuardPtr>> guard) {
  if (folder.empty()) return;
  std::lock_guard g(lock_);
  if (!guard && !drawing_folders_.empty() && drawing_folders_.front() == folder) return;
  auto own = std::find_if(folder_guards_.begin(), folder_guards_.end(), [&](const auto& e) { return e.first == folder; });
  const bool to_folder = own != folder_guards_.end() || folder_guards_.size() < kMaxGuardedFolders;
  std::erase(drawing_folders_, folder);
  drawing_folders_.insert(drawing_folders_.begin(), folder);
  if (drawing_folders_.size() > kMaxDrawingFolders) drawing_folders_.resize(kMaxDrawingFolders);
  if (guard && !to_folder) {
    const bool known = std::any_of(global_guards_.begin(), global_guards_.end(),
                                   [&](const auto& e) { return e.second == guard->second; });
    if (!known) {
      if (global_guards_.size() < kMaxGlobalGuards) global_guards_.push_back(std::move(*guard));
      else deny_all_ = true;
    }
  } else if (guard) {
    if (own == folder_guards_.end()) {
      folder_guards_.emplace_back(folder, std::vector<std::pair<std::string, GuardPtr>>{});
      own = folder_guards_.end() - 1;
    }
    std::erase_if(own->second, [&](const auto& e) { return e.first == guard->first; });
    own->second.push_back(std::move(*guard));
  }
  results_.clear();
  cached_bytes_ = 0;
  ++generation_;
}

std::vector<ShxRegistry::Folder> ShxRegistry::snapshot() const {
  std::vector<Folder> out;
  static const GuardPtr deny = std::make_shared<DenyAll>();
  auto add = [&](const fs::path& p) {
    Folder f{p, {}};
    for (const auto& [folder, guards] : folder_guards_)
      if (same_folder(folder, p))
        for (const auto& [name, guard] : guards) f.guards.push_back(guard);
    for (const auto& [name, guard] : global_guards_) f.guards.push_back(guard);
    if (deny_all_) f.guards.push_back(deny);
    out.push_back(std::move(f));
  };
  for (const auto& p : drawing_folders_) add(p);
  for (const auto& p : environment_folders_) add(p);
  return out;
}

std::optional<ShxFontPtr> ShxRegistry::find(std::string_view name) {
  const auto key = file_key(name);
  if (!key) return std::nullopt;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::vector<Folder> folders;
    std::uint64_t seen_generation = 0;
    {
      std::lock_guard g(lock_);
      if (auto it = results_.find(*key); it != results_.end()) return it->second;
      folders = snapshot();
      seen_generation = generation_;
    }
    std::optional<ShxFontPtr> result;
    std::uint64_t size = 0;
    for (const auto& f : folders) {
      auto bytes = read_from(f.path, f.guards, *key);
      if (!bytes) continue;
      size = bytes->size();
      if (auto font = shx::ShxFont::open(std::move(*bytes))) result = *font;
      break;
    }
    if (!result) size = 0;
    std::lock_guard g(lock_);
    if (generation_ != seen_generation) continue;  // the folders changed meanwhile: search again
    if (results_.size() > kMaxResults) {
      results_.clear();
      cached_bytes_ = 0;
    }
    if (cached_bytes_ + size <= kMaxCachedBytes) {
      cached_bytes_ += size;
      results_[*key] = result;
    }
    return result;
  }
  return std::nullopt;
}

ShxRegistry& registry() {
  static ShxRegistry r = [] {
    const char* env = std::getenv("VELLMORE_SHXPATH");
    return ShxRegistry(env ? split_path_list(env) : std::vector<fs::path>{});
  }();
  return r;
}

std::optional<ShxFontPtr> find(std::string_view name) { return registry().find(name); }

void add_drawing_folder(const fs::path& folder, std::optional<std::pair<std::string, GuardPtr>> guard) {
  registry().add_drawing_folder(folder, std::move(guard));
}

std::uint64_t generation() { return registry().generation(); }

}  // namespace fonts::shx_fonts
