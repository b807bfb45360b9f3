// The interactive DIVIDE and MEASURE command: pick the object, then a count or a length, with an
// optional block to place and whether to turn it with the curve.
#include <cmath>
#include <fmt/format.h>

#include "doc/text_util.hpp"
#include "engine/cmd/divide/divide.hpp"
#include "engine/entity_segments.hpp"
#include "engine/session.hpp"
#include "engine/typed_input.hpp"
#include "engine/units.hpp"

namespace engine::divide {

namespace {

using Json = nlohmann::ordered_json;

class DivideCommand : public Command {
 public:
  explicit DivideCommand(bool measure) : measure_(measure) {}
  std::string_view name() const override { return measure_ ? "MEASURE" : "DIVIDE"; }

  Prompt prompt(const Session&) const override {
    switch (step_) {
      case 0: return Prompt::make(measure_ ? "Select object to measure" : "Select object to divide", {}, true, false, false);
      case 1: {
        std::vector<std::string> kw;
        if (!block_) kw.push_back("Block");
        Prompt p = measure_ ? Prompt::make("Specify length of segment", std::move(kw), true, true, false)
                            : Prompt::make("Enter the number of segments", std::move(kw), false, true, false);
        if (measure_) p.base_point = pick_;
        return p;
      }
      case 2: return Prompt::make("Enter name of block to insert", {}, false, false, true);
      default: {
        Prompt p = Prompt::make("Align block with object?", {"Yes", "No"}, false, false, false);
        p.default_value = "Y";
        return p;
      }
    }
  }

  StepResult input(Session& s, const PromptInput& in) override {
    if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
    const bool empty = std::holds_alternative<input::Enter>(in);
    std::optional<std::string> text;
    if (const auto* t = std::get_if<input::Text>(&in)) text = t->text;
    if (const auto* k = std::get_if<input::Keyword>(&in)) text = k->text;
    const auto point = typed_input::point_of(in);
    switch (step_) {
      case 0: {
        if (empty) return Step::Cancelled;
        if (!point) return std::unexpected(CommandError::message("Invalid input."));
        const auto h = s.pick_under_cursor(*point);
        if (!h) return std::unexpected(CommandError::message("*Invalid selection*"));
        auto e = s.entity_snapshot(*h);
        if (!e) return std::unexpected(e.error());
        const auto path = entity_segments(e->kind);
        if (!path || path->segments.empty()) return std::unexpected(CommandError::message("Cannot divide/measure that object."));
        picked_ = *h;
        pick_ = *point;
        step_ = 1;
        return Step::Continue;
      }
      case 1: {
        if (empty) return Step::Cancelled;
        if (text && !block_ && doc::iequals(doc::trim(*text), "Block")) {
          step_ = 2;
          return Step::Continue;
        }
        double value = 0;
        if (point) {
          value = (*point - pick_).length();
        } else if (text) {
          const auto v = units::parse_distance(doc::trim(*text));
          if (!v) return std::unexpected(CommandError::message("Requires a number."));
          value = *v;
        } else {
          return std::unexpected(CommandError::message("Invalid input."));
        }
        return run(s, value);
      }
      case 2: {
        if (empty) return Step::Cancelled;
        if (!text) return std::unexpected(CommandError::message("Invalid input."));
        const std::string name(doc::trim(*text));
        const OpenDocument* d = s.current();
        if (!d) return std::unexpected(CommandError::no_document());
        if (!d->drawing->block(name)) return std::unexpected(CommandError::message(fmt::format("Block \"{}\" not found.", name)));
        block_ = name;
        step_ = 3;
        return Step::Continue;
      }
      default: {
        if (text) {
          const std::string_view t = doc::trim(*text);
          align_ = t.empty() || (t.front() != 'n' && t.front() != 'N');
        } else if (!empty) {
          return std::unexpected(CommandError::message("Invalid input."));
        }
        step_ = 1;
        return Step::Continue;
      }
    }
  }

 private:
  StepResult run(Session& s, double value) {
    Json args{{"handle", picked_.to_hex()}, {"align", align_}, {"from", {pick_.x, pick_.y}}};
    if (block_) args["block"] = *block_;
    if (measure_) {
      args["length"] = value;
    } else {
      if (!(value >= 2 && value <= 32767 && std::floor(value) == value))
        return std::unexpected(CommandError::message("Requires an integer between 2 and 32767."));
      args["segments"] = static_cast<std::uint64_t>(value);
    }
    auto r = measure_ ? measure_op(s, args) : divide_op(s, args);
    if (!r) return std::unexpected(r.error());
    return Step::Done;
  }

  bool measure_;
  int step_ = 0;
  doc::Handle picked_;
  geom::Vec2 pick_;
  std::optional<std::string> block_;
  bool align_ = true;
};

}  // namespace

std::unique_ptr<Command> make_command(bool measure) { return std::make_unique<DivideCommand>(measure); }

}  // namespace engine::divide
