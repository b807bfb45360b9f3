#include "io/file_kind.hpp"

#include "doc/text_util.hpp"

namespace io {

namespace {

std::string_view last_component(std::string_view name) {
  std::size_t slash = name.find_last_of("/\\");
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// The raw extension bytes, before any repair or case change.
std::string_view raw_extension(std::string_view name) {
  std::string_view comp = last_component(name);
  if (comp == "..") return {};
  std::size_t dot = comp.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return comp.substr(dot + 1);
}

// Replaces each invalid UTF-8 sequence by U+FFFD.
std::string lossy_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  auto cont = [&](std::size_t k) {
    return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80;
  };
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    if (c < 0x80) {
      len = 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = cont(i + 1) ? 2 : 0;
    } else if (c >= 0xE0 && c <= 0xEF) {
      unsigned char c1 = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
      bool ok1 = (c == 0xE0) ? (c1 >= 0xA0 && c1 <= 0xBF) : (c == 0xED) ? (c1 >= 0x80 && c1 <= 0x9F) : cont(i + 1);
      len = ok1 && cont(i + 2) ? 3 : 0;
    } else if (c >= 0xF0 && c <= 0xF4) {
      unsigned char c1 = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
      bool ok1 = (c == 0xF0) ? (c1 >= 0x90 && c1 <= 0xBF) : (c == 0xF4) ? (c1 >= 0x80 && c1 <= 0x8F) : cont(i + 1);
      len = ok1 && cont(i + 2) && cont(i + 3) ? 4 : 0;
    }
    if (len == 0) {
      out.append("\xEF\xBF\xBD");
      ++i;
    } else {
      out.append(s.substr(i, len));
      i += len;
    }
  }
  return out;
}

}  // namespace

std::string file_extension(std::string_view name) { return doc::ascii_lower(lossy_utf8(raw_extension(name))); }

std::optional<FileKind> file_kind(std::string_view name) {
  std::string ext = doc::ascii_lower(raw_extension(name));
  if (ext.empty() || ext == "dxf") return FileKind::Dxf;
  if (ext == "dwg") return FileKind::Dwg;
  if (ext == "dwt") return FileKind::Dwt;
  if (ext == "svg") return FileKind::Svg;
  if (ext == "svgz") return FileKind::Svgz;
  if (ext == "png") return FileKind::Png;
  if (ext == "pdf") return FileKind::Pdf;
  return std::nullopt;
}

}  // namespace io
