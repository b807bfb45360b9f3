#include "engine/lisp/evaluation.hpp"

#include "engine/session.hpp"

namespace engine::lisp {

void lisp_report_error(Session& session, std::string_view text) {
  session.print(std::string("; error: ") + std::string(text));
  session.lisp_eval.reset();
}

void lisp_run(Session& session) {
  if (!session.lisp_eval) return;
  // Evaluating LISP joins with the interpreter; a suspended evaluation cannot resume without it.
  lisp_report_error(session, "the LISP interpreter is not available in this build");
}

}  // namespace engine::lisp
