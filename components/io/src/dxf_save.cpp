// Saving drawings to files: DXF text or binary of a version, DWG through the bridge, and the
// replace-by-rename write that never leaves a half-written target.
#include "io/dxf_save.hpp"
#include "io/dxf_write_table.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <random>

#include "doc/text_util.hpp"
#include "io/dxf_raw_drawing.hpp"
#include "io/dxf_write.hpp"
#include "io/dxf_write_text.hpp"
#include "io/io.hpp"
#include "quill_dxf/write.hpp"

namespace io {

using quill_dxf::DwgVersion;

namespace {

std::string temp_name(const std::filesystem::path& path) {
  std::random_device rd;
  std::uint64_t n = (std::uint64_t{rd()} << 32) ^ rd();
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(n));
  return "." + path.filename().string() + "." + buf + ".tmp";
}

std::string errno_text(int e) { return std::strerror(e); }

}  // namespace

DwgVersion drawing_version(const doc::Drawing& d) {
  // Versions before AC1015 are saved as AC1015, the oldest written.
  return DwgVersion::parse(d.header.text_or("ACADVER", "")).value_or(DwgVersion::AC1032);
}

std::string dxf_bytes(const doc::Drawing& d, DwgVersion version, bool binary) {
  quill_dxf::DxfTags tags = dxf_write::write_document(d, version, version, version == DwgVersion::AC1015);
  bool utf8 = version >= DwgVersion::AC1021;
  std::string cp = d.header.text_or("DWGCODEPAGE", "ANSI_1252");
  if (binary) {
    auto page = quill_dxf::codepage::for_writing(cp);
    quill_dxf::TextMode mode = utf8 ? quill_dxf::TextMode::utf8()
                               : page ? quill_dxf::TextMode::code_page(*page)
                                      : quill_dxf::TextMode::ascii();
    return quill_dxf::write_binary(tags, mode);
  }
  return utf8 ? quill_dxf::write_text(tags, true) : quill_dxf::write_text_in_code_page(tags, cp);
}

