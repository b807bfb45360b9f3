#include "engine/prompt.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/ucs.hpp"

namespace engine {

namespace {

// Option prompts whose keyword list reads as a choice ("Enter option [A/B]:") rather than as an
// alternative to the prompt ("Specify point or [A/B]:").
constexpr std::array<std::string_view, 29> kChoiceMessages = {
    "Bring to front",
    "Calculate rectangle dimensions based on",
    "Choose mode for selected object conversion",
    "Create annotative block",
    "Enter a configuration option",
    "Enter a plotting preference",
    "Enter an annotation option",
    "Enter an option",
    "Enter an option to change",
    "Enter attribute visibility setting",
    "Enter justification",
    "Enter layout option",
    "Enter leader format option",
    "Enter line spacing type",
    "Enter object ordering option",
    "Enter option",
    "Enter polyline linetype generation option",
    "Enter property to change",
    "Enter states to change",
    "Enter the type of array",
    "Enter type of unused objects to purge",
    "Enter viewport arrangement",
    "Explode block",
    "New color",
    "Orient relative to sheet in paper space viewports",
    "Select a content type",
    "Select a leader type",
    "Use landing",
    "Viewport View Locking",
};

std::string_view trim_line_breaks(std::string_view s) {
  while (!s.empty() && (s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

Prompt Prompt::make(std::string message, std::vector<std::string> keywords, bool point, bool number, bool text,
                    bool picks) {
  Prompt p;
  p.message = std::move(message);
  p.keywords = std::move(keywords);
  p.accepts_point = point;
  p.accepts_number = number;
  p.accepts_text = text;
  p.picks_objects = picks;
  p.enter_flag = 1;
  return p;
}

Prompt Prompt::from_request(const InputRequest& request, const Ucs& ucs) {
  Prompt p;
  const std::uint8_t k = request.kind;
  p.accepts_point = k <= 3 || k == 8;
  p.accepts_number = k >= 2 && k <= 5;
  p.accepts_text = (k == 6 || k == 7) || !request.keywords.empty() || request.arbitrary_input;
  p.enter_flag = 1;
  p.verbatim = 1;
  p.selection_set = k == 8;
  if (request.first_point_taken) {
    p.message = "Specify second point: ";
    p.base_point = ucs.to_world(request.first_point.x, request.first_point.y);
  } else {
    p.message = request.message;
    if (k == 8 && p.message.empty()) p.message = "Select object: ";
    if (request.base_point) p.base_point = ucs.to_world(request.base_point->x, request.base_point->y);
  }
  p.keywords = request.keywords;
  return p;
}

std::string Prompt::display_text() const {
  if (verbatim) return std::string(trim_line_breaks(message));
  std::string out = message;
  if (!keywords.empty()) {
    if (message.empty()) {
      out += "[";
    } else if (message.back() == '?' ||
               std::find(kChoiceMessages.begin(), kChoiceMessages.end(), message) != kChoiceMessages.end()) {
      out += " [";
    } else {
      out += " or [";
    }
    for (std::size_t i = 0; i < keywords.size(); ++i) {
      if (i) out += "/";
      out += keywords[i];
    }
    out += "]";
  }
  if (default_value) {
    out += " <";
    out += *default_value;
    out += ">";
  }
  out += ":";
  return out;
}

bool Prompt::has_keyword(std::string_view k) const {
  return std::find(keywords.begin(), keywords.end(), k) != keywords.end();
}

}  // namespace engine
