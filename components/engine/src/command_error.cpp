#include "engine/command_error.hpp"

#include <fmt/format.h>

#include "doc/doc_error.hpp"

namespace engine {

std::string brand_text(std::string_view text) {
  constexpr std::string_view from = "Vellmore";
  constexpr std::string_view to = "Quenlor";
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (true) {
    const std::size_t hit = text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

CommandError CommandError::unknown_command(std::string_view name) { return {Kind::UnknownCommand, std::string(name), {}}; }
CommandError CommandError::not_available(std::string_view name, std::string_view reason) {
  return {Kind::NotAvailable, std::string(name), std::string(reason)};
}
CommandError CommandError::invalid_params(std::string_view op, std::string_view message) {
  return {Kind::InvalidParams, std::string(op), std::string(message)};
}
CommandError CommandError::invalid_params_owned(std::string_view op, std::string&& message) {
  return {Kind::InvalidParams, std::string(op), std::move(message)};
}
CommandError CommandError::no_document() { return {Kind::NoDocument, {}, {}}; }
CommandError CommandError::message(std::string_view text) { return {Kind::Message, {}, std::string(text)}; }
CommandError CommandError::internal(std::string_view name, std::string_view message) {
  return {Kind::Internal, std::string(name), std::string(message)};
}

CommandError CommandError::from_lookup(const doc::DocError& error) { return message(error.text()); }

std::string CommandError::fmt() const {
  switch (kind) {
    case Kind::UnknownCommand:
      return fmt::format("unknown command `{}`", name);
    case Kind::NotAvailable:
      return fmt::format("command `{}` is not available right now: {}", name, brand_text(text));
    case Kind::InvalidParams:
      return fmt::format("invalid parameters for `{}`: {}", name, brand_text(text));
    case Kind::NoDocument:
      return "no active document";
    case Kind::Message:
      return brand_text(text);
    case Kind::Internal:
      return fmt::format("internal error in `{}` (the drawing was kept as it was): {}", name, brand_text(text));
  }
  return brand_text(text);
}

}  // namespace engine