std::expected<void, SaveError> write_file_replacing(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  std::filesystem::path tmp = dir / temp_name(path);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(SaveError{"cannot create a file in " + dir.string() + ": " + errno_text(errno)});
  auto fail = [&](std::string what) {
    int e = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    return std::unexpected(SaveError{what + " " + path.string() + ": " + errno_text(e)});
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("cannot write");
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return fail("cannot write");
  if (::close(fd) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    return std::unexpected(SaveError{"cannot write " + path.string() + ": " + errno_text(e)});
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    return std::unexpected(SaveError{"cannot replace " + path.string() + ": " + errno_text(e)});
  }
  return {};
}

namespace {

struct TypeVersion {
  std::string_view type;
  DwgVersion since;
};

// Record types that a program of an older version does not know: written all the same (nothing is
// dropped), but such programs skip them.
constexpr TypeVersion kNewerTypes[] = {
    {"ARC_DIMENSION", DwgVersion::AC1018}, {"ACAD_TABLE", DwgVersion::AC1018},
    {"MULTILEADER", DwgVersion::AC1021},   {"MLEADER", DwgVersion::AC1021},
    {"HELIX", DwgVersion::AC1021},         {"LIGHT", DwgVersion::AC1021},
    {"SECTIONOBJECT", DwgVersion::AC1021}, {"DWFUNDERLAY", DwgVersion::AC1021},
    {"DGNUNDERLAY", DwgVersion::AC1021},   {"PDFUNDERLAY", DwgVersion::AC1021},
    {"EXTRUDEDSURFACE", DwgVersion::AC1021}, {"LOFTEDSURFACE", DwgVersion::AC1021},
    {"REVOLVEDSURFACE", DwgVersion::AC1021}, {"SWEPTSURFACE", DwgVersion::AC1021},
    {"PLANESURFACE", DwgVersion::AC1024},  {"NURBSSURFACE", DwgVersion::AC1024},
    {"MESH", DwgVersion::AC1024},          {"GEOPOSITIONMARKER", DwgVersion::AC1027},
};

}  // namespace

std::vector<std::string> save_notices(const doc::Drawing& d, DwgVersion version) {
  std::vector<std::string> out;
  const std::string v(version.name());
  std::map<std::string, std::uint64_t> left_out, newer;
  std::uint64_t true_colours = 0, transparent = 0, undrawn_dimensions = 0;
  for (const doc::EntityStore* s : dxf_raw::all_entity_stores(d))
    for (const doc::EntityPtr& e : *s) {
      if (const auto* dim = doc::kind_as<doc::Dimension>(*e); dim && (!dim->block || !d.block(*dim->block)))
        ++undrawn_dimensions;
      if (!dxf_write::writes_kind(e->kind)) ++left_out[doc::kind_name(e->kind)];
      // A table is written as a reference to its graphics block; one without a block is left out.
      if (const auto* t = doc::kind_as<doc::Table>(*e); t && !dxf_write::table_has_block(d, *t)) ++left_out["table"];
      true_colours += e->common.color.kind == doc::Color::Kind::True;
      transparent += e->common.transparency.kind != doc::Transparency::Kind::ByLayer;
      if (const auto* u = doc::kind_as<doc::Unknown>(*e))
        for (const TypeVersion& t : kNewerTypes)
          if (version < t.since && doc::iequals(doc::trim(u->dxf_type), t.type)) ++newer[std::string(t.type)];
      // Multileaders are written as MULTILEADER records in every version, as the files that hold them do.
      if (doc::kind_as<doc::MLeader>(*e) && version < DwgVersion::AC1021) ++newer["MULTILEADER"];
    }
  for (const doc::Layer& l : d.layers) {
    true_colours += l.color.kind == doc::Color::Kind::True;
    transparent += l.transparency > 0;
  }
  for (const auto& [kind, n] : left_out)
    out.push_back("DXF " + v + ": " + std::to_string(n) + " " + kind +
                  " entities were left out: Vellmore does not write them yet.");
  for (const auto& [type, n] : newer)
    out.push_back("DXF " + v + ": " + std::to_string(n) + " " + type +
                  " records are kept in the file, but programs of this version do not read them.");
  // The blocks that draw new dimensions come from the dimension graphics builder, which this build
  // lacks: the file says so rather than pretending the dimensions are drawn.
  if (undrawn_dimensions > 0)
    out.push_back("DXF " + v + ": " + std::to_string(undrawn_dimensions) +
                  " dimensions are written without the block that draws them (the dimension graphics builder is "
                  "not available in this build); other programs draw them once they regenerate them.");
  if (version < DwgVersion::AC1018 && true_colours > 0)
    out.push_back("DXF " + v + ": " + std::to_string(true_colours) +
                  " true colours are kept in the file; programs of this version show the nearest index colour.");
  if (version < DwgVersion::AC1018 && transparent > 0)
    out.push_back("DXF " + v + ": " + std::to_string(transparent) +
                  " transparency settings are kept in the file; programs of this version draw them opaque.");
  return out;
}

std::expected<SaveReport, SaveError> save_dxf(const doc::Drawing& d, const std::filesystem::path& path,
                                              const DxfSaveOptions& options) {
  SaveReport report;
  report.version = options.version.value_or(drawing_version(d));
  std::string bytes = dxf_bytes(d, report.version, options.binary);
  if (auto w = write_file_replacing(path, bytes); !w) return std::unexpected(w.error());
  report.bytes = bytes.size();
  report.notices = save_notices(d, report.version);
  return report;
}

namespace dxf_write {

std::string write_for_dwg(const doc::Drawing& d, DwgVersion target) {
  quill_dxf::DxfTags tags = write_document(d, DwgVersion::AC1015, target, false);
  for (quill_dxf::DxfTag& t : tags) {
    if (t.code == 0) {
      std::string v(doc::trim(t.value.to_text()));
      if (doc::iequals(v, "ACAD_PROXY_ENTITY")) t.value = quill_dxf::DxfValue::text("ACAD_PROXY_ENTITY");
      else if (doc::iequals(v, "ACAD_PROXY_OBJECT")) t.value = quill_dxf::DxfValue::text("ACAD_PROXY_OBJECT");
    } else if (t.code == 100 && doc::iequals(doc::trim(t.value.to_text()), "AcDbBlockLookupParameter")) {
      t.value = quill_dxf::DxfValue::text("AcDbBlockLookupParameter");
    }
  }
  return quill_dxf::write_text(tags, false);
}

std::string write_text_ac1015(const doc::Drawing& d) {
  return quill_dxf::write_text(write_document(d, DwgVersion::AC1015, DwgVersion::AC1015, true), false);
}

}  // namespace dxf_write

std::expected<dwg_bridge::DwgWriteOutput, SaveError> save_dwg(const doc::Drawing& d, DwgVersion target) {
  std::string text = dxf_write::write_for_dwg(d, target);
  std::optional<std::string_view> hint;
  if (d.raw && d.raw->source_version) hint = *d.raw->source_version;
  auto out = dwg_bridge::write_dwg(text, target.name(), hint);
  if (!out) return std::unexpected(SaveError{rebrand_dwg_report(out.error())});
  return std::move(*out);
}

}  // namespace io
