// OVERKILL at the command line and the overkill operation.
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/cmd/machines.hpp"
#include "engine/cmd/modify2/overkill.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;
using overkill::Options;
constexpr double kMaxTolerance = 1e6;
constexpr std::string_view kOp = "overkill";

CommandError bad(std::string m) { return CommandError::invalid_params_owned(kOp, std::move(m)); }
std::string tolerance_range() { return fmt::format("tolerance must be a number from 0 to {}", 1000000); }

CmdResult<Options> options_of(const Json& a) {
  Options o;
  if (auto it = a.find("tolerance"); it != a.end() && !it->is_null()) {
    if (!it->is_number()) return std::unexpected(bad("`tolerance` must be a number"));
    const double t = it->get<double>();
    if (!std::isfinite(t) || t < 0 || t > kMaxTolerance) return std::unexpected(bad(tolerance_range()));
    o.tolerance = t;
  }
  if (auto it = a.find("ignore"); it != a.end() && !it->is_null()) {
    if (!it->is_array()) return std::unexpected(bad("`ignore` must be a list of property names, got " + it->dump()));
    for (const Json& v : *it) {
      bool known = false;
      for (std::size_t k = 0; k < overkill::kIgnoreNames.size() && v.is_string(); ++k)
        if (doc::iequals(v.get<std::string>(), overkill::kIgnoreNames[k])) o.ignore[k] = known = true;
      if (!known) return std::unexpected(bad("`ignore`: unknown property " + v.dump()));
    }
  }
  for (auto [key, flag] : {std::pair{"plines", &o.plines}, std::pair{"partialOverlap", &o.partial_overlap},
                           std::pair{"endToEnd", &o.end_to_end}, std::pair{"associativity", &o.associativity}}) {
    auto it = a.find(key);
    if (it == a.end() || it->is_null()) continue;
    if (!it->is_boolean()) return std::unexpected(bad(fmt::format("`{}` must be true or false", key)));
    *flag = it->get<bool>();
  }
  return o;
}

// The ignore keywords, in flag order.
constexpr std::array<const char*, 8> kIgnoreKeywords = {"Color",     "LAyer",     "LType",        "LTScale",
                                                        "LWeight",   "THickness", "TRansparency", "PLotstyle"};

std::string shortest_decimal(double v) { return doc::format_real(v); }

class OverkillCommand : public Command {
 public:
  std::string_view name() const override { return "OVERKILL"; }

  StepResult start(Session& s) override {
    machine_.emplace(s);
    if (machine_->done() && !machine_->selected().empty()) {
      chosen_ = machine_->selected();
      phase_ = 1;
    }
    return Step::Continue;
  }

  Prompt prompt(const Session&) const override {
    auto yes_no = [&](const char* message, bool value) {
      Prompt p = Prompt::make(message, {"Yes", "No"}, false, false, true);
      p.default_value = std::string(value ? "Yes" : "No");
      return p;
    };
    switch (phase_) {
      case 0:
        return Prompt::make(machine_ && machine_->remove_mode() ? "Remove objects" : "Select objects", {}, true, false,
                            false, true);
      case 1: {
        Prompt p = Prompt::make("Enter an option to change",
                                {"Done", "Ignore", "tOlerance", "Plines", "parTial overlap", "Endtoend", "Associativity"},
                                false, false, true);
        p.default_value = std::string("Done");
        return p;
      }
      case 2: {
        std::vector<std::string> ignored;
        for (std::size_t k = 0; k < kIgnoreKeywords.size(); ++k)
          if (options_.ignore[k]) ignored.emplace_back(kIgnoreKeywords[k]);
        std::vector<std::string> kws = {"None", "All"};
        kws.insert(kws.end(), kIgnoreKeywords.begin(), kIgnoreKeywords.end());
        Prompt p = Prompt::make(fmt::format("Property to ignore or compare again (ignored: {})",
                                            ignored.empty() ? std::string("None") : fmt::format("{}", fmt::join(ignored, ", "))),
                                std::move(kws), false, false, true);
        p.default_value = std::string("Done");
        return p;
      }
      case 3: {
        Prompt p = Prompt::make("Specify tolerance", {}, false, true, false);
        p.default_value = shortest_decimal(options_.tolerance);
        return p;
      }
      case 4: return yes_no("Optimize segments within polylines", options_.plines);
      case 5: return yes_no("Combine collinear objects that partially overlap", options_.partial_overlap);
      case 6: return yes_no("Combine collinear objects that meet end to end", options_.end_to_end);
      default: return yes_no("Keep associative objects", options_.associativity);
    }
  }

