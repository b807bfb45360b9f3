#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/color.hpp"
#include "doc/text_util.hpp"
#include "engine/catalog.hpp"
#include "engine/cmd/blocks/wildcard.hpp"
#include "engine/cmd/layer_edit.hpp"
#include "engine/cmd/layer_state_prompt.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;

enum class State : std::uint8_t {
  Options,
  List,
  Make,
  Set,
  New,
  RenameFrom,
  RenameTo,
  Color,
  Linetype,
  Lineweight,
  Transparency,
  Plot,
  Description,
  NameList,
  States
};
enum class ListOption : std::uint8_t {
  On,
  Off,
  Freeze,
  Thaw,
  Lock,
  Unlock,
  Color,
  Linetype,
  Lineweight,
  Transparency,
  Plot,
  Description
};

const std::vector<std::string> kOptions = {"?",    "Make",   "Set",   "New",      "Rename",  "ON",     "OFF",
                                           "Color", "Ltype", "LWeight", "TRansparency", "MATerial", "Plot",
                                           "Freeze", "Thaw", "LOck",   "Unlock",   "stAte",   "Description",
                                           "rEconcile"};

std::string current_layer_name(const Session& s) {
  const OpenDocument* d = s.current();
  return d ? layers::current_layer(*d->drawing) : std::string("0");
}

std::string prompt_text(const CommandError& e) {
  return e.kind == CommandError::Kind::InvalidParams ? e.text : e.fmt();
}

// Runs the row's operation directly; prints the bare message of a failure.
bool run_operation_reporting(Session& s, std::string_view id, const Json& args) {
  const CatalogEntry* e = catalog::find(id);
  CmdResult<Json> r = e ? e->run(s, args) : std::unexpected(CommandError::unknown_command(id));
  if (!r) s.print(prompt_text(r.error()));
  return r.has_value();
}

std::vector<std::string> resolve_layer_list(Session& s, std::string_view text) {
  std::vector<std::string> out;
  const OpenDocument* d = s.current();
  if (!d) return out;
  std::vector<std::string> missing;
  std::size_t pieces = 0;
  std::size_t start = 0;
  while (start <= text.size() && pieces < 1000) {
    std::size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = doc::trim(text.substr(start, end - start));
    start = end + 1;
    if (piece.empty()) continue;
    ++pieces;
    bool matched = false;
    for (const auto& l : d->drawing->layers) {
      if (!blocks::wildcard_match(piece, l.name)) continue;
      matched = true;
      if (std::none_of(out.begin(), out.end(), [&](const std::string& n) { return doc::iequals(n, l.name); }))
        out.push_back(l.name);
    }
    if (!matched) missing.emplace_back(piece);
  }
  for (const auto& m : missing) s.print("Cannot find layer \"" + m + "\".");
  return out;
}

class LayerCommand : public Command {
 public:
  std::string_view name() const override { return "-LAYER"; }

  StepResult start(Session& s) override {
    s.print("Current layer:  \"" + current_layer_name(s) + "\"");
    return Step::Continue;
  }

  Prompt prompt(const Session& s) const override {
    switch (state_) {
      case State::Options:
        return Prompt::make("Enter an option", kOptions, false, false, false);
      case State::List:
        return with_default(Prompt::make("Enter layer name(s) to list", {}, false, false, true), "*");
      case State::Make:
        return with_default(Prompt::make("Enter name for new layer (becomes the current layer)", {}, false, false, true),
                            current_layer_name(s));
      case State::Set:
        return Prompt::make("Enter layer name to make current", {}, false, false, true);
      case State::New:
        return Prompt::make("Enter name list for new layer(s)", {}, false, false, true);
      case State::RenameFrom:
        return Prompt::make("Enter old layer name", {}, false, false, true);
      case State::RenameTo:
        return Prompt::make("Enter new layer name", {}, false, false, true);
      case State::Color:
        return Prompt::make("Enter color name or number (1-255)", {}, false, false, true);
      case State::Linetype:
        return with_default(Prompt::make("Enter a loaded linetype name", {"?"}, false, false, true), "Continuous");
      case State::Lineweight:
        return Prompt::make("Enter lineweight (0.0mm - 2.11mm)", {}, false, false, true);
      case State::Transparency:
        return with_default(Prompt::make("Enter transparency value (0-90)", {}, false, false, true), "0");
      case State::Plot:
        return with_default(Prompt::make("Enter a plotting preference", {"Plot", "No"}, false, false, false), "Plot");
      case State::Description: {
        Prompt p = Prompt::make("Enter layer description", {}, false, false, true);
        p.whole_line = 1;
        return p;
      }
      case State::NameList:
        return name_list_prompt(s);
      case State::States:
        return states_.prompt();
    }
    return Prompt::make("Enter an option", kOptions, false, false, false);
  }

