#pragma once
// The session's LISP evaluation while it waits for an answer to a get-input request.
#include <optional>
#include <string>
#include <string_view>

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

// Ends the suspended evaluation with an error, printing "; error: " and the text.
void lisp_report_error(Session& session, std::string_view text);
// Resumes the suspended evaluation after its answer slot was filled.
void lisp_run(Session& session);

}  // namespace engine::lisp
