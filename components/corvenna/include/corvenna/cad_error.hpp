#pragma once
// The library's error value: a kind and the message text; display() is what a user sees.
#include <cstdint>
#include <string>

namespace corvenna {

struct CadError {
  enum class Kind : std::uint8_t { Parse, InvalidFormat, NotImplemented, UnsupportedVersion, Io };
  Kind kind = Kind::Parse;
  std::string message;

  static CadError parse(std::string m) { return {Kind::Parse, std::move(m)}; }
  static CadError invalid_format(std::string m) { return {Kind::InvalidFormat, std::move(m)}; }
  static CadError not_implemented(std::string m) { return {Kind::NotImplemented, std::move(m)}; }
  static CadError unsupported_version(std::string m) { return {Kind::UnsupportedVersion, std::move(m)}; }
  static CadError io(std::string m) { return {Kind::Io, std::move(m)}; }

  // "Parse error: ...", "Invalid file format: ...", "Not implemented: ...",
  // "Unsupported CAD version: ...", "I/O error: ...".
  std::string display() const;
  friend bool operator==(const CadError&, const CadError&) = default;
};

}  // namespace corvenna
