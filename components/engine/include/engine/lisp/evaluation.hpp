#pragma once
// The session's LISP evaluation while it waits for an answer to a get-input request.
#include <optional>
#include <string>
#include <string_view>

#include "engine/command_error.hpp"
#include "engine/lisp/value.hpp"
#include "engine/prompt.hpp"

namespace engine {
class Session;
}

namespace engine::lisp {

// The numbers the interpreter is handed at start (its step, memory and stack budgets).
struct Limits {
  std::uint64_t steps = 5'000'000;
  std::uint64_t memory = 2'147'483'648ULL;
  std::uint64_t depth = 500'000'000;
};

struct LispEvaluation {
  InputRequest request;
  // The answer slot read when the evaluation resumes: a value, or the empty answer.
  std::optional<LispValue> answer;
  bool answered = false;
  std::optional<std::string> error;  // set when the evaluation ended with an error
};

// Evaluates typed LISP text. `command_line` marks text typed at the command line; with
// `allow_requests` the expression may ask for input and suspend.
CmdResult<std::optional<LispValue>> eval_text(Session& session, std::string_view text, bool command_line,
                                              bool allow_requests);

// Ends the suspended evaluation with an error, printing "; error: " and the text.
void lisp_report_error(Session& session, std::string_view text);
// Resumes the suspended evaluation after its answer slot was filled.
void lisp_run(Session& session);

}  // namespace engine::lisp
