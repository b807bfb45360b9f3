#include "io/backup_name.hpp"

#include "doc/text_util.hpp"

namespace io {

std::string backup_extension_case(std::string_view old, std::string_view replacement) {
  std::string out;
  std::size_t n = std::min(old.size(), replacement.size());
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    char o = old[i], c = replacement[i];
    if (o >= 'A' && o <= 'Z' && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    out += c;
  }
  return out;
}

std::filesystem::path backup_path(const std::filesystem::path& path) {
  std::string name = path.filename().string();
  std::size_t dot = name.rfind('.');
  bool has_extension = dot != std::string::npos && dot != 0 && name != "..";
  if (has_extension) {
    std::string_view ext = std::string_view(name).substr(dot + 1);
    if (ext.size() == 3 && doc::iequals(ext, "dwg")) {
      std::filesystem::path out = path;
      out.replace_filename(name.substr(0, dot + 1) + backup_extension_case(ext, "bak"));
      return out;
    }
  }
  std::filesystem::path out = path;
  out += ".bak";
  return out;
}

}  // namespace io
