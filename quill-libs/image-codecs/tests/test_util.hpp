#pragma once
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image_codecs/image.hpp"

inline std::vector<std::uint8_t> read_fixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(VELLMORE_TEST_DATA) / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::string> fixture_names() {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(VELLMORE_TEST_DATA))
    if (e.is_regular_file()) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

inline image_codecs::Bytes as_bytes(const std::vector<std::uint8_t>& v) { return {v.data(), v.size()}; }
inline image_codecs::Bytes as_bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
