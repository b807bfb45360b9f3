// report.md: the summary of a round-trip run for people.
#include <charconv>

#include <fmt/format.h>

#include "io/roundtrip_run.hpp"

namespace io::roundtrip {

namespace {

constexpr const char* kLabels[] = {"read",       "entity count",     "handles",
                                   "geometry",   "properties",       "unknown entities",
                                   "xdata",      "ext. dictionaries/reactors", "table records",
                                   "blocks",     "layouts",          "objects",
                                   "dictionary entries", "classes",  "header"};

const char* label(Category c) { return kLabels[static_cast<std::size_t>(c)]; }

std::string size_text(std::uint64_t n) {
  if (n < 1024) return fmt::format("{} B", n);
  if (n < 1048576) return fmt::format("{:.0f} KB", static_cast<double>(n) / 1024.0);
  return fmt::format("{:.1f} MB", static_cast<double>(n) / 1048576.0);
}

// Shortest digits that read back to the value, then "e" and the exponent without sign or padding.
std::string exponent_form(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string s(buf, end);
  const auto e = s.find('e');
  std::string mant = s.substr(0, e), exp = s.substr(e + 1);
  bool negative = !exp.empty() && exp[0] == '-';
  if (!exp.empty() && (exp[0] == '-' || exp[0] == '+')) exp.erase(0, 1);
  while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
  return mant + "e" + (negative && exp != "0" ? "-" : "") + exp;
}

std::string status_cell(const std::optional<std::string>& error) {
  if (!error) return "ok";
  return error->starts_with("CRASH") ? "**CRASH**" : "**failed**";
}

std::string format_text(const FileReport& f, const char* absent) {
  if (!f.format) return absent;
  std::string t = (*f.format == "dwg" ? "DWG " : "DXF ") + f.version;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

void add_totals(std::map<Category, Totals>& into, const DiffLog& log) {
  for (const auto& [c, t] : log.totals) {
    Totals& s = into[c];
    s.lost = saturating_add(s.lost, t.lost);
    s.added = saturating_add(s.added, t.added);
    s.changed = saturating_add(s.changed, t.changed);
  }
}

bool any(const Totals& t) { return t.lost || t.added || t.changed; }

}  // namespace

std::string md_cell(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '|')
      out += "\\|";
    else if (c == '\r' || c == '\n')
      out += ' ';
    else
      out += c;
  }
  return out;
}

void write_comparison_md(const DiffLog& log, std::string& out) {
  std::string items;
  for (const auto& [c, t] : log.totals)
    if (any(t)) items += fmt::format("{}{} {}/{}/{}", items.empty() ? "" : " · ", label(c), t.lost, t.added, t.changed);
  out += fmt::format("By category (lost/added/changed): {}\n\n", items);
  out += "| Category | Change | Where | Detail |\n|---|---|---|---|\n";
  const std::size_t shown = std::min<std::size_t>(log.differences.size(), 300);
  for (std::size_t i = 0; i < shown; ++i) {
    const auto& d = log.differences[i];
    out += fmt::format("| {} | {} | {} | {} |\n", label(d.category), change_name(d.change), md_cell(cut_text(d.place, 80)),
                       md_cell(cut_text(d.detail, 400)));
  }
  const std::uint64_t rest = saturating_add(log.differences.size() - shown, log.omitted);
  if (rest)
    out += fmt::format(
        "\n… and {} more differences (see report.json; differences beyond the listing limit are only counted).\n", rest);
}

