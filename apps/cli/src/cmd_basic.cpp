#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/catalog_info.hpp"
#include "engine/cmd/file_commands.hpp"
#include "engine/cmd/sample_drawing.hpp"
#include "engine/utf8.hpp"
#include "io/dxf_read.hpp"
#include "io/file_kind.hpp"
#include "subcommands.hpp"

namespace cli {

CliResult cmd_info(const InfoArgs& args, CliOutput& out) {
  engine::Session session;
  if (auto r = open_drawing(session, args.file); !r) return r;
  // A drawing cut short opens only with a word that it was.
  if (const engine::OpenDocument* d = session.current())
    for (const auto& note : d->drawing->notes)
      if (note == io::dxf_read::kCutShortNote) out.eprintln(fmt::format("{}: {}", shown(args.file), note));
  auto summary = session.run_command("drawing.inspect", nlohmann::ordered_json{{"entities", false}});
  if (!summary) return std::unexpected(CliError{summary.error().fmt()});
  out.print_json(*summary, args.compact);
  return {};
}

CliResult cmd_convert(const ConvertArgs& args, CliOutput& out) {
  if (!engine::valid_utf8(args.input))
    return std::unexpected(CliError{fmt::format("{}: the file name is not valid Unicode", shown(args.input))});
  engine::Session session;
  if (auto r = open_drawing(session, args.input); !r) return r;
  const engine::OpenDocument* d = session.current();
  if (!d) return std::unexpected(CliError{engine::CommandError::no_document().fmt()});
  for (const auto& note : d->drawing->notes) out.eprintln(fmt::format("{}: {}", shown(args.input), note));
  if (auto note = load_notes(*d->drawing, args.input)) out.eprintln(*note);
  const auto kind = io::file_kind(args.output);
  const bool image = kind == io::FileKind::Svg || kind == io::FileKind::Png || kind == io::FileKind::Pdf;
  if (image)
    if (auto note = drawing_notes(*d->drawing, args.input)) out.eprintln(*note);
  auto window = export_window(session, args.framing, nullptr);
  if (!window) return std::unexpected(window.error());
  return save_drawing_and_report(session, args.output, *window, out);
}

CliResult cmd_commands(const CommandsArgs& args, CliOutput& out) {
  engine::Session session;
  engine::new_document(session, false);
  std::string filter;
  if (args.filter) {
    filter = *args.filter;
    for (char& c : filter)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& e : engine::catalog::entries()) {
    if (args.filter) {
      std::string label = e.title;
      for (char& c : label)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (e.id.find(filter) == std::string::npos && label.find(filter) == std::string::npos) continue;
    }
    list.push_back(engine::catalog::entry_json(e, session));
  }
  out.print_json(list, args.compact);
  return {};
}

CliResult cmd_sample(const SampleArgs& args, CliOutput& out) {
  const doc::Drawing drawing =
      args.name == SampleName::Bracket ? engine::make_sample_drawing() : make_floorplan_drawing();
  auto bytes = export_drawing_bytes(drawing, args.output, std::nullopt);
  if (!bytes) return std::unexpected(bytes.error());
  auto created = write_output_file(args.output, *bytes);
  if (!created) return std::unexpected(created.error());
  report_created_folder(*created, out);
  out.eprintln(fmt::format("wrote {} ({} bytes)", shown(args.output), bytes->size()));
  return {};
}

}  // namespace cli
