#include "args.hpp"

#include <cstdlib>
#include <memory>
#include <sstream>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "engine/utf8.hpp"
#include "args_checks.hpp"
#include "values.hpp"

namespace cli {

namespace {

constexpr const char* kAbout = "vellmore-cli: headless Vellmore";
constexpr const char* kVersion = "0.21.0 (dev)";

const char* kRunAbout = "Open drawings (or start a new one), run scripts and commands in order, save or export the result";
const char* kRunLong =
    "Drawings open in the order given, and the last one is current; without any, a new imperial drawing is used. "
    "--script, --script-file and --cmd steps run in the order given, and each --cmd prints its JSON result on one "
    "line (JSON lines); a command with no result prints nothing. An image --export (png 2400x1600, svg, pdf) shows "
    "model space: the current view if the steps changed it (zoom, pan, view.set\u2026), otherwise the drawing "
    "extents, unless --window or --view says otherwise.";
const char* kRunFooter =
    "--cmd chaining:\n"
    "  A --cmd parameter value of exactly \"{last}\" is replaced with the last object handle an\n"
    "  earlier --cmd in the same run returned, so a command can act on what the previous one made:\n"
    "    --cmd 'mview {\"p1\":[20,20],\"p2\":[200,150]}'        prints {\"viewports\":[\"100\"]}\n"
    "    --cmd 'viewport.set {\"handle\":\"{last}\",\"scale\":1}' changes viewport 100\n"
    "  It works in any parameter, at any depth (e.g. \"handles\":[\"{last}\"]); every other string is\n"
    "  passed unchanged. With no earlier returned handle the run fails and says so.";
const char* kRoundtripAbout =
    "Open each DXF/DWG, save it as DXF and DWG, reopen and compare; writes report.md and report.json";
const char* kRoundtripLong =
    "FOLDER defaults to $VELLMORE_CORPUS_DIR. With VELLMORE_CORPUS_STRICT=1 it fails when a file doesn't open, save or "
    "reopen, or loses records on save.";

std::string convert_about() { return formats_help("Convert a drawing; OUT's extension picks the format ", writable_kinds()); }
std::string convert_long_about() {
  return convert_about() +
         "\n\nImage output (png 2400x1600, svg, pdf) shows model space, fitted to the drawing extents unless\n--window or "
         "--view says otherwise.";
}

CLI::Validator from_parser(std::function<std::string(const std::string&)> f) {
  return CLI::Validator([f = std::move(f)](std::string& v) { return f(v); }, "");
}

CLI::Validator not_empty() {
  return from_parser([](const std::string& v) { return v.empty() ? std::string("an empty value is not allowed") : std::string(); });
}

CLI::Validator utf8_text() {
  return from_parser([](const std::string& v) {
    return engine::valid_utf8(v) ? std::string() : std::string("invalid UTF-8 was detected in the value");
  });
}

template <class T>
CLI::Validator typed(std::expected<T, std::string> (*parse)(std::string_view)) {
  return from_parser([parse](const std::string& v) -> std::string {
    if (!engine::valid_utf8(v)) return "invalid UTF-8 was detected in the value";
    auto r = parse(v);
    return r ? std::string() : fmt::format("invalid value '{}': {}", v, r.error());
  });
}

bool blank(const char* s) {
  for (; *s; ++s)
    if (!(*s == ' ' || (*s >= '\t' && *s <= '\r'))) return false;
  return true;
}

// Environment fallbacks: a blank variable counts as unset, except the settings folder's.
void fallback(CLI::Option* opt, const char* var, bool keep_blank) {
  const char* v = std::getenv(var);
  if (v && !keep_blank && engine::valid_utf8(v) && blank(v)) return;
  opt->envname(var);
}

struct SettingsSlots {
  CLI::Option* config_dir = nullptr;
  std::string config_dir_v, fontalt_v, fontfallback_v;
  CLI::Option* fontalt = nullptr;
  CLI::Option* fontfallback = nullptr;

