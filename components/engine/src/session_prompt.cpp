// The prompt now shown: a pending LISP request, the running command's step, or the idle prompt.
#include "engine/session.hpp"

namespace engine {

std::optional<Prompt> Session::current_prompt() const {
  if (lisp_eval && lisp_eval->request.state == InputRequest::State::Pending) {
    Ucs ucs = current_ucs();
    if (!ucs.is_planar_right_handed()) ucs = Ucs::world();
    return Prompt::from_request(lisp_eval->request, ucs);
  }
  if (!active_command) return std::nullopt;
  Prompt p = active_command->command->prompt(*this);
  // A selection gesture under way shows its own prompt.
  if (selection_gesture && p.picks_objects) return selection_gesture->prompt();
  return p;
}

std::string Session::prompt_text() const {
  if (lisp_eval && lisp_eval->request.state == InputRequest::State::Pending) {
    if (auto p = current_prompt()) return p->display_text();
  }
  if (!active_command) return "Command:";
  std::string name(active_command->command->name());
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  std::string out = suspended_command ? ">>" : "";
  out += name;
  out += " ";
  out += current_prompt()->display_text();
  return out;
}

bool Session::click_selects_objects() const {
  if (window_corner) return false;
  if (active_command) return active_command->command->prompt(*this).picks_objects != 0;
  return !(lisp_eval && lisp_eval->request.state == InputRequest::State::Pending);
}

}  // namespace engine
