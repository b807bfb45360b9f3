#include "io/save.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "doc/text_util.hpp"
#include "io/dxf_save.hpp"
#include "io/file_kind.hpp"
#include "io/plot.hpp"

namespace io {

namespace {

constexpr std::string_view kVersions[] = {"AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"};

std::expected<quill_dxf::DwgVersion, LoadError> version_named(std::string_view acadver) {
  if (auto v = quill_dxf::DwgVersion::parse_label(acadver)) return *v;
  return std::unexpected(LoadError::message(fmt::format("unknown drawing format version `{}`", acadver)));
}

std::expected<std::string, LoadError> encode_dxf(const doc::Drawing& drawing, std::string_view acadver, bool binary) {
  auto version = version_named(acadver);
  if (!version) return std::unexpected(version.error());
  return dxf_bytes(drawing, *version, binary);
}

std::expected<std::string, LoadError> plot_bytes(const doc::Drawing& drawing, FileKind kind, const SaveOptions& options) {
  plot::PlotOptions po;
  po.format = kind == FileKind::Svg ? plot::PlotFormat::Svg : kind == FileKind::Png ? plot::PlotFormat::Png
                                                                                   : plot::PlotFormat::Pdf;
  if (options.window) {
    if (auto ok = check_window(*options.window); !ok) return std::unexpected(ok.error());
    const ExportWindow& w = *options.window;
    po.window = std::array<double, 4>{w.x0, w.y0, w.x1, w.y1};
  }
  auto bytes = plot::plot(drawing, po);
  if (!bytes) return std::unexpected(LoadError::message(bytes.error()));
  return std::string(bytes->begin(), bytes->end());
}

std::expected<std::string, LoadError> encode_dwg(const doc::Drawing& drawing, std::string_view acadver) {
  auto version = version_named(acadver);
  if (!version) return std::unexpected(version.error());
  auto out = save_dwg(drawing, *version);
  if (!out) return std::unexpected(LoadError::message(out.error().message));
  return std::move(out->dwg);
}

}  // namespace

std::expected<void, LoadError> check_window(const ExportWindow& w) {
  const double c[] = {w.x0, w.y0, w.x1, w.y1};
  double m = 0;
  for (double v : c) {
    if (!std::isfinite(v)) return std::unexpected(LoadError::message("export window: coordinates must be finite numbers"));
    m = std::max(m, std::abs(v));
  }
  if (m > 1e12) return std::unexpected(LoadError::message("export window: coordinates must lie within \u00b11e12"));
  const double width = w.x1 - w.x0, height = w.y1 - w.y0;
  const double least = std::max(m, 1.0) * 1e-9;
  if (!(width >= least && height >= least))
    return std::unexpected(LoadError::message(
        fmt::format("export window: width and height must be positive (got {} x {})", width, height)));
  return {};
}

std::string target_acadver(const doc::Drawing& drawing) {
  if (const auto* v = drawing.header.get("ACADVER"); v && v->if_text()) {
    const std::string_view t = doc::trim(*v->if_text());
    for (auto name : kVersions)
      if (doc::iequals(t, name)) return std::string(name);
  }
  return "AC1032";
}

std::expected<std::string, LoadError> drawing_file_bytes(const doc::Drawing& drawing, std::string_view name,
                                                         const SaveOptions& options) {
  const auto kind = file_kind(name);
  if (!kind || *kind == FileKind::Svgz) return std::unexpected(LoadError::unsupported(file_extension(name)));
  const std::string acadver = options.acadver ? *options.acadver : target_acadver(drawing);
  switch (*kind) {
    case FileKind::Dxf:
      return encode_dxf(drawing, acadver, options.binary);
    case FileKind::Dwg:
    case FileKind::Dwt:
      return encode_dwg(drawing, acadver);
    case FileKind::Svg:
    case FileKind::Png:
    case FileKind::Pdf:
      return plot_bytes(drawing, *kind, options);
    case FileKind::Svgz:
      break;
  }
  return std::unexpected(LoadError::unsupported(file_extension(name)));
}

}  // namespace io
