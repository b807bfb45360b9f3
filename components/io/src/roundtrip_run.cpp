// The corpus walk and the round trip of each file.
#include <algorithm>
#include <chrono>
#include <exception>
#include <fstream>

#include <fmt/format.h>

#include "io/dxf_raw_splice.hpp"
#include "io/io.hpp"
#include "io/roundtrip_run.hpp"
#include "io/save.hpp"

namespace io::roundtrip {

namespace fs = std::filesystem;

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::string display_path(const fs::path& file, const fs::path& root) {
  std::error_code ec;
  if (!root.empty() && fs::is_directory(root, ec)) {
    const fs::path rel = file.lexically_relative(root);
    if (!rel.empty() && *rel.begin() != "..") return rel.generic_string();
  }
  return file.filename().string();
}

bool same_path(const fs::path& a, const fs::path& b) {
  return a.lexically_normal().generic_string() == b.lexically_normal().generic_string() ||
         (a.lexically_normal() / "").generic_string() == (b.lexically_normal() / "").generic_string();
}

RouteReport run_route(const doc::Drawing& drawing, std::string_view source, std::string_view target,
                      const RoundtripOptions& options, const std::optional<fs::path>& kept) {
  const auto t0 = std::chrono::steady_clock::now();
  RouteReport r;
  r.route = fmt::format("{} → {}", source, target);
  r.comparison = DiffLog(options);
  const std::string name = fmt::format("roundtrip.{}", target);
  std::expected<std::string, LoadError> bytes = std::unexpected(LoadError::message("not saved"));
  try {
    bytes = drawing_file_bytes(drawing, name, SaveOptions{});
  } catch (const std::exception& e) {
    bytes = std::unexpected(LoadError::message(fmt::format("CRASH (panic): {}", e.what())));
  }
  if (!bytes) {
    r.save_error = bytes.error().to_string();
    r.seconds = seconds_since(t0);
    return r;
  }
  r.saved_bytes = bytes->size();
  if (target == "dxf") r.not_written = not_written_in_dxf(drawing);
  if (kept) {
    std::ofstream f(*kept, std::ios::binary);
    f.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    if (f) r.saved_path = kept->string();
  }
  try {
    auto back = load(*bytes, name);
    if (!back) {
      r.reopen_error = back.error().to_string();
    } else {
      r.reopen_notes = back->drawing.notes;
      r.comparison = compare_drawings(drawing, back->drawing, options);
      remark_not_written(r, target == "dxf" ? "DXF" : "DWG");
    }
  } catch (const std::exception& e) {
    r.reopen_error = fmt::format("CRASH (panic): {}", e.what());
  }
  r.seconds = seconds_since(t0);
  return r;
}

}  // namespace

// The kept entity records of the drawing that the DXF writer refuses to write back, by type name.
// Vertices, attributes and sequence ends go out with the polyline or reference they belong to.
std::map<std::string, std::uint64_t> not_written_in_dxf(const doc::Drawing& drawing) {
  std::map<std::string, std::uint64_t> out;
  auto walk = [&](const doc::EntityStore& store, bool paper) {
    for (const auto& e : store) {
      const auto* u = doc::kind_as<doc::Unknown>(*e);
      if (!u) continue;
      const std::string upper = ascii_upper(u->dxf_type);
      if (upper == "VERTEX" || upper == "ATTRIB" || upper == "SEQEND") continue;
      if (!dxf_raw::unknown_entity_record(*e, *u, "0", paper, false)) {
        auto& n = out[u->dxf_type.empty() ? std::string("(no type)") : u->dxf_type];
        n = saturating_add(n, 1);
      }
    }
  };
  walk(drawing.model, false);
  for (const auto& l : drawing.layouts) walk(l.entities, true);
  for (const auto& [name, blk] : drawing.blocks) walk(blk->entities, false);
  return out;
}

// A count of lost records of a type the writer cannot write says why.
void remark_not_written(RouteReport& r, std::string_view writer) {
  for (auto& d : r.comparison.differences) {
    if (d.category != Category::Count || d.change != Change::Lost) continue;
    for (const auto& [type, n] : r.not_written)
      if (d.detail.starts_with(type + ": ")) {
        d.detail += fmt::format(" (not written: the {} writer can't write {})", writer, type);
        break;
      }
  }
}