  StepResult input(Session& s, const PromptInput& in) override {
    if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
    const bool enter = std::holds_alternative<input::Enter>(in);
    std::string text;
    if (auto* k = std::get_if<input::Keyword>(&in)) text = k->text;
    if (auto* t = std::get_if<input::Text>(&in)) text = t->text;
    text = std::string(doc::trim(text));
    if (state_ == State::Options) return options(s, in, enter, text);
    if (state_ == State::States) {
      auto r = states_.input(s, in);
      if (!r) return r;
      if (*r == Step::Done) state_ = State::Options;
      return Step::Continue;
    }
    if (auto value = option_value(s, in, enter, text)) return *value;
    if (enter && state_ != State::List && state_ != State::Make && state_ != State::NameList) {
      state_ = State::Options;
      return Step::Continue;
    }
    switch (state_) {
      case State::List:
        list(s, enter || text.empty() ? "*" : text);
        break;
      case State::Make: {
        const std::string name = enter || text.empty() ? current_layer_name(s) : text;
        const bool exists = s.current() && s.current()->drawing->layer(name);
        if (exists)
          run_operation_reporting(s, "layer.current", Json{{"name", name}});
        else
          run_operation_reporting(s, "layer.new", Json{{"name", name}, {"current", true}});
        break;
      }
      case State::Set:
        run_operation_reporting(s, "layer.current", Json{{"name", text}});
        break;
      case State::New:
        for (std::size_t start = 0; start <= text.size();) {
          std::size_t end = text.find(',', start);
          if (end == std::string::npos) end = text.size();
          const std::string piece(doc::trim(std::string_view(text).substr(start, end - start)));
          start = end + 1;
          if (!piece.empty()) run_operation_reporting(s, "layer.new", Json{{"name", piece}});
        }
        break;
      case State::RenameFrom:
        rename_from_ = text;
        state_ = State::RenameTo;
        return Step::Continue;
      case State::RenameTo:
        run_operation_reporting(s, "layer.set", Json{{"name", rename_from_}, {"newName", text}});
        break;
      case State::Color:
        color_ = text;
        option_ = ListOption::Color;
        state_ = State::NameList;
        return Step::Continue;
      case State::NameList:
        apply_list(s, enter || text.empty() ? current_layer_name(s) : text);
        break;
      default:
        break;
    }
    state_ = State::Options;
    return Step::Continue;
  }

 private:
  static Prompt with_default(Prompt p, std::string def) {
    p.default_value = std::move(def);
    return p;
  }

  Prompt name_list_prompt(const Session& s) const {
    static constexpr const char* kVerb[] = {"turn on",  "turn off",        "freeze",
                                            "thaw",     "lock",            "unlock",
                                            "change to color", "change to linetype", "change to lineweight",
                                            "change to transparency", "change plot preference", "describe"};
    const std::string msg = std::string("Enter name list of layer(s) to ") + kVerb[static_cast<int>(option_)];
    Prompt p = Prompt::make(msg, {}, false, false, true);
    if (option_ != ListOption::Freeze) p.default_value = current_layer_name(s);
    return p;
  }

  StepResult options(Session& s, const PromptInput& in, bool enter, const std::string& text) {
    if (enter) return Step::Done;
    if (!std::holds_alternative<input::Keyword>(in))
      return std::unexpected(CommandError::message("Invalid option keyword."));
    static const std::vector<std::pair<std::string, State>> direct = {
        {"?", State::List},   {"Make", State::Make},         {"Set", State::Set},
        {"New", State::New},  {"Rename", State::RenameFrom}, {"Color", State::Color},
        {"Ltype", State::Linetype}, {"LWeight", State::Lineweight}, {"TRansparency", State::Transparency},
        {"Plot", State::Plot}, {"Description", State::Description}};
    if (text == "stAte") {
      states_ = LayerStatePrompt{};
      state_ = State::States;
      return Step::Continue;
    }
    for (const auto& [k, st] : direct)
      if (k == text) {
        state_ = st;
        return Step::Continue;
      }
    static const std::vector<std::pair<std::string, ListOption>> lists = {
        {"ON", ListOption::On},     {"OFF", ListOption::Off},   {"Freeze", ListOption::Freeze},
        {"Thaw", ListOption::Thaw}, {"LOck", ListOption::Lock}, {"Unlock", ListOption::Unlock}};
    for (const auto& [k, opt] : lists)
      if (k == text) {
        option_ = opt;
        state_ = State::NameList;
        return Step::Continue;
      }
    s.print("-LAYER " + text + " is not available yet.");
    return Step::Continue;
  }