  // Environment fallbacks are read only for the subcommand the command line names, so that another
  // subcommand's variables cannot fail this one.
  void declare(CLI::App* app, bool named) {
    config_dir = app->add_option("--config-dir", config_dir_v,
                                 "The settings folder; plotter configurations are in its `plotters` folder (default: "
                                 "the platform's settings folder). An empty value means no settings folder")
                     ->type_name("DIR")
                     ->group("Settings");
    if (named) fallback(config_dir, "VELLMORE_CONFIG_DIR", true);
    fontalt = app->add_option("--fontalt", fontalt_v, "The font that replaces a missing one (FONTALT)")
                  ->type_name("FONT")
                  ->check(utf8_text())
                  ->group("Settings");
    if (named) fallback(fontalt, "VELLMORE_FONTALT", false);
    fontfallback = app->add_option("--fontfallback", fontfallback_v,
                                   "The fonts tried, in order, for characters a font lacks, comma-separated (FONTFALLBACK)")
                       ->type_name("FONTS")
                       ->check(utf8_text())
                       ->group("Settings");
    if (named) fallback(fontfallback, "VELLMORE_FONTFALLBACK", false);
  }

  Settings read() const {
    Settings s;
    if (config_dir->count() > 0) {
      s.config_dir = config_dir_v;
    } else if (const char* v = config_dir->get_envname().empty() ? nullptr : std::getenv("VELLMORE_CONFIG_DIR")) {
      // An empty value still counts: it turns the settings folder off.
      s.config_dir = std::string(v);
    }
    if (fontalt->count() > 0) s.fontalt = fontalt_v;
    if (fontfallback->count() > 0) s.fontfallback = fontfallback_v;
    return s;
  }
};

struct FramingSlots {
  std::string window_v, view_v;
  CLI::Option* window = nullptr;
  CLI::Option* view = nullptr;

  void declare(CLI::App* app) {
    window = app->add_option("--window", window_v,
                             "Show this rectangle (drawing units, x0<x1, y0<y1), centred and scaled to fit the image "
                             "without distortion. A negative x0 needs the `=` form: --window=-10,0,10,5")
                 ->type_name("x0,y0,x1,y1")
                 ->check(typed<WindowRect>(parse_window));
    view = app->add_option("--view", view_v, "What part of model space the image shows (case-insensitive)")
               ->type_name("extents|current")
               ->check(CLI::IsMember({"extents", "current"}, CLI::ignore_case));
    window->excludes(view);
  }

  FramingArgs read() const {
    FramingArgs f;
    if (window->count() > 0) f.window = *parse_window(window_v);
    if (view->count() > 0) f.view = view_v == "current" ? ViewMode::Current : ViewMode::Extents;
    return f;
  }
};

// Everything the tree binds, kept alive while the matches are read.
struct Tree {
  CLI::App app{kAbout, "vellmore-cli"};
  CLI::App* info = nullptr;
  CLI::App* convert = nullptr;
  CLI::App* run = nullptr;
  CLI::App* commands = nullptr;
  CLI::App* mcp = nullptr;
  CLI::App* perf = nullptr;
  CLI::App* sample = nullptr;
  CLI::App* roundtrip = nullptr;

  InfoArgs info_a;
  ConvertArgs convert_a;
  SettingsSlots convert_s, run_s, mcp_s, sample_s;
  FramingSlots convert_f, run_f;
  RunArgs run_a;
  std::vector<std::string> run_cmd_v;
  CLI::Option* run_save = nullptr;
  CLI::Option* run_export = nullptr;
  std::string run_save_v, run_export_v;
  CommandsArgs commands_a;
  std::string commands_filter_v;
  CLI::Option* commands_filter = nullptr;
  McpArgs mcp_a;
  std::string connect_v, read_root_v, write_root_v;
  CLI::Option *connect = nullptr, *read_root = nullptr, *write_root = nullptr;
  std::string perf_v;
  CLI::Option* perf_target = nullptr;
  std::string sample_name_v, sample_out_v;
  RoundtripArgs roundtrip_a;
  std::string rt_path_v, rt_out_v, rt_tol_v = "0.000001";
  CLI::Option *rt_path = nullptr, *rt_out = nullptr;

