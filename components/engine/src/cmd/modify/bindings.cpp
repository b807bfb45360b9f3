// The catalogue rows of the modify commands.
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/cmd/bindings.hpp"
#include "engine/cmd/machines.hpp"
#include "engine/cmd/modify/break_point.hpp"
#include "engine/cmd/modify/explode.hpp"
#include "engine/cmd/modify/fillet.hpp"
#include "engine/cmd/modify/lengthen.hpp"
#include "engine/cmd/modify/offset.hpp"
#include "engine/cmd/modify/trim_extend.hpp"

namespace engine::cmd {

std::vector<RowBinding> modify_bindings() {
  std::vector<RowBinding> rows;
  RowBinding x;
  x.id = "explode";
  x.params_doc = "{handles?}";
  x.run = explode::explode_op;
  x.make_command = [](const Session&) -> CmdResult<std::unique_ptr<Command>> {
    return std::make_unique<SelectThenOp>("explode", "EXPLODE", std::nullopt, false);
  };
  rows.push_back(std::move(x));
  for (const bool extend : {false, true}) {
    RowBinding r;
    r.id = extend ? "extend" : "trim";
    r.params_doc = extend ? trimextend::kExtendSchema : trimextend::kTrimSchema;
    r.run = [extend](Session& s, const nlohmann::ordered_json& args) {
      return trimextend::trim_extend_json(s, args, extend);
    };
    r.make_command = [extend](const Session&) -> CmdResult<std::unique_ptr<Command>> {
      return std::make_unique<TrimExtendCommand>(extend);
    };
    rows.push_back(std::move(r));
  }
  RowBinding f;
  f.id = "fillet";
  f.params_doc = fillet::kFilletSchema;
  f.run = fillet::fillet_op;
  f.make_command = [](const Session&) -> CmdResult<std::unique_ptr<Command>> { return std::make_unique<FilletCommand>(false); };
  rows.push_back(std::move(f));
  RowBinding c;
  c.id = "chamfer";
  c.params_doc = fillet::kChamferSchema;
  c.run = fillet::chamfer_op;
  c.make_command = [](const Session&) -> CmdResult<std::unique_ptr<Command>> { return std::make_unique<FilletCommand>(true); };
  rows.push_back(std::move(c));
  RowBinding o;
  o.id = "offset";
  o.params_doc = offset::kSchema;
  o.run = offset::offset_op;
  o.make_command = [](const Session&) -> CmdResult<std::unique_ptr<Command>> { return std::make_unique<OffsetCommand>(); };
  rows.push_back(std::move(o));
  RowBinding b;
  b.id = "breakatpoint";
  b.params_doc = breaking::kSchema;
  b.run = breaking::break_at_point_op;
  b.make_command = [](const Session&) -> CmdResult<std::unique_ptr<Command>> {
    return std::make_unique<BreakAtPointCommand>();
  };
  rows.push_back(std::move(b));
  RowBinding len;
  len.id = "lengthen";
  len.params_doc = lengthen::kSchema;
  len.run = lengthen::lengthen_op;
  len.make_command = [](const Session&) -> CmdResult<std::unique_ptr<Command>> {
    return std::make_unique<LengthenCommand>();
  };
  rows.push_back(std::move(len));
  return rows;
}

}  // namespace engine::cmd
