#pragma once
// Why drawing bytes could not be opened.
#include <string>
#include <variant>

namespace io {

struct LoadError {
  // A ready message of the DXF reader, the SVG import or the DWG bridge.
  struct Message {
    std::string text;
    friend bool operator==(const Message&, const Message&) = default;
  };
  // The bytes are neither DWG nor readable as DXF; carries the lower-cased extension.
  struct UnsupportedType {
    std::string extension;
    friend bool operator==(const UnsupportedType&, const UnsupportedType&) = default;
  };
  std::variant<Message, UnsupportedType> kind;

  static LoadError message(std::string text) { return {Message{std::move(text)}}; }
  static LoadError unsupported(std::string ext) { return {UnsupportedType{std::move(ext)}}; }

  // Appends the user-facing text to the sink.
  void fmt(std::string& sink) const;
  std::string to_string() const;
  friend bool operator==(const LoadError&, const LoadError&) = default;
};

}  // namespace io