  StepResult input(Session& s, const PromptInput& in) override {
    if (phase_ == 0) {
      if (!machine_) machine_.emplace(s);
      switch (machine_->feed(s, in)) {
        case SelectionMachine::Outcome::KeepGoing: return Step::Continue;
        case SelectionMachine::Outcome::FinishedEmpty: return Step::Done;
        case SelectionMachine::Outcome::Finished:
          chosen_ = machine_->selected();
          phase_ = 1;
          return Step::Continue;
      }
    }
    std::optional<std::string> word;
    if (const auto* k = std::get_if<input::Keyword>(&in)) word = doc::ascii_lower(doc::trim(k->text));
    if (const auto* t = std::get_if<input::Text>(&in)) word = doc::ascii_lower(doc::trim(t->text));
    const bool enter = std::holds_alternative<input::Enter>(in) || (word && word->empty());
    const auto invalid = [&] {
      s.print("Invalid option keyword.");
      return Step::Continue;
    };
    switch (phase_) {
      case 1: {
        if (enter || word == "done") return run(s);
        if (!word) return Step::Continue;
        static const std::pair<const char*, int> kNext[] = {{"ignore", 2}, {"tolerance", 3}, {"plines", 4},
                                                           {"partial overlap", 5}, {"endtoend", 6}, {"associativity", 7}};
        for (const auto& [w, next] : kNext)
          if (*word == w) {
            phase_ = next;
            return Step::Continue;
          }
        return invalid();
      }
      case 2: {
        if (enter || word == "done") {
          phase_ = 1;
          return Step::Continue;
        }
        if (!word) return Step::Continue;
        if (*word == "all" || *word == "none") {
          options_.ignore.fill(*word == "all");
          return Step::Continue;
        }
        for (std::size_t k = 0; k < kIgnoreKeywords.size(); ++k)
          if (*word == doc::ascii_lower(kIgnoreKeywords[k]) || *word == overkill::kIgnoreNames[k]) {
            options_.ignore[k] = !options_.ignore[k];
            return Step::Continue;
          }
        return invalid();
      }
      case 3: {
        if (enter) {
          phase_ = 1;
          return Step::Continue;
        }
        const auto* t = std::get_if<input::Text>(&in);
        if (!t) return Step::Continue;
        auto v = units::parse_distance(t->text);
        if (!v) {
          s.print("Requires a number.");
          return Step::Continue;
        }
        if (!std::isfinite(*v) || *v < 0 || *v > kMaxTolerance) {
          s.print_owned(tolerance_range());
          return Step::Continue;
        }
        options_.tolerance = *v;
        phase_ = 1;
        return Step::Continue;
      }
      default: {
        bool* flag = phase_ == 4 ? &options_.plines
                     : phase_ == 5 ? &options_.partial_overlap
                     : phase_ == 6 ? &options_.end_to_end
                                   : &options_.associativity;
        if (!enter) {
          if (word == "y" || word == "yes") *flag = true;
          else if (word == "n" || word == "no") *flag = false;
          else return invalid();
        }
        phase_ = 1;
        return Step::Continue;
      }
    }
  }

 private:
  StepResult run(Session& s) {
    const std::vector<doc::Handle> chosen = std::move(chosen_);
    chosen_.clear();
    auto counts = overkill::run(s, chosen, options_);
    if (!counts) return std::unexpected(counts.error());
    const std::string text = overkill::summary(*counts);
    std::size_t from = 0;
    while (from <= text.size()) {
      const std::size_t nl = text.find('\n', from);
      std::string line = text.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      s.print_owned(std::move(line));
      if (nl == std::string::npos) break;
      from = nl + 1;
    }
    s.set_selection({});
    return Step::Done;
  }

  std::optional<SelectionMachine> machine_;
  std::vector<doc::Handle> chosen_;
  Options options_;
  int phase_ = 0;
};

}  // namespace

std::unique_ptr<Command> make_overkill_command() { return std::make_unique<OverkillCommand>(); }

CmdResult<Json> overkill_op(Session& session, const Json& args) {
  const Json none = Json::object();
  const Json& a = args.is_object() ? args : none;
  auto options = options_of(a);
  if (!options) return std::unexpected(options.error());
  std::optional<std::vector<doc::Handle>> handles;
  if (auto it = a.find("handles"); it != a.end() && !it->is_null()) {
    auto hs = ops::target_handles(session, kOp, Json{{"handles", *it}});
    if (!hs) return std::unexpected(hs.error());
    handles = std::move(*hs);
  }
  auto counts = overkill::run(session, handles, *options);
  if (!counts) return std::unexpected(counts.error());
  return Json{{"deleted", counts->duplicates + counts->overlapping},
              {"duplicates", counts->duplicates},
              {"overlapping", counts->overlapping},
              {"segments", counts->segments},
              {"message", overkill::summary(*counts)}};
}

}  // namespace engine::cmd
