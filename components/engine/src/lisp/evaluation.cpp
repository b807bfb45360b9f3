#include "engine/lisp/evaluation.hpp"

#include "engine/session.hpp"

namespace engine::lisp {

namespace {
constexpr const char* kNoInterpreter = "the LISP interpreter is not available in this build";
}  // namespace

void lisp_report_error(Session& session, std::string_view text) {
  session.print(std::string("; error: ") + std::string(text));
  session.lisp_eval.reset();
}

CmdResult<std::optional<LispValue>> eval_text(Session&, std::string_view, bool, bool) {
  return std::unexpected(CommandError::message(kNoInterpreter));
}

void lisp_run(Session& session) {
  if (!session.lisp_eval) return;
  // Evaluating LISP joins with the interpreter; a suspended evaluation cannot resume without it.
  lisp_report_error(session, kNoInterpreter);
}

}  // namespace engine::lisp
