#include "io/io.hpp"

#include "io/dwg_import.hpp"
#include "io/dxf_read.hpp"
#include "io/file_kind.hpp"
#include "io/svg_import.hpp"
#include "quill_dwg/lib.hpp"

namespace io {

namespace {

void replace_all(std::string& s, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  std::size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    pos += to.size();
  }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void LoadError::fmt(std::string& sink) const {
  if (const auto* u = std::get_if<UnsupportedType>(&kind)) {
    sink += "unsupported file type `";
    sink += u->extension;
    sink += '`';
    return;
  }
  std::string text = std::get<Message>(kind).text;
  replace_all(text, "Vellmore", "Quenlor");
  sink += text;
}

std::string LoadError::to_string() const {
  std::string s;
  fmt(s);
  return s;
}

bool looks_like_dwg(std::string_view b) {
  return b.size() >= 7 && b.starts_with("AC10") && is_digit(b[4]) && is_digit(b[5]);
}

std::string rebrand_dwg_report(std::string_view text) {
  std::string s(text);
  replace_all(s, "accepted by this bridge", "Vellmore opens");
  replace_all(s, "types this bridge can't preserve", "types Vellmore doesn't keep");
  replace_all(s, "this bridge writes", "Vellmore writes");
  replace_all(s, "accepted for DWG conversion", "Vellmore converts to DWG");
  return s;
}

namespace {

std::expected<LoadedDrawing, LoadError> load_dwg(std::string_view bytes) {
  auto converted = dwg_bridge::read_dwg(bytes, kDwgInputLimit, kDwgOutputLimit);
  if (!converted) return std::unexpected(LoadError::message(rebrand_dwg_report(converted.error())));
  std::string dxf = std::move(converted->dxf);
  if (auto fixed = dwg_import::fix_hatch_angles(dxf)) dxf = std::move(*fixed);
  auto read = dxf_read::read_document(dxf);
  if (!read) {
    return std::unexpected(LoadError::message(read.error().to_string() + " (in the DXF converted from this DWG)"));
  }
  LoadedDrawing out{std::move(*read), std::nullopt};
  out.drawing.notes.clear();
  for (const auto& note : converted->notes) out.drawing.notes.push_back(rebrand_dwg_report(note));
  out.converted_dxf = std::move(dxf);
  return out;
}

}  // namespace

std::expected<LoadedDrawing, LoadError> load(std::string_view bytes, std::string_view name) {
  if (looks_like_dwg(bytes)) return load_dwg(bytes);
  auto kind = file_kind(name);
  if (kind == FileKind::Svg || kind == FileKind::Svgz) {
    auto drawing = read_svg(bytes);
    if (!drawing) return std::unexpected(std::move(drawing.error()));
    return LoadedDrawing{std::move(*drawing), std::nullopt};
  }
  if (kind == FileKind::Dxf) {
    auto drawing = dxf_read::read_document(bytes);
    if (!drawing) return std::unexpected(std::move(drawing.error()));
    return LoadedDrawing{std::move(*drawing), std::nullopt};
  }
  if (bytes.size() <= 4) return std::unexpected(LoadError::unsupported(file_extension(name)));
  auto drawing = dxf_read::read_document(bytes);
  if (!drawing) return std::unexpected(LoadError::unsupported(file_extension(name)));
  return LoadedDrawing{std::move(*drawing), std::nullopt};
}

}  // namespace io