bool is_drawing_file(const fs::path& p) {
  const std::string name = p.filename().string();
  const auto dot = name.rfind('.');
  if (name.empty() || name == ".." || dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return false;
  const std::string ext = ascii_upper(name.substr(dot + 1));
  return ext == "DXF" || ext == "DWG";
}

CorpusListing run_corpus(const fs::path& root, const std::vector<fs::path>& skip) {
  CorpusListing out;
  std::vector<std::pair<fs::path, int>> stack{{root, 0}};
  while (!stack.empty()) {
    auto [dir, depth] = stack.back();
    stack.pop_back();
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    if (ec) {
      out.messages.push_back(fmt::format("{}: {}", dir.string(), ec.message()));
      continue;
    }
    for (; it != end; it.increment(ec)) {
      if (ec) {
        out.messages.push_back(fmt::format("{}: {}", dir.string(), ec.message()));
        break;
      }
      const auto& entry = *it;
      std::error_code e2;
      if (entry.is_symlink(e2)) continue;
      if (entry.is_directory(e2)) {
        const std::string n = entry.path().filename().string();
        if (n.starts_with('.')) continue;
        if (std::any_of(skip.begin(), skip.end(), [&](const fs::path& s) { return same_path(s, entry.path()); }))
          continue;
        if (depth < kMaxCorpusDepth)
          stack.emplace_back(entry.path(), depth + 1);
        else
          out.left_out = true;
        continue;
      }
      if (!is_drawing_file(entry.path())) continue;
      if (out.files.size() < kMaxCorpusFiles)
        out.files.push_back(entry.path());
      else
        out.left_out = true;
    }
  }
  std::sort(out.files.begin(), out.files.end());
  std::sort(out.messages.begin(), out.messages.end());
  return out;
}

FileReport run_bytes(std::string_view bytes, const std::string& display, const RoundtripOptions& options,
                     const std::optional<fs::path>& saved) {
  FileReport f;
  f.path = display;
  f.read = DiffLog(options);
  const bool dwg = looks_like_dwg(bytes);
  const std::string format = dwg ? "dwg" : "dxf";
  f.format = format;
  f.bytes = bytes.size();
  if (dwg) f.version = std::string(bytes.substr(0, 6));
  const auto t0 = std::chrono::steady_clock::now();
  std::expected<LoadedDrawing, LoadError> loaded = std::unexpected(LoadError::message("not opened"));
  try {
    loaded = load(bytes, "source." + format);
  } catch (const std::exception& e) {
    f.open_seconds = seconds_since(t0);
    f.open_error = fmt::format("CRASH (panic): {}", e.what());
    return f;
  }
  f.open_seconds = seconds_since(t0);
  if (!loaded) {
    f.open_error = loaded.error().to_string();
    return f;
  }
  const doc::Drawing& d = loaded->drawing;
  if (!dwg)
    if (const auto* v = d.header.get("$ACADVER"); v && v->if_text()) f.version = *v->if_text();
  f.open_notes = d.notes;
  for (const auto& [section, n] : d.skip_counts)
    f.open_notes.push_back(fmt::format("{} record(s) of the {} section couldn't be placed and were skipped", n, section));
  try {
    f.drawing_census = drawing_census(d);
  } catch (const std::exception&) {
  }
  if (options.census) {
    try {
      f.file_census = file_census(loaded->converted_dxf ? std::string_view(*loaded->converted_dxf) : bytes);
      if (!f.file_census) f.open_notes.push_back("the file's groups couldn't be counted");
    } catch (const std::exception& e) {
      f.open_notes.push_back(fmt::format("counting the file's groups: CRASH (panic): {}", e.what()));
    }
    if (f.file_census) {
      try {
        f.read = read_check(*f.file_census, d, options);
      } catch (const std::exception&) {
      }
    }
  }
  std::vector<std::string> targets{format};
  if (options.both_formats) targets.push_back(dwg ? "dxf" : "dwg");
  for (const auto& target : targets) {
    std::optional<fs::path> kept;
    if (saved) {
      std::string flat = display;
      for (char& c : flat)
        if (c == '/' || c == '\\' || c == ':') c = '_';
      kept = *saved / fmt::format("{}.roundtrip.{}", flat, target);
    }
    f.routes.push_back(run_route(d, format, target, options, kept));
  }
  return f;
}

std::vector<FileReport> run_files(const fs::path& corpus, const std::vector<fs::path>& files,
                                  const std::optional<fs::path>& saved, const RoundtripOptions& options,
                                  const Progress& progress) {
  std::vector<FileReport> out;
  if (saved) {
    std::error_code ec;
    fs::create_directories(*saved, ec);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string display = display_path(files[i], corpus);
    if (progress) progress(i, files.size(), display);
    FileReport rec;
    rec.path = display;
    rec.read = DiffLog(options);
    std::error_code ec;
    const auto size = fs::file_size(files[i], ec);
    if (ec) {
      rec.open_error = fmt::format("can't read the file: {}", ec.message());
    } else if (size > 1073741824ULL) {
      rec.open_error = fmt::format("the file is {} bytes, more than the {} the harness opens", size, 1073741824ULL);
    } else {
      std::ifstream in(files[i], std::ios::binary);
      std::string bytes(size, '\0');
      if (!in.read(bytes.data(), static_cast<std::streamsize>(size)))
        rec.open_error = "can't read the file: read failed";
      else
        rec = run_bytes(bytes, display, options, saved);
    }
    out.push_back(std::move(rec));
  }
  return out;
}

std::vector<std::string> strict_failures(const std::vector<FileReport>& files) {
  std::vector<std::string> out;
  for (const auto& f : files) {
    if (f.open_error) {
      out.push_back(fmt::format("{}: failed to open", f.path));
      continue;
    }
    for (const auto& r : f.routes) {
      if (r.save_error || r.reopen_error) {
        out.push_back(fmt::format("{} ({}): failed to save or reopen", f.path, r.route));
      } else if (!r.not_written.empty()) {
        std::string list;
        for (const auto& [type, n] : r.not_written) list += (list.empty() ? "" : ", ") + fmt::format("{} {}", n, type);
        out.push_back(fmt::format("{} ({}): lost on save, not written: {}", f.path, r.route, list));
      }
    }
  }
  return out;
}

}  // namespace io::roundtrip
