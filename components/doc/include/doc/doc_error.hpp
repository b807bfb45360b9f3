#pragma once
// The drawing model's lookup error.
#include <cstdint>
#include <string>

#include "doc/handle.hpp"

namespace doc {

struct DocError {
  enum class Kind : std::uint8_t { NoSuchLayer, NoSuchBlock, NoSuchEntity, Message };
  Kind kind = Kind::Message;
  std::string detail;  // layer or block name, or the message
  Handle handle;      // NoSuchEntity

  static DocError no_such_layer(std::string name) { return {Kind::NoSuchLayer, std::move(name), {}}; }
  static DocError no_such_block(std::string name) { return {Kind::NoSuchBlock, std::move(name), {}}; }
  static DocError no_such_entity(Handle h) { return {Kind::NoSuchEntity, {}, h}; }
  static DocError message(std::string text) { return {Kind::Message, std::move(text), {}}; }

  // "no such layer `Walls`", "no such entity Handle(31)" or the message itself.
  std::string text() const;
  friend bool operator==(const DocError&, const DocError&) = default;
};

}  // namespace doc