std::string report_markdown(const std::string& corpus, const std::string& generated,
                            const std::vector<FileReport>& files, const RoundtripOptions& options) {
  std::uint64_t opened = 0, routes = 0, save_failed = 0, reopen_failed = 0, clean = 0, crashes = 0;
  std::map<std::string, std::uint64_t> lost_on_save;
  std::map<Category, Totals> by_category;
  for (const auto& f : files) {
    if (!f.open_error) ++opened;
    if (f.open_error && f.open_error->starts_with("CRASH")) ++crashes;
    for (const auto& r : f.routes) {
      ++routes;
      save_failed += r.save_error.has_value();
      reopen_failed += r.reopen_error.has_value();
      if (!r.save_error && !r.reopen_error && r.not_written.empty() && r.comparison.is_clean()) ++clean;
      if ((r.save_error && r.save_error->find("CRASH") != std::string::npos) ||
          (r.reopen_error && r.reopen_error->find("CRASH") != std::string::npos))
        ++crashes;
      for (const auto& [type, n] : r.not_written) {
        auto& slot = lost_on_save[fmt::format("{} ({})", type, r.route)];
        slot = saturating_add(slot, n);
      }
      add_totals(by_category, r.comparison);
    }
  }
  std::string md = "# Vellmore round-trip report\n\n";
  md += fmt::format("- Corpus: `{}`\n", corpus);
  md += fmt::format("- Generated: {} by Vellmore {}\n", generated, kReportVersion);
  md += fmt::format("- Tolerance for numbers: {} absolute + {} relative\n", exponent_form(options.abs_tol),
                    exponent_form(options.rel_tol));
  md += fmt::format(
      "- Files: {} ({} opened, {} failed to open); round trips: {} ({} failed to save, {} failed to reopen, {} without "
      "any difference); crashes: {}\n",
      files.size(), opened, files.size() - opened, routes, save_failed, reopen_failed, clean, crashes);
  if (lost_on_save.empty()) {
    md += "- Lost on save (records a writer can't write): none\n\n";
  } else {
    std::string list;
    for (const auto& [k, n] : lost_on_save) list += fmt::format("{}{} {}", list.empty() ? "" : ", ", n, k);
    md += fmt::format("- **Lost on save** (records a writer can't write): {}\n\n", list);
  }
  md += "Each file is opened, saved in its own format and in the other one, and the saved file is reopened and "
        "compared with the drawing first opened. *Read* counts what the file holds that the drawing read from it "
        "doesn't (for a DWG: its DXF rendition). Lost/added/changed count items (entities, records, values).\n\n";
  md += "## Summary\n\n| File | Format | Size | Open | Read lost | Round trip | Save | Reopen | Not written | Lost | Added | "
        "Changed |\n|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  for (const auto& f : files) {
    const std::uint64_t read_lost = f.read.totals.contains(Category::Read) ? f.read.totals.at(Category::Read).lost : 0;
    const std::string head =
        fmt::format("| `{}` | {} | {} | {} | {} ", md_cell(f.path), md_cell(format_text(f, "?")), size_text(f.bytes),
                    f.open_error ? status_cell(f.open_error) : fmt::format("ok ({:.1f} s)", f.open_seconds), read_lost);
    if (f.routes.empty()) {
      md += head + "| — | — | — | — | — | — | — |\n";
      continue;
    }
    for (std::size_t i = 0; i < f.routes.size(); ++i) {
      const auto& r = f.routes[i];
      std::uint64_t not_written = 0;
      for (const auto& [type, n] : r.not_written) not_written = saturating_add(not_written, n);
      const std::string reopen = r.save_error ? "—" : !r.reopen_error ? "ok"
                                 : r.reopen_error->starts_with("CRASH") ? "**CRASH**" : "**failed**";
      const Totals t = r.comparison.sum_totals();
      md += fmt::format("{}| {} | {} | {} | {} | {} | {} | {} |\n", i == 0 ? head : "| | | | | ", r.route,
                        status_cell(r.save_error), reopen, not_written ? fmt::format("**{}**", not_written) : "0",
                        t.lost, t.added, t.changed);
    }
  }
  md += "\n## By category (all round trips)\n\n| Category | Lost | Added | Changed |\n|---|---|---|---|\n";
  bool listed = false;
  for (const auto& [c, t] : by_category)
    if (any(t)) {
      md += fmt::format("| {} | {} | {} | {} |\n", label(c), t.lost, t.added, t.changed);
      listed = true;
    }
  if (!listed) md += "| (no differences) | 0 | 0 | 0 |\n";
  md += "\n## Files\n";
  for (const auto& f : files) {
    md += fmt::format("\n### `{}`\n\n- {}, {}\n", f.path, format_text(f, "unknown format"), size_text(f.bytes));
    if (f.open_error) {
      md += fmt::format("- Open: {}: {}\n", status_cell(f.open_error), md_cell(*f.open_error));
      continue;
    }
    std::string suffix;
    if (const auto& c = f.drawing_census) {
      std::uint64_t ents = 0, block_ents = 0, objects = 0;
      for (const auto& [k, n] : c->entities) ents = saturating_add(ents, n);
      for (const auto& [k, n] : c->block_entities) block_ents = saturating_add(block_ents, n);
      for (const auto& [k, n] : c->objects) objects = saturating_add(objects, n);
      suffix = fmt::format(": {} entities in model and paper space, {} blocks holding {} entities, {} layers, {} "
                           "unmodelled objects kept",
                           ents, c->blocks, block_ents, c->tables.contains("LAYER") ? c->tables.at("LAYER") : 0, objects);
    }
    md += fmt::format("- Open: ok in {:.1f} s{}\n", f.open_seconds, suffix);
    for (const auto& n : f.open_notes) md += fmt::format("- Note on opening: {}\n", md_cell(n));
    if (f.file_census && !f.file_census->objects.empty()) {
      std::string list;
      for (const auto& [type, n] : f.file_census->objects) {
        list += fmt::format("{}{} {}", list.empty() ? "" : ", ", type, n);
        if (f.drawing_census && f.drawing_census->objects.contains(type))
          list += fmt::format(" ({} kept as unmodelled)", f.drawing_census->objects.at(type));
      }
      md += fmt::format("- Objects in the file: {}\n", md_cell(list));
    }
    if (!f.read.is_clean()) {
      md += "\n#### Read (file → drawing)\n\n";
      write_comparison_md(f.read, md);
    }
    for (const auto& r : f.routes) {
      md += fmt::format("\n#### {}\n\n", r.route);
      if (r.save_error) {
        md += fmt::format("- Save: {}: {}\n", status_cell(r.save_error), md_cell(*r.save_error));
      } else if (r.reopen_error) {
        md += fmt::format("- Save: ok ({})\n- Reopen: {}: {}\n", size_text(r.saved_bytes), status_cell(r.reopen_error),
                          md_cell(*r.reopen_error));
      } else {
        const Totals t = r.comparison.sum_totals();
        md += fmt::format("- Saved {} and reopened in {:.1f} s: {} lost, {} added, {} changed\n", size_text(r.saved_bytes),
                          r.seconds, t.lost, t.added, t.changed);
      }
      if (!r.not_written.empty()) {
        std::string list;
        for (const auto& [type, n] : r.not_written) list += fmt::format("{}{} {}", list.empty() ? "" : ", ", n, type);
        md += fmt::format("- **Lost on save**, not written (the writer can't write these types): {}\n", list);
      }
      if (r.saved_path) md += fmt::format("- Saved file: `{}`\n", *r.saved_path);
      for (const auto& n : r.reopen_notes) md += fmt::format("- Note on reopening: {}\n", md_cell(n));
      if (!r.comparison.is_clean()) {
        md += "\n";
        write_comparison_md(r.comparison, md);
      }
    }
  }
  return md;
}

}  // namespace io::roundtrip
