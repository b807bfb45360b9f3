#include "corvenna/cad_error.hpp"

namespace corvenna {

std::string CadError::display() const {
  switch (kind) {
    case Kind::Parse: return "Parse error: " + message;
    case Kind::InvalidFormat: return "Invalid file format: " + message;
    case Kind::NotImplemented: return "Not implemented: " + message;
    case Kind::UnsupportedVersion: return "Unsupported CAD version: " + message;
    case Kind::Io: return "I/O error: " + message;
  }
  return message;
}

}  // namespace corvenna