  Tree(bool long_mode, std::string_view named) {
    auto long_help_of = [&](std::string_view sub) { return long_mode && named == sub; };
    app.set_version_flag("-V,--version", fmt::format("vellmore-cli {}", kVersion));
    app.require_subcommand(1);

    info = app.add_subcommand("info", "Print a drawing's summary as JSON");
    info->add_option("FILE", info_a.file, formats_help("The drawing to read ", readable_kinds()))->type_name("")->required();
    info->add_flag("--compact", info_a.compact, "One line of JSON instead of pretty-printed");

    convert = app.add_subcommand("convert", long_help_of("convert") ? convert_long_about() : convert_about());
    convert->add_option("IN", convert_a.input, formats_help("The drawing to read ", readable_kinds()))
        ->type_name("")
        ->required()
        ->check(not_empty());
    convert
        ->add_option("OUT", convert_a.output,
                     formats_help("The file to write; its extension picks the format ", writable_kinds()))
        ->type_name("")
        ->required()
        ->check(not_empty());
    convert_f.declare(convert);
    convert->add_flag("--in-place", convert_a.in_place, "Allow an output that is an input file, replacing the original");
    convert_s.declare(convert, named == "convert");

    run = app.add_subcommand("run", long_help_of("run") ? fmt::format("{}\n\n{}", kRunAbout, kRunLong) : std::string(kRunAbout));
    run->add_option("FILE", run_a.files, formats_help("Drawings to open ", readable_kinds()))->type_name("")->check(not_empty());
    run->add_flag("--sample", run_a.sample, "Open the built-in sample drawing");
    run->add_flag("--metric", run_a.metric, "Start a new metric drawing");
    run->add_option("--script", run_a.script, "Command-line script text to run (`\\n` separates lines)")
        ->type_name("TEXT")
        ->check(utf8_text());
    run->add_option("--script-file", run_a.script_file, "A script file (.scr) to run")->type_name("F.scr")->check(not_empty());
    run->add_option("--cmd", run_cmd_v,
                    "An engine command and its JSON parameters (default {}); see \"--cmd chaining\" in --help")
        ->type_name("id {json}")
        ->check(typed<CmdCall>(parse_cmd));
    run_save = run->add_option("--save", run_save_v,
                               formats_help("Save the drawing to this file; its extension picks the format ", writable_kinds()))
                   ->type_name("OUT.dxf")
                   ->check(not_empty());
    run_export = run->add_option("--export", run_export_v,
                                 formats_help("Export the drawing to this file; its extension picks the format ",
                                              writable_kinds()))
                     ->type_name("OUT.png")
                     ->check(not_empty());
    run_f.declare(run);
    run_f.window->needs(run_export);
    run_f.view->needs(run_export);
    run->add_flag("--in-place", run_a.in_place, "Allow an output that is an input file, replacing the original");
    run_s.declare(run, named == "run");
    if (long_help_of("run")) run->footer(kRunFooter);

    commands = app.add_subcommand("commands", "Print the command catalog as JSON");
    commands_filter = commands->add_option(
        "FILTER", commands_filter_v, "Only the commands whose id or label contains this text (case-insensitive)")
        ->type_name("");
    commands->add_flag("--compact", commands_a.compact, "One line of JSON instead of pretty-printed");

    mcp = app.add_subcommand("mcp", "Run the MCP server on stdio: a headless drawing session, or a bridge to the running app");
    connect = mcp->add_option("--connect", connect_v,
                              "Bridge to the app's control channel (its --control port, e.g. 127.0.0.1:7979)")
                  ->type_name("HOST:PORT")
                  ->check(typed<std::string>(parse_host_port));
    mcp->add_flag("--lazy", mcp_a.lazy,
                  "Reach the app at the first call instead of at startup, so the server can start before the app is open")
        ->needs(connect);
    mcp->add_flag("--launch", mcp_a.launch,
                  "Like --lazy, and a call that finds nothing at HOST:PORT opens the app with that control port first "
                  "(macOS)")
        ->needs(connect);
    read_root = mcp->add_option("--automation-read-root", read_root_v,
                                "The only folder the agent's commands may read from; reads are also allowed under the "
                                "write root (headless only)")
                    ->type_name("DIR");
    write_root = mcp->add_option("--automation-write-root", write_root_v,
                                 "The only folder the agent's commands may write to, never the folder itself (headless only)")
                     ->type_name("DIR");
    mcp_s.declare(mcp, named == "mcp");

    perf = app.add_subcommand("perf",
                              "Time the engine on a synthetic N-entity drawing (default 200000), or the canvas "
                              "display-list build of a drawing, zoomed in step by step");
    perf_target = perf->add_option("N|FILE", perf_v, "An entity count (clamped to 1-20000000), or a drawing to time")->type_name("");

    sample = app.add_subcommand("sample", "Write a built-in sample drawing");
    sample
        ->add_option("bracket|floorplan", sample_name_v, "Which sample")
        ->type_name("")
        ->required()
        ->check(from_parser([](const std::string& v) {
          return v == "bracket" || v == "floorplan" || v == "floor"
                     ? std::string()
                     : fmt::format("invalid value '{}' [possible values: bracket, floorplan]", v);
        }));
    sample
        ->add_option("OUT", sample_out_v,
                     formats_help("The file to write; its extension picks the format ", writable_kinds()))
        ->type_name("")
        ->required()
        ->check(not_empty());
    sample_s.declare(sample, named == "sample");

    roundtrip = app.add_subcommand("roundtrip", long_help_of("roundtrip") ? fmt::format("{}\n\n{}", kRoundtripAbout, kRoundtripLong)
                                                          : std::string(kRoundtripAbout));
    rt_path = roundtrip->add_option("FILE|FOLDER", rt_path_v, "A drawing, or a folder of them")->type_name("");
    rt_out = roundtrip->add_option("--out", rt_out_v, "Where the report goes (default: `report` beside the files)")
                 ->type_name("DIR");
    roundtrip->add_flag("--keep-saved", roundtrip_a.keep_saved, "Keep the saved files, in `saved` under the report folder");
    roundtrip->add_flag("--same-format", roundtrip_a.same_format, "Save only in each file's own format");
    roundtrip->add_flag("--no-census", roundtrip_a.no_census,
                        "Don't count what each file holds (faster; no \"read lost\" column)");
    roundtrip->add_option("--tolerance", rt_tol_v, "How far numbers may move and still count as equal")
        ->type_name("T")
        ->capture_default_str()
        ->check(typed<double>(parse_tolerance));
  }
};

ParseFailure failure_of(Tree& tree, const CLI::ParseError& e) {
  std::ostringstream out, err;
  tree.app.exit(e, out, err);
  if (dynamic_cast<const CLI::CallForHelp*>(&e) || dynamic_cast<const CLI::CallForAllHelp*>(&e))
    return {ParseFailure::Kind::Help, out.str()};
  if (dynamic_cast<const CLI::CallForVersion*>(&e)) {
    std::string text = out.str();
    if (!text.ends_with('\n')) text += '\n';
    return {ParseFailure::Kind::Version, std::move(text)};
  }
  return {ParseFailure::Kind::Error, err.str()};
}


std::variant<Cli, ParseFailure> parse_once(const std::vector<std::string>& args) {
  Tree tree(asks_long_help(args), args.empty() ? std::string_view() : std::string_view(args.front()));
  if (args.empty()) return ParseFailure{ParseFailure::Kind::Error, tree.app.help()};
  if (!asks_help(args))
    if (auto f = dash_value(args)) return *f;
  std::vector<std::string> argv;
  argv.reserve(args.size());
  for (auto it = args.rbegin(); it != args.rend(); ++it) argv.push_back(*it);
  try {
    tree.app.parse(argv);
  } catch (const CLI::ParseError& e) {
    ParseFailure f = failure_of(tree, e);
    if (f.kind == ParseFailure::Kind::Error && asks_help(args)) {
      Tree retry(asks_long_help(args), args.front());
      std::vector<std::string> again = {"--help", args.front()};
      try {
        retry.app.parse(again);
      } catch (const CLI::ParseError& e2) {
        return failure_of(retry, e2);
      }
    }
    name_environment(f, args);
    return f;
  }

  if (tree.info->parsed()) return Cli{tree.info_a};
  if (tree.convert->parsed()) {
    ConvertArgs c = tree.convert_a;
    c.framing = tree.convert_f.read();
    c.settings = tree.convert_s.read();
    if (c.framing.window || c.framing.view) {
      const char* option = c.framing.window ? "--window" : "--view";
      if (!image_extension(c.output)) return check_failure(image_only_text(option, c.output));
    }
    if (!c.in_place && same_file(c.input, c.output)) return check_failure(in_place_text(c.output));
    return Cli{std::move(c)};
  }
  if (tree.run->parsed()) {
    RunArgs r = tree.run_a;
    for (const auto& c : tree.run_cmd_v) r.cmd.push_back(*parse_cmd(c));
    if (tree.run_save->count() > 0) r.save = tree.run_save_v;
    if (tree.run_export->count() > 0) r.export_path = tree.run_export_v;
    r.framing = tree.run_f.read();
    r.settings = tree.run_s.read();
    order_run(r, args);
    if (r.export_path && (r.framing.window || r.framing.view)) {
      const char* option = r.framing.window ? "--window" : "--view";
      if (!image_extension(*r.export_path)) return check_failure(image_only_text(option, *r.export_path));
    }
    if (!r.in_place) {
      for (const auto* out : {r.save ? &*r.save : nullptr, r.export_path ? &*r.export_path : nullptr}) {
        if (!out) continue;
        for (const auto& o : r.opens)
          if (o.kind == RunOpen::Kind::File && same_file(*out, o.path)) return check_failure(in_place_text(*out));
      }
    }
    return Cli{std::move(r)};
  }
  if (tree.commands->parsed()) {
    CommandsArgs c = tree.commands_a;
    if (tree.commands_filter->count() > 0) c.filter = tree.commands_filter_v;
    return Cli{std::move(c)};
  }
  if (tree.mcp->parsed()) {
    McpArgs m = tree.mcp_a;
    if (tree.connect->count() > 0) m.connect = *parse_host_port(tree.connect_v);
    if (tree.read_root->count() > 0) m.automation_read_root = tree.read_root_v;
    if (tree.write_root->count() > 0) m.automation_write_root = tree.write_root_v;
    m.settings = tree.mcp_s.read();
    if (m.connect && (m.automation_read_root || m.automation_write_root)) return check_failure(automation_roots_text());
    return Cli{std::move(m)};
  }
  if (tree.perf->parsed()) {
    PerfArgs p;
    if (tree.perf_target->count() > 0) p.target = parse_perf_target(tree.perf_v);
    return Cli{std::move(p)};
  }
  if (tree.sample->parsed()) {
    SampleArgs s;
    s.name = tree.sample_name_v == "bracket" ? SampleName::Bracket : SampleName::Floorplan;
    s.output = tree.sample_out_v;
    s.settings = tree.sample_s.read();
    return Cli{std::move(s)};
  }
  RoundtripArgs rt = tree.roundtrip_a;
  if (tree.rt_path->count() > 0) rt.path = tree.rt_path_v;
  if (tree.rt_out->count() > 0) rt.out = tree.rt_out_v;
  rt.tolerance = *parse_tolerance(tree.rt_tol_v);
  return Cli{std::move(rt)};
}

}  // namespace

std::variant<Cli, ParseFailure> parse_cli(const std::vector<std::string>& args) {
  // "help NAME" shows the help of that subcommand.
  if (!args.empty() && args.front() == "help") {
    std::vector<std::string> again;
    if (args.size() > 1) again.push_back(args[1]);
    again.push_back("--help");
    return parse_once(again);
  }
  return parse_once(args);
}

}  // namespace cli
