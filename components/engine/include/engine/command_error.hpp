#pragma once
// The one error type of the engine's commands and operations.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace doc {
struct DocError;
}

namespace engine {

// Every "Vellmore" (exact, case-sensitive) replaced by "Quenlor": the edition's name in user texts.
std::string brand_text(std::string_view text);

struct CommandError {
  enum class Kind : std::uint8_t { UnknownCommand, NotAvailable, InvalidParams, NoDocument, Message, Internal };

  Kind kind = Kind::Message;
  std::string name;  // command name or operation id (UnknownCommand, NotAvailable, InvalidParams, Internal)
  std::string text;  // reason, message or text (NotAvailable, InvalidParams, Message, Internal)

  static CommandError unknown_command(std::string_view name);
  static CommandError not_available(std::string_view name, std::string_view reason);
  static CommandError invalid_params(std::string_view op, std::string_view message);
  static CommandError invalid_params_owned(std::string_view op, std::string&& message);
  static CommandError no_document();
  static CommandError message(std::string_view text);
  static CommandError internal(std::string_view name, std::string_view message);
  // The drawing model's lookup failure as a message error with the model's own text.
  static CommandError from_lookup(const doc::DocError& error);

  // The text users and automation clients see.
  std::string fmt() const;
  friend bool operator==(const CommandError&, const CommandError&) = default;
};

template <class T>
using CmdResult = std::expected<T, CommandError>;

}  // namespace engine