  void list(Session& s, const std::string& patterns) {
    const auto names = resolve_layer_list(s, patterns);
    const OpenDocument* d = s.current();
    if (!d) return;
    for (const auto& n : names) {
      const doc::Layer* l = d->drawing->layer(n);
      s.print(l->name + "  " + (l->on ? "On" : "Off") + "  " + (l->frozen ? "Frozen" : "Thawed") + "  " +
              (l->locked ? "Locked" : "Unlocked") + "  " + doc::color_display_name(l->color) + "  " + l->linetype);
    }
  }

  void apply_list(Session& s, const std::string& text) {
    const auto names = resolve_layer_list(s, text);
    for (const auto& n : names) {
      Json args{{"name", n}};
      switch (option_) {
        case ListOption::On: args["on"] = true; break;
        case ListOption::Off: args["on"] = false; break;
        case ListOption::Freeze: args["frozen"] = true; break;
        case ListOption::Thaw: args["frozen"] = false; break;
        case ListOption::Lock: args["locked"] = true; break;
        case ListOption::Unlock: args["locked"] = false; break;
        case ListOption::Color: args["color"] = color_; break;
        case ListOption::Linetype: args["linetype"] = value_; break;
        case ListOption::Lineweight: args["lineweight"] = value_; break;
        case ListOption::Transparency: args["transparency"] = std::stoi(value_); break;
        case ListOption::Plot: args["plot"] = value_ == "Plot"; break;
        case ListOption::Description: args["description"] = value_; break;
      }
      if (!run_operation_reporting(s, "layer.set", args)) break;
    }
  }

  // The value prompts of Ltype, LWeight, TRansparency, Plot and Description: none for other states.
  std::optional<StepResult> option_value(Session& s, const PromptInput& in, bool enter, const std::string& text) {
    auto then_names = [&](ListOption opt, std::string value) -> StepResult {
      value_ = std::move(value);
      option_ = opt;
      state_ = State::NameList;
      return Step::Continue;
    };
    switch (state_) {
      case State::Linetype: {
        if (std::holds_alternative<input::Keyword>(in) && text == "?") {
          if (const OpenDocument* d = s.current())
            for (const auto& lt : d->drawing->linetypes) s.print(lt.name + "  " + lt.description);
          return Step::Continue;
        }
        const std::string name = enter || text.empty() ? std::string("Continuous") : text;
        const OpenDocument* d = s.current();
        const doc::Linetype* found = nullptr;
        if (d)
          for (const auto& lt : d->drawing->linetypes)
            if (doc::iequals(lt.name, name)) found = &lt;
        if (found == nullptr) {
          s.print("Linetype \"" + name + "\" not found. Use LINETYPE command to load it.");
          return Step::Continue;
        }
        return then_names(ListOption::Linetype, found->name);
      }
      case State::Lineweight: {
        if (enter || text.empty()) return std::nullopt;
        auto lw = layers::lineweight_from_json(Json(text));
        if (!lw || lw->kind == doc::Lineweight::Kind::ByLayer || lw->kind == doc::Lineweight::Kind::ByBlock) {
          s.print("Invalid lineweight.");
          return Step::Continue;
        }
        return then_names(ListOption::Lineweight, text);
      }
      case State::Transparency: {
        const std::string value = enter || text.empty() ? std::string("0") : text;
        const auto n = units::read_number(value);
        if (!n || !std::isfinite(*n) || *n < 0 || *n > 90) {
          s.print("Requires an integer from 0 to 90.");
          return Step::Continue;
        }
        return then_names(ListOption::Transparency, std::to_string(static_cast<int>(std::lround(*n))));
      }
      case State::Plot: {
        if (enter) return then_names(ListOption::Plot, "Plot");
        if (!std::holds_alternative<input::Keyword>(in)) return Step::Continue;
        return then_names(ListOption::Plot, text == "No" ? "No" : "Plot");
      }
      case State::Description: {
        if (enter) return std::nullopt;
        std::string raw;
        if (auto* t = std::get_if<input::Text>(&in)) raw = t->text;
        if (auto* k = std::get_if<input::Keyword>(&in)) raw = k->text;
        return then_names(ListOption::Description, raw);
      }
      default:
        return std::nullopt;
    }
  }

  State state_ = State::Options;
  ListOption option_ = ListOption::On;
  std::string rename_from_;
  std::string color_;
  std::string value_;
  LayerStatePrompt states_;
};

}  // namespace

CmdResult<std::unique_ptr<Command>> make_layer_command(const Session&) { return std::make_unique<LayerCommand>(); }

}  // namespace engine::cmd
