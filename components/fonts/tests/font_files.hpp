#pragma once
// Real fonts of the test machine and small font folders built from them.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "fonts/catalog.hpp"

namespace fonts_test {

inline const std::filesystem::path kDejaVu = "/usr/share/fonts/truetype/dejavu";

inline fonts::FontData read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::make_shared<const fonts::FontBytes>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::filesystem::path& p, const fonts::FontBytes& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A fresh empty folder under the test's temporary folder, removed on destruction.
struct TempFolder {
  std::filesystem::path path;
  explicit TempFolder(const std::string& name)
      : path(std::filesystem::temp_directory_path() / ("vellmore-fonts-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace fonts_test
