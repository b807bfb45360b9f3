// Drawing-wide settings kept in the header: point style, units, limits, thickness, linetype scale and
// the current lineweight.
#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/cmd/bindings.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;

CommandError bad(const char* op, std::string_view message) { return CommandError::invalid_params(op, message); }

const Json* member(const Json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

CmdResult<Json> ddptype_op(Session& s, const Json& args) {
  std::optional<std::int64_t> mode;
  if (const Json* v = member(args, "pdmode"); v && !v->is_null()) {
    const auto n = v->is_number_integer() ? std::optional(v->get<std::int64_t>()) : std::nullopt;
    if (!n || *n < 0 || *n > 100 || (*n & ~std::int64_t{96}) > 4)
      return std::unexpected(bad("ddptype", "`pdmode` must be 0..4, plus 32 and/or 64"));
    mode = n;
  }
  auto d = s.active_document_mut();
  if (!d) return std::unexpected(d.error());
  if (mode) (*d)->header.set("PDMODE", *mode);
  if (const Json* v = member(args, "pdsize"); v && v->is_number()) (*d)->header.set("PDSIZE", v->get<double>());
  return Json(nullptr);
}

struct UnitSetting {
  const char* key;
  const char* var;
  std::int64_t lowest;
  std::int64_t highest;
  std::int64_t unset;
};
constexpr std::array<UnitSetting, 5> kUnits{{
    {"lunits", "LUNITS", 1, 5, 2},
    {"luprec", "LUPREC", 0, 8, 4},
    {"aunits", "AUNITS", 0, 4, 0},
    {"auprec", "AUPREC", 0, 8, 0},
    {"insunits", "INSUNITS", 0, 24, 1},
}};

CmdResult<Json> units_op(Session& s, const Json& args) {
  auto d = s.active_document_mut();
  if (!d) return std::unexpected(d.error());
  doc::HeaderVars& h = (*d)->header;
  for (const auto& u : kUnits)
    if (const Json* v = member(args, u.key); v && v->is_number_integer()) {
      // A large unsigned value reads as the highest setting rather than wrapping round.
      const std::int64_t n = v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(u.highest)
                                 ? u.highest
                                 : std::clamp(v->get<std::int64_t>(), u.lowest, u.highest);
      h.set(u.var, n);
    }
  Json reply = Json::object();
  for (const auto& u : kUnits) {
    const doc::HeaderValue* v = h.get(u.var);
    const auto n = v ? v->as_int() : std::nullopt;
    reply[u.key] = n.value_or(u.unset);
  }
  return reply;
}

CmdResult<Json> limits_op(Session& s, const Json& args) {
  auto lo = ops::required_point("limits", args, "min");
  if (!lo) return std::unexpected(lo.error());
  auto hi = ops::required_point("limits", args, "max");
  if (!hi) return std::unexpected(hi.error());
  auto d = s.active_document_mut();
  if (!d) return std::unexpected(d.error());
  (*d)->header.set("LIMMIN", geom::Vec3{lo->x, lo->y, 0.0});
  (*d)->header.set("LIMMAX", geom::Vec3{hi->x, hi->y, 0.0});
  return Json(nullptr);
}

CmdResult<Json> thickness_op(Session& s, const Json& args) {
  auto t = ops::required_number("thickness", args, "thickness");
  if (!t) return std::unexpected(t.error());
  if (std::abs(*t) > 1e12) return std::unexpected(bad("thickness", "thickness is out of range (-1e12 to 1e12)"));
  auto d = s.active_document_mut();
  if (!d) return std::unexpected(d.error());
  (*d)->header.set("THICKNESS", *t);
  return Json{{"thickness", *t}};
}

CmdResult<Json> ltscale_op(Session& s, const Json& args) {
  auto v = ops::required_number("ltscale", args, "scale");
  if (!v) return std::unexpected(v.error());
  if (*v <= 0) return std::unexpected(bad("ltscale", "scale must be positive"));
  auto d = s.active_document_mut();
  if (!d) return std::unexpected(d.error());
  (*d)->header.set("LTSCALE", *v);
  return Json{{"message", "Regenerating model."}};
}

CmdResult<Json> lweight_op(Session& s, const Json& args) {
  const Json* v = member(args, "lineweight");
  if (v == nullptr) return std::unexpected(bad("lweight", "`lineweight` is required"));
  std::optional<std::int64_t> stored;
  if (v->is_string()) {
    const std::string t = doc::ascii_lower(v->get_ref<const std::string&>());
    if (t == "bylayer") stored = -1;
    else if (t == "byblock") stored = -2;
    else if (t == "default") stored = -3;
  } else if (v->is_number()) {
    const double mm = v->get<double>();
    // Not finite: refused like any other unusable value, instead of an undefined conversion.
    if (std::isfinite(mm)) stored = static_cast<std::int64_t>(std::clamp(std::round(mm * 100.0), 0.0, 211.0));
  }
  if (!stored) return std::unexpected(bad("lweight", "bad lineweight"));
  auto d = s.active_document_mut();
  if (!d) return std::unexpected(d.error());
  (*d)->header.set("CELWEIGHT", *stored);
  return Json(nullptr);
}

// A header number with the fall-back for a missing, unreadable or non-finite value.
double header_number(const Session& s, const char* var, double fallback) {
  const OpenDocument* d = s.current();
  const doc::HeaderValue* v = d ? d->drawing->header.get(var) : nullptr;
  const auto n = v ? v->as_real() : std::nullopt;
  return n && std::isfinite(*n) ? *n : fallback;
}

Prompt number_prompt(std::string message, double def) {
  Prompt p = Prompt::make(std::move(message), {}, false, true, false);
  p.default_value = fmt::format("{:.4f}", def);
  return p;
}

const std::string* typed(const PromptInput& in) {
  const auto* t = std::get_if<input::Text>(&in);
  return t ? &t->text : nullptr;
}

class LtscaleCommand : public Command {
 public:
  std::string_view name() const override { return "LTSCALE"; }
  Prompt prompt(const Session& s) const override {
    return number_prompt("Enter new linetype scale factor", header_number(s, "LTSCALE", 1.0));
  }
  StepResult input(Session& s, const PromptInput& in) override {
    if (std::holds_alternative<input::Enter>(in) || std::holds_alternative<input::Cancel>(in)) return Step::Done;
    const std::string* text = typed(in);
    if (text == nullptr) return Step::Continue;
    const auto n = units::read_number(doc::trim(*text));
    CmdResult<Json> r = std::unexpected(CommandError::message("Requires a positive number."));
    if (n && std::isfinite(*n) && *n > 0) r = ltscale_op(s, Json{{"scale", *n}});
    if (!r) {
      s.print("Requires a positive number.");
      return Step::Continue;
    }
    if (auto it = r->find("message"); it != r->end() && it->is_string()) s.print(it->get<std::string>());
    return Step::Done;
  }
};

class ThicknessCommand : public Command {
 public:
  std::string_view name() const override { return "THICKNESS"; }
  Prompt prompt(const Session& s) const override {
    return number_prompt("Enter new value for THICKNESS", header_number(s, "THICKNESS", 0.0));
  }
  StepResult input(Session& s, const PromptInput& in) override {
    if (std::holds_alternative<input::Enter>(in) || std::holds_alternative<input::Cancel>(in)) return Step::Done;
    const std::string* text = typed(in);
    if (text == nullptr) return Step::Continue;
    const auto v = units::parse_distance(*text);
    if (!v) {
      s.print("Requires a number.");
      return Step::Continue;
    }
    if (!std::isfinite(*v) || std::abs(*v) > 1e12) {
      s.print("Requires a value between -1e12 and 1e12.");
      return Step::Continue;
    }
    if (auto r = thickness_op(s, Json{{"thickness", *v}}); !r) return std::unexpected(r.error());
    return Step::Done;
  }
};

template <class C>
CmdResult<std::unique_ptr<Command>> make(const Session&) {
  return std::make_unique<C>();
}

}  // namespace

std::vector<RowBinding> drawing_setting_bindings() {
  const char* units_doc = "{lunits?: 1..5, luprec?: 0..8, aunits?: 0..4, auprec?: 0..8, insunits?}";
  return {
      op_row("ddptype", ddptype_op, "{pdmode, pdsize}"),
      op_row("units", units_op, units_doc),
      op_row("-units", units_op, units_doc),
      op_row("limits", limits_op, "{min: [x,y], max: [x,y]}"),
      op_row("thickness", thickness_op,
             "{thickness} (THICKNESS: the 3D thickness given to new lines, arcs, circles, points and polylines; may be "
             "negative) \u2192 {thickness}",
             make<ThicknessCommand>),
      op_row("ltscale", ltscale_op, "{scale}", make<LtscaleCommand>),
      op_row("lweight", lweight_op, "{lineweight: mm | ByLayer}"),
  };
}

}  // namespace engine::cmd
